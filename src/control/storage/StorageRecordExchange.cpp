/*
 * Supplies the file-transfer manager with what a record transfer needs from the drive controller:
 * a requester, the value cache, the protocol index, the reporter and the restore phase. The host
 * resources are looked up again in each call that needs them and are not kept.
 */
#include "control/storage/StorageRecordExchange.h"

#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"

#include <stdexcept>

namespace jov::motion::host {

StorageRecordExchange::StorageRecordExchange(DriveController& controller) : controller_(controller), manager_(*this)
{}

// Throws when there are no resources or no usable link, whereas GetCacheEditor and
// GetProtocolIndex answer null and -1 when the resources are absent.
std::unique_ptr<comm::IMessageExecutor> StorageRecordExchange::MakeRequester()
{
    HostResources* resources = HostResources::Find(&controller_);
    if (resources == nullptr)
        throw std::runtime_error("Host Resources is nullptr.");
    const int linkIndex = resources->SelectLink(0);
    ChannelResources* link = linkIndex == HostResources::kNoLink ? nullptr : resources->GetLink(linkIndex);
    if (link == nullptr)
        throw std::runtime_error("Channel Resources is nullptr.");
    return std::make_unique<comm::ObjectRequester>(link->CreateRequester());
}

drive::config::CacheEditor* StorageRecordExchange::GetCacheEditor()
{
    HostResources* resources = HostResources::Find(&controller_);
    return resources != nullptr ? resources->GetCacheEditor() : nullptr;
}

int StorageRecordExchange::GetProtocolIndex() const
{
    HostResources* resources = HostResources::Find(&controller_);
    return resources != nullptr ? resources->GetProtocolIndex() : -1;
}

drive::IDriveReporter* StorageRecordExchange::GetReporter()
{
    return controller_.GetReporter();
}

bool StorageRecordExchange::IsRestoreMerging() const
{
    return controller_.GetTransferPhase() == DriveController::kMergingStorageRecords;
}

}  // namespace jov::motion::host
