#pragma once

#include <memory>

namespace jov::mfcext::mvc {
class DriveSession;
class ISessionShell;
}  // namespace jov::mfcext::mvc

namespace jov::setup::qor {

class CommandConfigMonitor;
class FeedbackDecimationMonitor;
class LimitsUpdateMonitor;

// The drive-configuration monitors of the session the program works with: the command
// configuration and limits monitors, and the feedback decimation monitor when the velocity-loop
// feedback is an absolute digital encoder. Made when the session becomes current; they stay
// subscribed while they live, also to a transfer set that replaces the session's (Follow).
class SessionMonitors {
public:
    SessionMonitors(jov::mfcext::mvc::DriveSession& session, jov::mfcext::mvc::ISessionShell& shell);
    ~SessionMonitors();
    SessionMonitors(const SessionMonitors&) = delete;
    SessionMonitors& operator=(const SessionMonitors&) = delete;

    jov::mfcext::mvc::DriveSession& Session() const { return session_; }
    // Registers the monitors again when the session's transfer set was replaced (an upload or a
    // reread releases the set, and its subscriptions go with it).
    void Follow();

    CommandConfigMonitor& CommandConfig() const { return *commandConfig_; }
    LimitsUpdateMonitor& LimitsUpdate() const { return *limitsUpdate_; }
    // Null unless the velocity-loop feedback was an absolute digital encoder when made.
    FeedbackDecimationMonitor* FeedbackDecimation() const { return feedbackDecimation_.get(); }

private:
    jov::mfcext::mvc::DriveSession& session_;
    std::unique_ptr<CommandConfigMonitor> commandConfig_;
    std::unique_ptr<LimitsUpdateMonitor> limitsUpdate_;
    std::unique_ptr<FeedbackDecimationMonitor> feedbackDecimation_;
    unsigned transferSetCount_ = 0;
};

}  // namespace jov::setup::qor
