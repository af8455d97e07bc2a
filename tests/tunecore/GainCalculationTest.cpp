#include "tunecore/ClosedLoops.h"
#include "tunecore/GainCalculation.h"
#include "tunecore/Identification.h"
#include "tunecore/LoopBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace jov::Simulation::SystemID {
namespace {

TEST(GainCalculation, OvershootFromDamping)
{
    EXPECT_NEAR(overshoot(0.5), 0.1630335348, 1e-10);
    EXPECT_EQ(overshoot(1.0), 0.0);
    EXPECT_EQ(overshoot(3.0), 0.0);
    EXPECT_NEAR(overshoot(0.0), 1.0, 1e-15);
}

TEST(GainCalculation, PeakAndFirstResonance)
{
    // A resonant low-pass peaks near its natural frequency.
    const TF::TransferFunction resonant = TF::secondOrderLowPass(200.0, 5.0, 50'000);
    EXPECT_NEAR(peakMagnitude(resonant), 5.0, 0.05);
    EXPECT_NEAR(firstResonanceTimeConstant(resonant), 1.0 / (2 * std::numbers::pi * 200.0), 1e-5);
    // A magnitude that never falls below 500 Hz gives 500 Hz.
    EXPECT_NEAR(firstResonanceTimeConstant(TF::constant(1, 50'000)), 1.0 / (2 * std::numbers::pi * 500.0), 1e-15);
    EXPECT_DOUBLE_EQ(peakMagnitude(TF::constant(3, 50'000)), 3.0);
}

TEST(GainCalculation, Bisection)
{
    const auto square = [](double x) { return x * x; };
    EXPECT_NEAR(bisection(0, 4, 2, square, 1e-9, 1000), std::sqrt(2.0), 1e-9);
    // An end already beyond the target is returned at once.
    EXPECT_EQ(bisection(2, 4, 2, square, 1e-9, 1000), 2.0);
    EXPECT_EQ(bisection(0, 1, 2, square, 1e-9, 1000), 1.0);
    // Out of rounds: the last midpoint; no rounds at all: 0.
    EXPECT_EQ(bisection(0, 4, 2, square, 1e-9, 1), 2.0);
    EXPECT_EQ(bisection(0, 4, 2, square, 1e-9, 0), 0.0);
}

TEST(GainCalculation, EstimateKpFindsHalfTheTargetBandwidth)
{
    const TF::TransferFunction plant = positionModel(50.0, 20.0, 100'000);
    const LoopOfGain loop = [&](double kp) { return TF::closedPositionAroundVelocity(plant, kp, 0, 0); };
    const double kp = EstimateKp(loop, 40.0, 5e-6, 10000.0);
    EXPECT_NEAR(loop(kp).bandwidth(), 20.0, 10.0);
}

TEST(GainCalculation, EstimateKpGivesUpWhenTheGainDoesNotMatter)
{
    // A loop whose bandwidth never changes with the gain cannot be tuned by it.
    const LoopOfGain fixed = [](double) { return TF::firstOrderLowPass(100.0, 100'000); };
    try {
        EstimateKp(fixed, 50.0, 1e-8, 128.0);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No proportional gain between 1e-08 and 128 raises the loop's bandwidth.");
    }
}

}  // namespace
}  // namespace jov::Simulation::SystemID
