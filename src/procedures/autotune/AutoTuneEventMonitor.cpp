#include "procedures/autotune/AutoTuneEventMonitor.h"

#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/CommanderSupport.h"
#include "transfer/TransferSet.h"
#include "transfer/status/EventTransfers.h"

#include <chrono>
#include <thread>
#include <tuple>
#include <vector>

namespace jov::motion::host::AutoTune {

namespace {
constexpr int kEvents = drive::transfer::kEventsGroup;
constexpr int kEventCounters = drive::transfer::kEventCountersGroup;
constexpr std::size_t kCurrentFoldback = 6;
constexpr std::size_t kCurrentLoopSaturated = 7;
constexpr std::int32_t kSoftwareDisable = 1;
constexpr std::size_t kBridgeActive = 80;
constexpr int kClearAttempts = 4;
}  // namespace

AutoTuneEventMonitor::AutoTuneEventMonitor(HostResources* drive)
{
    std::tie(model_, transfers_) = WorkingModelAndTransfers(drive);
    transfers_->EnsureTransfer(kEvents);
}

void AutoTuneEventMonitor::Refresh()
{
    transfers_->ExchangeTransfer(kEvents, true);
    transfers_->TransferFromCache(kEvents, drive::model::kWorkingModel);
    transfers_->SyncTransfer(kEvents);
}

bool AutoTuneEventMonitor::IsSet(std::size_t event) const
{
    const auto entry = transfers_->CopyEvents(drive::model::kWorkingModel).At(event);
    return entry.active || entry.inHistory;
}

bool AutoTuneEventMonitor::HasBridgeDisablingEvent() const
{
    std::vector<std::int32_t> events;
    model_->GetStatus().ListEnabledEvents(transfers_->CopyEvents(drive::model::kWorkingModel), events);
    return !events.empty();
}

bool AutoTuneEventMonitor::IsCurrentLoopSaturated() const
{
    return IsSet(kCurrentLoopSaturated);
}

bool AutoTuneEventMonitor::IsPositionLimitActive() const
{
    return IsSet(24) || IsSet(25) || IsSet(56) || IsSet(57);
}

bool AutoTuneEventMonitor::IsVelocityLimitActive() const
{
    return IsSet(19) || IsSet(20) || IsSet(55);
}

bool AutoTuneEventMonitor::IsCurrentFoldedBack() const
{
    return transfers_->CopyEvents(drive::model::kWorkingModel).At(kCurrentFoldback).active;
}

std::int32_t AutoTuneEventMonitor::CountCurrentFoldbacks()
{
    transfers_->EnsureTransfer(kEventCounters);
    if (!transfers_->ExchangeTransfer(kEventCounters, true))
        return 0;
    transfers_->TransferFromCache(kEventCounters, drive::model::kWorkingModel);
    return transfers_->CopyEvents(drive::model::kWorkingModel).At(kCurrentFoldback).count;
}

std::vector<std::int32_t> AutoTuneEventMonitor::ActiveEventsWithAction() const
{
    std::vector<std::int32_t> events;
    model_->GetStatus().ListEnabledEvents(transfers_->CopyEvents(drive::model::kWorkingModel), events);
    std::erase(events, kSoftwareDisable);
    return events;
}

bool AutoTuneEventMonitor::IsBridgeOn() const
{
    return transfers_->CopyEvents(drive::model::kWorkingModel).At(kBridgeActive).active;
}

bool AutoTuneEventMonitor::ClearCurrentLoopSaturated()
{
    bool written = true;
    for (int attempt = 0; attempt < kClearAttempts; ++attempt) {
        Refresh();
        if (!IsCurrentLoopSaturated())
            return written;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::unique_lock<std::recursive_mutex> lock = transfers_->Lock();
        auto& entry = model_->GetStatus().events.At(kCurrentLoopSaturated);
        entry.active = false;
        entry.inHistory = false;
        written = transfers_->TransferToCache(kEvents, false, true);
    }
    Refresh();
    return !IsCurrentLoopSaturated() && written;
}

}  // namespace jov::motion::host::AutoTune
