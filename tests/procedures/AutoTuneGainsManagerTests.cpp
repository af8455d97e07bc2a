// The gains manager's velocity and position stores on a simulated drive:
// gain set 0 and the low-pass on the loop's command go into the model and the
// parameter cache.

#include "procedures/ProceduresTestSupport.h"

#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/AutoTuneGainsManager.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace jov::motion::host::AutoTune {
namespace {

using GainsManagerTest = testing::DriveFixture;

constexpr int kGainSet0 = 62;

LoopGains Gains(double p, double i, double d, double filter, double acceleration, double velocity)
{
    LoopGains gains;
    gains.values = {p, i, d, filter, acceleration, velocity};
    return gains;
}

TEST_F(GainsManagerTest, VelocityAndPositionGainsGoToGainSetZeroWithTheLowPassOfTheirLoop)
{
    AutoTuneGainsManager manager(&Resources(), Link());
    auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
    const auto& control = model->GetControl();
    const auto filterSettings = [&] {
        return std::pair(control.driveConfiguration.GetConfiguration(0).GetFilterLocation(0),
                         control.driveConfiguration.GetConfiguration(1).GetFilterLocation(2));
    };
    const auto expectLowPass = [&](double frequency) {
        for (const int stage : {0, 2}) {
            const auto& designed = control.biquadFilters.GetStages().at(static_cast<std::size_t>(stage));
            EXPECT_EQ(designed.GetType(), 1u) << stage;
            EXPECT_DOUBLE_EQ(designed.GetFrequency(), frequency) << stage;
            EXPECT_NEAR(designed.GetQ(), 0.7071067811865475, 1e-12) << stage;
        }
    };

    manager.StoreVelocityGains(Gains(0.2, 30, 0.001, 400, 0.01, 0));
    // The model holds what the cache took, at the drive's resolution.
    EXPECT_NEAR(control.gainSet0.velocityGain1, 0.2, 2e-3);
    EXPECT_NEAR(control.gainSet0.velocityGain2, 30, 0.3);
    EXPECT_EQ(control.velocityLoop.feedbackOption, 1);
    EXPECT_EQ(control.velocityLoop.filterActive, 0);
    expectLowPass(400);
    EXPECT_EQ(filterSettings(), std::pair(1, 1));
    // What went into the cache comes back into the other copy.
    auto reference = drive::model::GetDriveModel(&connected.controller, 0);
    drive::transfer::TransferSet::Get(&connected.controller)->TransferFromCache(kGainSet0, 0);
    EXPECT_NEAR(reference->GetControl().gainSet0.velocityGain1, 0.2, 1e-3);

    manager.StoreVelocityGains(Gains(0.2, 30, 0, 5000, 0, 0));
    EXPECT_EQ(filterSettings(), std::pair(0, 0)) << "no filter from 5000 Hz on";

    // A filter above the Nyquist frequency of the loop is refused before anything is stored:
    // 4999 Hz on a velocity loop of 500 Hz.
    auto& timing = model->GetElectrical().GetServoTiming();
    const double servoPeriod = timing.GetServoPeriod();
    timing.SetServoPeriod(1e-3);
    EXPECT_THROW(manager.StoreVelocityGains(Gains(0.3, 30, 0, 4999, 0, 0)), std::invalid_argument);
    EXPECT_EQ(control.gainSet0.velocityGain1, 0.3) << "the gains are already in the model";
    timing.SetServoPeriod(servoPeriod);

    manager.StorePositionGains(Gains(40, 2, 0.5, 1000, 0.02, 0.9));
    EXPECT_NEAR(control.gainSet0.positionGain1, 40, 0.4);
    EXPECT_NEAR(control.gainSet0.positionGain2, 2, 0.02);
    EXPECT_NEAR(control.gainSet0.positionVelocityFeedForward, 0.9, 0.01);
    expectLowPass(1000);
    EXPECT_EQ(filterSettings(), std::pair(4, 4));
    for (const double off : {0.0, 10000.0}) {
        manager.StorePositionGains(Gains(40, 2, 0.5, off, 0.02, 0.9));
        EXPECT_EQ(filterSettings(), std::pair(0, 0)) << off << " Hz";
    }
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
