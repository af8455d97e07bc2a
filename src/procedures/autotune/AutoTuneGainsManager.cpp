#include "procedures/autotune/AutoTuneGainsManager.h"

#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/AutoTuneException.h"
#include "transfer/TransferSet.h"

#include <stdexcept>

namespace jov::motion::host::AutoTune {

namespace {
constexpr int kBiquadFilters = 5;
constexpr int kCurrentLoop = 15;
constexpr int kDriveConfiguration = 18;
constexpr int kVelocityLoop = 54;
constexpr int kGainSet0 = 62;
constexpr int kGainSet1 = 63;
}  // namespace

AutoTuneGainsManager::AutoTuneGainsManager(HostResources* drive, ChannelResources*)
{
    if (drive == nullptr)
        throw AutoTuneException("Drive controller cannot be nullptr.", 2);
    DriveController* controller = drive->GetController();
    model_ = drive::model::GetDriveModel(controller, drive::model::kWorkingModel);
    transfers_ = drive::transfer::TransferSet::Get(controller);
    if (transfers_ == nullptr)
        throw AutoTuneException("Drive controller cannot be nullptr.", 2);
    // Both copies: the working copy is what this manager reads and changes, the
    // reference copy is what a store compares it with to find the changes.
    for (const int index : {kDriveConfiguration, kBiquadFilters, kGainSet0, kGainSet1, kCurrentLoop, kVelocityLoop}) {
        transfers_->EnsureTransfer(index);
        for (const int copy : {0, 1})
            transfers_->TransferFromCache(index, copy);
    }
}

AutoTuneGainsManager::~AutoTuneGainsManager() = default;

LoopGains AutoTuneGainsManager::GetCurrentGains() const
{
    LoopGains gains;
    const auto& loop = model_->GetControl().currentLoop;
    gains.values[0] = loop.torqueProportionalGain;
    gains.values[1] = loop.torqueIntegralGain;
    return gains;
}

void AutoTuneGainsManager::StoreCurrentGains(const LoopGains& gains)
{
    auto& loop = model_->GetControl().currentLoop;
    loop.torqueProportionalGain = gains.values[0];
    loop.torqueIntegralGain = gains.values[1];
    if (!transfers_->TransferToCache(kCurrentLoop, true, false))
        throw AutoTuneException("Failed to store new gains.", 5);
}

}  // namespace jov::motion::host::AutoTune
