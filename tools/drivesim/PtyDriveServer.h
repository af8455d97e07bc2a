#pragma once

#include <atomic>
#include <chrono>
#include <string>

namespace jov::motion::drivesim {

class SimulatedDrive;
class SimulatorLog;

// Serves a simulated drive on a pseudo-terminal, as a drive on a serial line:
// the host opens the device path like a serial port. Requests are cut out of
// the byte stream. At a baud rate the terminal behaves as the line would in
// both directions: the host's bytes reach the drive, and the drive's reply
// the host, each byte after its time on the line (PacedPtyLine).
class PtyDriveServer {
public:
    // Opens the pseudo-terminal; throws std::runtime_error naming the cause
    // when it cannot. baudRate 0 moves bytes as fast as the terminal takes them.
    PtyDriveServer(SimulatedDrive& drive, SimulatorLog& log, int baudRate,
                   std::chrono::milliseconds idleTimeout = std::chrono::milliseconds(100));
    ~PtyDriveServer();

    PtyDriveServer(const PtyDriveServer&) = delete;
    PtyDriveServer& operator=(const PtyDriveServer&) = delete;

    // The device path a host opens ("/dev/pts/3").
    const std::string& DevicePath() const { return devicePath_; }
    // Serves until Stop is called.
    void Run();
    // May be called from another thread or from a signal handler.
    void Stop() { stop_ = true; }

private:
    SimulatedDrive& drive_;
    SimulatorLog& log_;
    int baudRate_;
    std::chrono::milliseconds idleTimeout_;
    int master_ = -1;
    // Kept open so that the terminal stays usable while no host has it open.
    int slave_ = -1;
    std::string devicePath_;
    std::atomic<bool> stop_{false};
};

}  // namespace jov::motion::drivesim
