#include "control/resources/DriveTransferHost.h"

#include "comm/ObjectRequester.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"

namespace jov::motion::host {

drive::config::CacheEditor* DriveTransferHost::GetCacheEditor(DriveController* drive)
{
    HostResources* resources = HostResources::Find(drive);
    return resources != nullptr ? resources->GetCacheEditor() : nullptr;
}

std::unique_ptr<comm::ObjectRequester> DriveTransferHost::CreateRequester(DriveController* drive)
{
    HostResources* resources = HostResources::Find(drive);
    if (resources == nullptr) {
        return nullptr;
    }
    const int link = resources->SelectLink(0);
    ChannelResources* channel = link < 2 ? resources->GetLink(link) : nullptr;
    if (channel == nullptr) {
        return nullptr;
    }
    return std::make_unique<comm::ObjectRequester>(channel->CreateRequester());
}

bool DriveTransferHost::IsConnected(DriveController* drive)
{
    return drive != nullptr && drive->IsConnected();
}

}  // namespace jov::motion::host
