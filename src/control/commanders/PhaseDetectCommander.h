#pragma once

#include "control/commanders/DriveCommander.h"

#include <string>

namespace jov::motion::host::control {

// Starts and ends the drive's own phase detection, which finds the electrical
// angle of a motor whose feedback does not tell it, through a request bit of
// the amplifier control. The drive reports the routine through its events.
class PhaseDetectCommander : public DriveCommander {
public:
    static constexpr std::size_t kEventPhaseDetectActive = 11;
    static constexpr std::size_t kEventPhaseDetectDone = 15;
    static constexpr std::size_t kEventPhaseDetectError = 53;
    static constexpr std::size_t kEventFeedbackSensorError = 54;

    explicit PhaseDetectCommander(DriveController* controller);

    // Decides again whether the present feedback and motor need phase
    // detection, and whether a start needs the bridge.
    bool UpdateNeed();
    bool IsNeeded() const { return needed_; }
    bool NeedsBridge() const { return needsBridge_; }

    bool CanStart() { return StartBlocker().empty(); }
    // Why the routine cannot start now, in words for the engineer; empty when it can.
    std::string StartBlocker();
    bool IsPhaseDetecting();
    // Clears the latched results of an earlier run on the drive, then asks
    // for phase detection.
    bool StartDetection();
    bool EndRequest() { return WriteRequest(false); }
    // Both answer true when not connected, so that a polling caller ends.
    bool IsFinished() const;
    bool HasFailed() const;

    bool ReadRequest();
    bool WriteRequest(bool on);

private:
    bool IsLatched(std::size_t event) const;

    bool needed_ = false;
    bool needsBridge_ = false;
};

}  // namespace jov::motion::host::control
