#pragma once

#include <chrono>
#include <cstdint>

namespace jov::motion::fieldbus {
class Channel;
}

namespace jov::motion::daqbench {

// What a capture brought in.
struct CaptureCount {
    long blocks = 0;
    long records = 0;
    double seconds = 0;
    bool stoppedByTheDrive = false;  // it overran: a buffer filled while the other was still full
    // From the status that showed a buffer full to its block in, summed over
    // the blocks: what a collector needs at the least once it sees a buffer full.
    double readSeconds = 0;
};

// The reference a collector is measured against: the same drive messages
// (module status, read command, file-transfer status, block) sent straight
// through a channel object of the link's plug-in on the calling thread, with
// no request worker, no state machine and no data files, polling at the
// collector's shortest step. What it still loses on this machine no design of
// the collector can avoid.
class BareCollector {
public:
    // step: the time between two status polls.
    BareCollector(const fieldbus::Channel& channel, std::chrono::microseconds step);

    // Runs until the time is up or the drive stops its capture. Throws
    // std::runtime_error when the link fails.
    CaptureCount Run(std::chrono::duration<double> seconds);

private:
    const fieldbus::Channel& channel_;
    std::chrono::microseconds step_;
};

}  // namespace jov::motion::daqbench
