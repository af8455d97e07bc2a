#pragma once

#include "app/session/SessionGroupMonitor.h"

namespace jov::setup::qor {

// Guards the drive configuration (group 18) of a connected drive: before a change reaches the
// drive it refuses while phase detection runs, offers to leave a motion mode the change would
// disturb, and has the bridge disabled. A refusal (or the user's "No") vetoes the change.
// User-interface thread only.
class CommandConfigMonitor : public SessionGroupMonitor {
public:
    CommandConfigMonitor(jov::mfcext::mvc::DriveSession& session, jov::mfcext::mvc::ISessionShell& shell);
    ~CommandConfigMonitor() override;

    // Set before a store to non-volatile memory, which runs this veto as part of its checks: the
    // bridge question is then not asked. The next veto that gets through clears it.
    static void SuppressBridgeQuestion(bool suppress);
    static bool IsBridgeQuestionSuppressed();

    bool OnTransferChanged(int groupId) override;
    bool OnTransferredToCache(int) override { return true; }
    bool OnTransferredFromCache(int) override { return true; }

private:
    bool Veto();
};

}  // namespace jov::setup::qor
