#pragma once

#include "transfer/ITransferSubscriber.h"

#include <span>
#include <vector>

namespace jov::mfcext::mvc {
class DriveSession;
class ISessionShell;
}  // namespace jov::mfcext::mvc

namespace jov::setup::qor {

// A watch over some transfer groups of one session, which tells the user through the session's
// shell. A derived monitor subscribes in its constructor, once it can answer, and unsubscribes
// everywhere in its destructor, before it stops answering.
class SessionGroupMonitor : public jov::motion::drive::transfer::ITransferSubscriber {
public:
    SessionGroupMonitor(const SessionGroupMonitor&) = delete;
    SessionGroupMonitor& operator=(const SessionGroupMonitor&) = delete;

    // Registers for the groups with the session's present transfer set.
    void Subscribe();

protected:
    SessionGroupMonitor(jov::mfcext::mvc::DriveSession& session, jov::mfcext::mvc::ISessionShell& shell,
                        std::span<const int> groups);
    ~SessionGroupMonitor() override = default;

    jov::mfcext::mvc::DriveSession& session_;
    jov::mfcext::mvc::ISessionShell& shell_;

private:
    std::vector<int> groups_;
};

}  // namespace jov::setup::qor
