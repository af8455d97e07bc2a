/*
 * Answers the transfer layer's questions about a drive by looking up its host resources afresh on
 * each call, so the host object holds no state of its own.
 */
#include "app/session/SessionTransferHost.h"

#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

namespace jov::setup::qor::drive {

motion::drive::config::CacheEditor* SessionTransferHost::GetCacheEditor(motion::host::DriveController* drive)
{
    motion::host::HostResources* resources = motion::host::HostResources::Find(drive);
    return resources != nullptr ? resources->GetCacheEditor() : nullptr;
}

std::unique_ptr<motion::host::comm::ObjectRequester>
SessionTransferHost::CreateRequester(motion::host::DriveController* drive)
{
    motion::host::HostResources* resources = motion::host::HostResources::Find(drive);
    if (resources == nullptr)
        return nullptr;
    // The link is selected anew for each requester, and null comes back when the drive has no
    // resources, no link or a closed one.
    const int index = resources->SelectLink(0);
    motion::host::ChannelResources* link = resources->GetLink(index);
    if (link == nullptr || !link->IsOpen())
        return nullptr;
    return std::make_unique<motion::host::comm::ObjectRequester>(link->CreateRequester());
}

bool SessionTransferHost::IsConnected(motion::host::DriveController* drive)
{
    // The null test must come first, since the last term dereferences drive.
    return drive != nullptr && motion::host::HostResources::Find(drive) != nullptr && drive->IsConnected();
}

void SessionTransferHost::InstallTransferEnvironment()
{
    // Static, because SetEnvironment is given the addresses, which must outlive this call; a
    // repeated call passes the same two objects.
    static SessionTransferHost host;
    static const motion::drive::transfer::DriveTransferFactory factory;
    motion::drive::transfer::TransferSet::SetEnvironment(&host, &factory);
}

}  // namespace jov::setup::qor::drive
