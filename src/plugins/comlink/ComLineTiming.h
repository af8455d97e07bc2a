#pragma once

#include <chrono>
#include <cstdint>

namespace jov::motion::fieldbus::comlink {

// Times on a serial line count 10 bits a character: start bit, 8 data bits, stop bit.

// The silence a drive needs between the end of its reply and the next
// request: 3.5 character times.
struct InterFrameGap {
    // How long after a reply the next frame may start, in 100 ns units.
    std::int64_t ticks100ns = 0;
    // The longest a sender waits for the gap to pass, in whole milliseconds.
    int waitLimitMs = 0;

    // What a sender actually waits: the gap, but never beyond the wait limit.
    std::chrono::nanoseconds Wait() const;
};

// The gap at a baud rate (which must be positive).
InterFrameGap GapForBaud(int baud);

// How long bytes take on the line at a baud rate (which must be positive).
std::chrono::nanoseconds LineTime(int bytes, int baud);

// The longest a transfer of bytes may take at a baud rate: the bytes' time on
// the line in whole milliseconds plus a margin for the drive and the adapter.
std::chrono::milliseconds TransferTimeout(int bytes, int baud, std::chrono::milliseconds margin);

// The margin every transfer of a COM port gets beyond its time on the line.
inline constexpr std::chrono::milliseconds kDefaultLineMargin{2000};

// The margin that links made from now on start with: kDefaultLineMargin unless the program's
// settings gave another (ApplyPluginSettings).
std::chrono::milliseconds DefaultLineMargin();
void SetDefaultLineMargin(std::chrono::milliseconds margin);

}  // namespace jov::motion::fieldbus::comlink
