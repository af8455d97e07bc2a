#include "app/session/SessionGroupMonitor.h"

#include "app/session/DriveSession.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor {

SessionGroupMonitor::SessionGroupMonitor(jov::mfcext::mvc::DriveSession& session,
                                         jov::mfcext::mvc::ISessionShell& shell, std::span<const int> groups)
    : session_(session), shell_(shell), groups_(groups.begin(), groups.end())
{}

void SessionGroupMonitor::Subscribe()
{
    if (auto* transfers = session_.GetTransferSet())
        transfers->Subscribe(this, groups_);
}

}  // namespace jov::setup::qor
