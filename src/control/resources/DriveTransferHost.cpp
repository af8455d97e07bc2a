/*
 * Answers each call afresh by looking up the drive's HostResources, so nothing about a drive is
 * kept here between calls. A drive without resources gets null; the connection state comes from
 * the controller itself.
 */
#include "control/resources/DriveTransferHost.h"

#include "comm/ObjectRequester.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"

namespace jov::motion::host {

drive::config::CacheEditor* DriveTransferHost::GetCacheEditor(DriveController* drive)
{
    const HostResources* resources = HostResources::Find(drive);
    return resources != nullptr ? resources->GetCacheEditor() : nullptr;
}

std::shared_ptr<drive::config::CacheEditor> DriveTransferHost::ShareCacheEditor(DriveController* drive)
{
    const HostResources* resources = HostResources::Find(drive);
    return resources != nullptr ? resources->ShareCacheEditor() : nullptr;
}

std::unique_ptr<comm::ObjectRequester> DriveTransferHost::CreateRequester(DriveController* drive)
{
    HostResources* resources = HostResources::Find(drive);
    if (resources == nullptr)
        return nullptr;
    // With no link open SelectLink returns kNoLink (2), for which GetLink gives null, so an
    // unreachable drive ends as a null requester without a check of its own.
    ChannelResources* link = resources->GetLink(resources->SelectLink(0));
    return link != nullptr ? std::make_unique<comm::ObjectRequester>(link->CreateRequester()) : nullptr;
}

bool DriveTransferHost::IsConnected(DriveController* drive)
{
    return drive != nullptr && drive->IsConnected();
}

}  // namespace jov::motion::host
