#pragma once

namespace jov::motion::fieldbus::comlink {

// Baud rates the terminal interface has no named constant (B...) for are set
// as custom rates: Linux's termios2 with BOTHER. Kept apart from the code that
// uses <termios.h>, whose declarations clash with the kernel's.

// Whether rate is one of the drive's serial rates that only a custom rate reaches.
bool IsCustomDriveRate(int rate);

// Sets both directions of the open terminal fd to rate. False when the port
// refuses it or settles on a rate too far from it for the line to work.
bool SetCustomBaudRate(int fd, int rate);

// The output rate the terminal reports, in bit/s; 0 when it cannot tell.
int ReportedBaudRate(int fd);

}  // namespace jov::motion::fieldbus::comlink
