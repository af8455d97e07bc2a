#include "procedures/autotune/AutoTuneGainsManager.h"

#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/AutoTuneException.h"
#include "analysis/filters/BiQuadCalculator.h"
#include "transfer/TransferSet.h"
#include "transfer/control/BiquadFilterTransfers.h"
#include "transfer/control/CurrentLoopTransfer.h"
#include "transfer/control/DriveConfigurationTransfer.h"
#include "transfer/control/GainSetTransfer.h"
#include "transfer/control/VelocityLoopTransfer.h"

#include <stdexcept>

namespace jov::motion::host::AutoTune {

namespace {
using drive::transfer::kBiquadFilterGroup;
using drive::transfer::kCurrentLoopGroup;
using drive::transfer::kDriveConfigurationGroup;
using drive::transfer::kGainSet0Group;
using drive::transfer::kGainSet1Group;
using drive::transfer::kVelocityLoopGroup;
constexpr double kButterworthQ = 0.7071067811865475;
constexpr std::uint32_t kLowPassStage = 1;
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
    for (const int index : {kDriveConfigurationGroup, kBiquadFilterGroup, kGainSet0Group, kGainSet1Group,
                            kCurrentLoopGroup, kVelocityLoopGroup}) {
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
    if (!transfers_->TransferToCache(kCurrentLoopGroup, true, false))
        throw AutoTuneException("Failed to store new gains.", 5);
}

void AutoTuneGainsManager::StoreVelocityGains(const LoopGains& gains)
{
    auto& control = model_->GetControl();
    control.gainSet0.velocityGain1 = gains.values[0];
    control.gainSet0.velocityGain2 = gains.values[1];
    control.gainSet0.velocityGain3 = gains.values[2];
    control.gainSet0.velocityAccelerationFeedForward = gains.values[4];
    control.velocityLoop.feedbackOption = 1;
    control.velocityLoop.filterActive = 0;
    const double frequency = gains.values[3];
    if (frequency >= 5000) {
        SetFilterSettings(0, 0);
    } else {
        DesignLowPass(model_->GetElectrical().GetServoTiming().GetVelocityLoopRate(), frequency);
        SetFilterSettings(1, 1);
    }
    StoreLoopGroups();
}

void AutoTuneGainsManager::StorePositionGains(const LoopGains& gains)
{
    auto& control = model_->GetControl();
    control.gainSet0.positionGain1 = gains.values[0];
    control.gainSet0.positionGain2 = gains.values[1];
    control.gainSet0.positionGain3 = gains.values[2];
    control.gainSet0.positionVelocityFeedForward = gains.values[5];
    control.gainSet0.positionAccelerationFeedForward = gains.values[4];
    const double frequency = gains.values[3];
    if (frequency >= 10000 || frequency <= 0) {
        SetFilterSettings(0, 0);
    } else {
        DesignLowPass(model_->GetElectrical().GetServoTiming().GetCurrentLoopRate(), frequency);
        SetFilterSettings(4, 4);
    }
    StoreLoopGroups();
}

void AutoTuneGainsManager::DesignLowPass(double loopRate, double frequency)
{
    analysis::drive::LowPassBiQuadCalculator calculator(loopRate);
    calculator.SetFrequency(frequency);
    calculator.SetQ(kButterworthQ);
    const auto& c = calculator.GetCoefficients();
    drive::model::BiquadStage stage;
    stage.SetCoefficients({c.K, c.A1, c.A2, c.B0, c.B1, c.B2});
    stage.SetDesign(calculator.GetQ(), calculator.GetFrequency(), kLowPassStage);
    auto& filters = model_->GetControl().biquadFilters;
    filters.SetStage(stage, 0);
    filters.SetStage(stage, 2);
}

void AutoTuneGainsManager::SetFilterSettings(std::int32_t filter, std::int32_t flag)
{
    auto& configurations = model_->GetControl().driveConfiguration;
    configurations.GetConfiguration(0).SetFilterLocation(0, filter);
    configurations.GetConfiguration(1).SetFilterLocation(2, flag);
}

void AutoTuneGainsManager::StoreLoopGroups()
{
    // All four run whatever the one before did, so the cache holds as much as could be stored.
    bool stored = true;
    for (const int index : {kGainSet0Group, kDriveConfigurationGroup, kVelocityLoopGroup, kBiquadFilterGroup})
        stored = transfers_->TransferToCache(index, false, true) && stored;
    if (!stored)
        throw AutoTuneException("Failed to store new gains.", 5);
}

}  // namespace jov::motion::host::AutoTune
