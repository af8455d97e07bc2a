/*
 * Tunes current, velocity and position loops through the exported calls, on plants built from
 * known models, and checks the gains against what the returned closed loop does. Plants are turned
 * into records with recordOf, and the resulting loops are converted back to transfer functions to
 * read their peak, DC gain and bandwidth. The loops nest: the fixture tunes a current loop first,
 * the velocity test closes a loop around it, and the position test uses the current loop directly
 * and then a velocity loop as the inner one. Refused arguments are checked last, without the
 * fixture.
 */
#include "RecordHandles.h"

#include "tunecore/ClosedLoops.h"
#include "tunecore/GainCalculation.h"
#include "tunecore/Identification.h"
#include "tunecore/LoopBlocks.h"
#include "tunecore/PoleAnalysis.h"
#include "tunecore/RecordConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tunecore_test;
namespace TF = jov::Simulation::TF;
namespace SystemID = jov::Simulation::SystemID;
using jov::Simulation::RecordConversion::transferFunctionFromRecord;
using jov::Simulation::RecordConversion::writeTransferFunction;

namespace {

constexpr double twoPi = 2 * std::numbers::pi;

// The record starts empty and is filled by the conversion; the returned handle owns it.
Handle<AutoTuneDLL_TransferFunction> recordOf(const TF::TransferFunction& tf)
{
    auto record = transferFunction();
    writeTransferFunction(tf, record.get());
    return record;
}

// A current loop tuned on an overdamped plant, as the velocity and position
// searches get it.
class TunedCurrentLoop : public testing::Test {
protected:
    // Runs anew for each test. A failure here is fatal and skips the test body, which would
    // otherwise work with an empty inner loop.
    void SetUp() override
    {
        ASSERT_EQ(AutoTuneDLL_CalculateCurrentLoopGains(currentPlant.get(), 1.0, 1.0, &currentGains, currentLoop.get()),
                  0)
            << lastError();
    }

    // Damping 2 at 1000 Hz with a DC gain of 1. The sample time is given in nanoseconds, so 50'000
    // is 50 microseconds.
    Handle<AutoTuneDLL_TransferFunction> currentPlant = recordOf(SystemID::currentModel(1.0, 1000.0, 2.0, 50'000));
    AutoTuneDLL_CurrentLoopGains currentGains{};
    Handle<AutoTuneDLL_TransferFunction> currentLoop = transferFunction();
};

TEST(GainExports, IntegralFrequencyFromTheSlowestPlantPole)
{
    // Damping 0.5 makes the poles a complex pair, unlike the fixture's plant. The expected
    // frequency lies just below 0.5 * 1000 = 500 Hz.
    auto plant = recordOf(SystemID::currentModel(1.0, 1000.0, 0.5, 50'000));
    AutoTuneDLL_CurrentLoopGains gains{};
    auto loop = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CalculateCurrentLoopGains(plant.get(), 1.0, 1.0, &gains, loop.get()), 0);
    EXPECT_NEAR(gains.kiFrequency, 495.787, 1e-3);
}

TEST_F(TunedCurrentLoop, CurrentLoopMeetsItsDampingWithUnitDcGain)
{
    // P control of a plant of damping 2: the damping falls to 1 at kp = 2^2 - 1.
    EXPECT_NEAR(currentGains.kp, 3.0, 1e-3);
    const TF::TransferFunction plant = transferFunctionFromRecord(currentPlant.get());
    // An integral frequency of 0 leaves pure proportional control, the loop for which the damping
    // was set. There the gain multiplies the natural frequency by sqrt(1 + kp) and divides the
    // damping by it: 2 / sqrt(1 + 3) = 1.
    EXPECT_NEAR(TF::analysePoles(TF::closedCurrentLoop(plant, 1.0, currentGains.kp, 0.0)).damping, 1.0, 1e-4);

    const TF::TransferFunction loop = transferFunctionFromRecord(currentLoop.get());
    // With kp = 3 alone the DC gain would be 3 / 4, so a gain of 1 shows that the integral part is
    // in the returned loop.
    EXPECT_NEAR(std::abs(loop.evaluate(0.0) - 1.0), 0.0, 1e-9);
    // The gains record holds the integral frequency in Hz, while closedCurrentLoop takes it in
    // rad/s, hence the factor 2 pi.
    const TF::TransferFunction expected =
        TF::closedCurrentLoop(plant, 1.0, currentGains.kp, twoPi * currentGains.kiFrequency);
    EXPECT_NEAR(std::abs(loop.evaluate(500.0) - expected.evaluate(500.0)), 0.0, 1e-9);
}

TEST_F(TunedCurrentLoop, VelocityLoopStaysWithinItsOvershoot)
{
    auto plant = recordOf(SystemID::velocityModel(50.0, 20.0, 100'000));
    for (double damping : {0.5, 1.0}) {
        AutoTuneDLL_VelocityLoopGains gains{};
        auto loop = transferFunction();
        ASSERT_EQ(AutoTuneDLL_CalculateVelocityLoopGains(plant.get(), 4096, 1024, currentLoop.get(), damping, 200.0,
                                                         &gains, loop.get()),
                  0)
            << lastError();
        const TF::TransferFunction closed = transferFunctionFromRecord(loop.get());
        // The allowed peak follows from the damping: overshoot(0.5) is about 0.163, so the limit
        // is 1.163, and damping 1 allows no rise above 1.
        EXPECT_LE(SystemID::peakMagnitude(closed), 1.0 + SystemID::overshoot(damping) + 1e-6);
        EXPECT_NEAR(std::abs(closed.evaluate(0.0) - 1.0), 0.0, 1e-6);
        EXPECT_GT(gains.kp, 0.0);
        EXPECT_NEAR(gains.kiFrequency, 20.0, 0.1);  // the plant's corner is the slowest pole
        EXPECT_EQ(gains.kdTerm, 0.0);
        // 2 is half of 4096 / 1024, just as the 0.5 in the position test is half of 1 / 1.
        EXPECT_EQ(gains.scaleRatio, 2.0);
        // The limit is tied to the bandwidth of the very loop that was returned, so the test needs
        // no fixed number.
        EXPECT_DOUBLE_EQ(gains.bandwidthLimit, 4.0 * closed.bandwidth());
    }
}

TEST_F(TunedCurrentLoop, PositionLoops)
{
    auto positionPlant = recordOf(SystemID::positionModel(50.0, 20.0, 100'000));
    AutoTuneDLL_PositionLoopGains aroundCurrent{};
    auto aroundCurrentLoop = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CalculatePositionAroundCurrentLoopGains(positionPlant.get(), 1, 1, currentLoop.get(), 1.0,
                                                                  100.0, &aroundCurrent, aroundCurrentLoop.get()),
              0)
        << lastError();
    EXPECT_DOUBLE_EQ(aroundCurrent.innerBandwidth, transferFunctionFromRecord(currentLoop.get()).bandwidth());
    // The derivative term must lie between about 0.000314 and 1.571. The factor just below 1 lets
    // a result sit on the lower end despite rounding.
    EXPECT_GE(aroundCurrent.kdTerm, 0.0002 * twoPi / 4 * (1 - 1e-9));
    EXPECT_LE(aroundCurrent.kdTerm, twoPi / 4);
    EXPECT_EQ(aroundCurrent.scaleRatio, 0.5);

    // Position around a closed velocity loop.
    auto velocityPlant = recordOf(SystemID::velocityModel(50.0, 20.0, 100'000));
    AutoTuneDLL_VelocityLoopGains velocityGains{};
    auto velocityLoop = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CalculateVelocityLoopGains(velocityPlant.get(), 1, 1, currentLoop.get(), 1.0, 200.0,
                                                     &velocityGains, velocityLoop.get()),
              0);
    auto aroundVelocityPlant = transferFunction();
    // The plant of the outer loop is the closed velocity loop followed by an integration; a scale
    // of 1 leaves its numerator undivided. The velocity loop must therefore be tuned first.
    ASSERT_EQ(AutoTuneDLL_IdentifyPositionAroundVelLoop(velocityLoop.get(), 1.0, aroundVelocityPlant.get()), 0);
    AutoTuneDLL_PositionLoopGains aroundVelocity{};
    auto aroundVelocityLoop = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CalculatePositionAroundVelocityLoopGains(aroundVelocityPlant.get(), velocityLoop.get(), 1, 1,
                                                                   1.0, 50.0, &aroundVelocity,
                                                                   aroundVelocityLoop.get()),
              0)
        << lastError();
    const TF::TransferFunction closed = transferFunctionFromRecord(aroundVelocityLoop.get());
    EXPECT_LE(SystemID::peakMagnitude(closed), 1.0 + 1e-6);
    EXPECT_NEAR(std::abs(closed.evaluate(0.0) - 1.0), 0.0, 1e-4);
    // Around a velocity loop neither an inner bandwidth nor a derivative term is reported, and
    // both fields are 0.
    EXPECT_EQ(aroundVelocity.innerBandwidth, 0.0);
    EXPECT_EQ(aroundVelocity.kdTerm, 0.0);
}

TEST(GainExports, RefusedArguments)
{
    // One valid constant serves as plant and as inner loop, so each refusal comes from the single
    // argument that is changed.
    auto plant = recordOf(TF::constant(1, 50'000));
    auto loop = transferFunction();
    AutoTuneDLL_CurrentLoopGains current{};
    AutoTuneDLL_VelocityLoopGains velocity{};
    AutoTuneDLL_PositionLoopGains position{};
    EXPECT_EQ(AutoTuneDLL_CalculateCurrentLoopGains(plant.get(), 0.0, 1.0, &current, loop.get()), 2);
    EXPECT_EQ(AutoTuneDLL_CalculateCurrentLoopGains(plant.get(), 1.0, 0.0, &current, loop.get()), 2);
    EXPECT_EQ(AutoTuneDLL_CalculateCurrentLoopGains(nullptr, 1.0, 1.0, &current, loop.get()), 2);
    // The velocity call checks its inner loop up front and gives 2, unlike the position call at
    // the end.
    EXPECT_EQ(AutoTuneDLL_CalculateVelocityLoopGains(plant.get(), 1, 1, nullptr, 1.0, 1.0, &velocity, loop.get()), 2);
    EXPECT_EQ(AutoTuneDLL_CalculateVelocityLoopGains(plant.get(), 1, 1, plant.get(), 0.0, 1.0, &velocity, loop.get()),
              2);
    EXPECT_EQ(AutoTuneDLL_CalculatePositionAroundCurrentLoopGains(plant.get(), 1, 1, plant.get(), 1.0, 1.0, nullptr,
                                                                  loop.get()),
              2);
    // A damping of 1e-10 is above zero and still refused, so the check is not a plain comparison
    // with 0.
    EXPECT_EQ(AutoTuneDLL_CalculatePositionAroundVelocityLoopGains(plant.get(), plant.get(), 1, 1, 1e-10, 1.0,
                                                                   &position, loop.get()),
              2);
    // A missing inner loop is found only when it is converted.
    EXPECT_EQ(AutoTuneDLL_CalculatePositionAroundVelocityLoopGains(plant.get(), nullptr, 1, 1, 1.0, 1.0, &position,
                                                                   loop.get()),
              1);
    EXPECT_EQ(lastError(), "Invalid AutoTuneDLL_TransferFunction object.");
}

}  // namespace
