#pragma once

#include <memory>

namespace jov::motion::host {
class DriveController;
}
namespace jov::motion::host::control {
class WaveformCommander;
}

namespace jov::motion::host::AutoTune {

// The drive's waveform test mode on one loop, as the velocity and position
// tuning commanders excite it, with the drive's answers checked: a test mode
// the drive does not enter, or does not leave, is a tuning failure rather
// than a test that runs on nothing.
class WaveformTestMode {
public:
    explicit WaveformTestMode(DriveController* drive);
    ~WaveformTestMode();
    WaveformTestMode(const WaveformTestMode&) = delete;
    WaveformTestMode& operator=(const WaveformTestMode&) = delete;

    // Target 0 current, 1 velocity, 2 position; the bridge is off around the
    // change. AutoTuneException code 3 when the drive runs a test already,
    // code 5 when it refuses.
    void Activate(int target);
    // Bridge off, then the supervisor off; AutoTuneException code 5 when the
    // drive refuses. Nothing to do when the mode was not activated.
    void Stop();
    bool IsActive() const { return active_; }

private:
    std::unique_ptr<control::WaveformCommander> commander_;
    bool active_ = false;
};

}  // namespace jov::motion::host::AutoTune
