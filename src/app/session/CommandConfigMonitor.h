#pragma once

#include "transfer/ITransferSubscriber.h"

namespace jov::mfcext::mvc {
class DriveSession;
class ISessionShell;
}  // namespace jov::mfcext::mvc

namespace jov::setup::qor {

// Guards the drive configuration (group 18) of a connected drive: before a change reaches the
// drive it refuses while phase detection runs, offers to leave a motion mode the change would
// disturb, and has the bridge disabled. A refusal (or the user's "No") vetoes the change.
// User-interface thread only.
class CommandConfigMonitor : public jov::motion::drive::transfer::ITransferSubscriber {
public:
    CommandConfigMonitor(jov::mfcext::mvc::DriveSession& session, jov::mfcext::mvc::ISessionShell& shell);
    ~CommandConfigMonitor() override;
    CommandConfigMonitor(const CommandConfigMonitor&) = delete;
    CommandConfigMonitor& operator=(const CommandConfigMonitor&) = delete;

    // Registers with the session's present transfer set.
    void Subscribe();

    // Set before a store to non-volatile memory, which runs this veto as part of its checks: the
    // bridge question is then not asked. The next veto that gets through clears it.
    static void SuppressBridgeQuestion(bool suppress);
    static bool IsBridgeQuestionSuppressed();

    bool OnTransferChanged(int groupId) override;
    bool OnTransferredToCache(int) override { return true; }
    bool OnTransferredFromCache(int) override { return true; }

private:
    bool Veto();

    jov::mfcext::mvc::DriveSession& session_;
    jov::mfcext::mvc::ISessionShell& shell_;
};

}  // namespace jov::setup::qor
