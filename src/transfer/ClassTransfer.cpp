#include "transfer/ClassTransfer.h"

#include "comm/ObjectRequester.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/IDriveReporter.h"
#include "config/cache/ObjectVersion.h"
#include "config/values/ArrayParameter.h"
#include "config/values/FixedPointFormat.h"
#include "model/DriveModelRegistry.h"

#include <algorithm>
#include <utility>

namespace jov::motion::drive::transfer {

ClassTransfer::ClassTransfer(DriveController* drive, int groupId, ITransferHost* host)
    : drive_(drive), groupId_(groupId), host_(host)
{
    if (host_ != nullptr) {
        cacheEditor_ = host_->ShareCacheEditor(drive_);
        requester_ = host_->CreateRequester(drive_);
    }
    models_[0] = model::GetDriveModel(drive_, model::kReferenceModel);
    models_[1] = model::GetDriveModel(drive_, model::kWorkingModel);
}

ClassTransfer::~ClassTransfer() = default;

void ClassTransfer::SetCacheEditor(config::CacheEditor* editor)
{
    cacheEditor_ = std::shared_ptr<config::CacheEditor>(std::shared_ptr<void>(), editor);
}

void ClassTransfer::SetRequester(std::unique_ptr<host::comm::ObjectRequester> requester)
{
    requester_ = std::move(requester);
}

const config::ConfigVersion* ClassTransfer::GetConfigVersion() const
{
    return cacheEditor_ != nullptr ? &cacheEditor_->GetConfigVersion() : nullptr;
}

int ClassTransfer::GetVersionIndex() const
{
    // Asked afresh: a reconnection may have brought another configuration.
    const config::CacheEditor* editor = host_ != nullptr ? host_->GetCacheEditor(drive_) : cacheEditor_.get();
    return editor != nullptr ? editor->GetConfigVersion().GetProtocolIndex() : -1;
}

bool ClassTransfer::IsDriveConnected() const
{
    return host_ != nullptr && host_->IsConnected(drive_);
}

int ClassTransfer::SelectModel(int model)
{
    selectedModel_ = model != 0 ? 1 : 0;
    return selectedModel_;
}

model::DriveModel& ClassTransfer::GetSelectedModel() const
{
    return *models_[selectedModel_];
}

model::DriveModel& ClassTransfer::GetModel(int copy) const
{
    return *models_[copy != 0 ? 1 : 0];
}

bool ClassTransfer::TransferParameter(int objectId, int parameterId, int direction, bool wait)
{
    if (requester_ == nullptr || host_ == nullptr || !host_->IsConnected(drive_))
        return true;
    return requester_->TransferParameter(objectId, parameterId, direction == kDirectionRead, wait);
}

bool ClassTransfer::TransferObject(int objectId, int direction, bool wait)
{
    if (requester_ == nullptr || host_ == nullptr || !host_->IsConnected(drive_))
        return true;
    return requester_->TransferObject(objectId, direction == kDirectionRead, wait);
}

LiveRead ClassTransfer::PrepareLiveRead() const
{
    if (requester_ == nullptr || !IsDriveConnected())
        return {};
    return LiveRead(std::make_unique<host::comm::ObjectRequester>(*requester_), LiveAccesses());
}

void ClassTransfer::LoadStoredData(int key, int index)
{
    ITransferStoredData* stored = host_ != nullptr ? host_->GetStoredData() : nullptr;
    ITransferStoredData::Key record{StoredDataId(key), 0, static_cast<std::uint32_t>(index)};
    StoredBlocks blocks;
    if (stored != nullptr && stored->Find(drive_, record, blocks))
        ApplyStoredData(key, index, record.version, blocks);
    else
        NoStoredData(key, index);
}

void ClassTransfer::SaveStoredData(int key, int index, int version)
{
    StoredBlocks blocks;
    CollectStoredData(key, index, version, blocks);
    // A block's length is kept in 16 bits: a longer one cannot be stored and would corrupt the
    // area, so the record keeps what it held.
    constexpr std::size_t kLongestBlock = 0xFFFF;
    if (std::any_of(blocks.begin(), blocks.end(),
                    [](const StoredBlock& block) { return block.size() > kLongestBlock; })) {
        ReportCaught("Stored Data", "Record " + std::to_string(StoredDataId(key)) + " not stored: ",
                     "a block is longer than 65535 bytes");
        return;
    }
    if (ITransferStoredData* stored = host_ != nullptr ? host_->GetStoredData() : nullptr)
        stored->Replace(drive_,
                        {StoredDataId(key), static_cast<std::uint8_t>(version), static_cast<std::uint32_t>(index)},
                        std::move(blocks));
}

void ClassTransfer::ResetStoredData(int key, int index)
{
    if (ITransferStoredData* stored = host_ != nullptr ? host_->GetStoredData() : nullptr)
        stored->Replace(drive_, {StoredDataId(key), 0, static_cast<std::uint32_t>(index)}, {});
}

void ClassTransfer::ReportCaught(const std::string& title, const std::string& prefix, const char* what) const
{
    if (cacheEditor_ == nullptr || cacheEditor_->GetReporter() == nullptr)
        return;
    const std::string text = what != nullptr && *what != '\0' ? what : "Unknown exception";
    cacheEditor_->GetReporter()->Report(title, prefix + text, IDriveReporter::kTrace);
}

bool ClassTransfer::GetIntRange(int, int, short& min, short& max)
{
    min = max = 0;
    return false;
}

bool ClassTransfer::GetRange(int, int, double& step, double& min, double& max)
{
    step = min = max = 0.0;
    return false;
}

void ClassTransfer::GetFieldRange(int, int, int, unsigned short& min, unsigned short& max)
{
    min = 0;
    max = 1;
}

void ClassTransfer::GetParameterRange(int, int, unsigned short& min, unsigned short& max)
{
    min = 0;
    max = 1;
}

void ClassTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr) {
        step = min = max = 0.0;
        return;
    }
    const double scale = GetScale(objectId, parameter);
    step = format->GetResolution() * scale;
    min = format->GetMinimum() * scale;
    max = format->GetMaximum() * scale;
    if (scale < 0.0) {
        step = -step;
        std::swap(min, max);
    }
}

double ClassTransfer::GetModelValue(int, int, double)
{
    return 0.0;
}

double ClassTransfer::GetDisplayValue(int, int, double)
{
    return 0.0;
}

double ClassTransfer::GetScale(int, int)
{
    return 1.0;
}

double ClassTransfer::GetScale2(int, int)
{
    return 1.0;
}

const config::FixedPointFormat* ClassTransfer::GetFormat(int objectId, int parameter)
{
    const config::ConfigVersion* version = GetConfigVersion();
    if (version == nullptr)
        return nullptr;
    const config::ObjectVersion* object = version->FindObjectVersion(objectId);
    const config::ConfigParameter* found = object != nullptr ? object->FindParameter(parameter) : nullptr;
    if (found == nullptr)
        return nullptr;
    if (const auto* array = dynamic_cast<const config::IArrayParameter*>(found))
        return array->GetElementParameter().GetFormat();
    return found->GetFormat();
}

}  // namespace jov::motion::drive::transfer
