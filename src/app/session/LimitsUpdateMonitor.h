#pragma once

#include "app/session/SessionGroupMonitor.h"

namespace jov::setup::qor {

// Keeps the drive's limits within what the motor and the power board can take: when the motor
// (group 30), the current indication (14) or the feedback (23) group is written to or read from
// the parameter cache, limits the new motor cannot take are pulled back, the changed groups are
// written and the user is told. A failed write answers false to the transfer set (the model
// values already changed stay changed). A transfer may run on a worker: the messages reach the
// user through the shell, which shows them on the user-interface thread.
class LimitsUpdateMonitor : public SessionGroupMonitor {
public:
    LimitsUpdateMonitor(jov::mfcext::mvc::DriveSession& session, jov::mfcext::mvc::ISessionShell& shell);
    ~LimitsUpdateMonitor() override;

    bool OnTransferChanged(int) override { return true; }
    bool OnTransferredToCache(int groupId) override;
    bool OnTransferredFromCache(int groupId) override;

private:
    bool MotorChanged();
    bool FeedbackChanged();
    // The peak and continuous current limits against the motor's peak and continuous currents,
    // with the enabled current-monitor levels against a lowered peak.
    bool UpdateCurrentLimits();
    // The phase-detection current against the peak limit and the power board's continuous limit.
    bool UpdatePhaseDetectCurrent();
    // The temperature limits below the motor's maximum temperature (drives that keep two levels).
    bool UpdateTemperatureLimits();
    // The over-speed and velocity limits within the motor's maximum speed.
    bool UpdateVelocityLimits();
    void RefreshUnits();
    void Tell(const char* text);
};

}  // namespace jov::setup::qor
