#pragma once

// How the simulated motor is wired, as the commutation tests check a run's findings against it.

#include "drivesim/motion/MotorParameters.h"
#include "procedures/commutation/CommutationSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace jov::motion::host::AutoComm {

// Signed difference a - b of two electrical angles, in -180..180.
inline double AngleDifference(double a, double b)
{
    return std::remainder(a - b, 360.0);
}

// The Hall state at a rotor electrical angle as the simulated motor wires it:
// A high for the half turn from the Hall angle, B 120 and C 240 degrees
// later, carried in bits 0 to 2 in the configured order.
inline int HallStateAt(double rotor, double hallAngle, int order)
{
    auto high = [&](double from) { return std::fmod(std::fmod(rotor - hallAngle - from, 360) + 720, 360) < 180; };
    const bool sensors[3] = {high(0), high(120), high(240)};
    static constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    int state = 0;
    for (int bit = 0; bit < 3; ++bit)
        state |= sensors[kOrders[order][bit]] ? 1 << bit : 0;
    return state;
}

// The rotor electrical angle at the middle of each Hall state.
inline std::map<int, double> HallCentres(double hallAngle, int order)
{
    std::map<int, double> centres;
    for (int degree = 0; degree < 360; ++degree) {
        const int state = HallStateAt(degree + 0.5, hallAngle, order);
        if (HallStateAt(degree - 0.5, hallAngle, order) != state)
            centres[state] = degree + 30;
    }
    return centres;
}

// Checks a run's result against the motor's wiring. The measured angles start
// where the rotor stood, so every angle is compared relative to the index,
// which lies at the configured offset of the d axis (count 0).
inline void ExpectWiringFound(const CommutationSettings& result, const drivesim::DriveHardware& wiring,
                              double hallTolerance = 12)
{
    EXPECT_TRUE(result.directionFlag1) << "counts rise with the field";
    EXPECT_EQ(result.counts.denominatorMean, 16384);
    EXPECT_EQ(result.polePairs.value, 4);
    EXPECT_TRUE(result.encoderCommutation);
    ASSERT_TRUE(result.indexInUse);
    EXPECT_NEAR(AngleDifference(result.indexRegistrationAngles[0].value, result.indexRegistrationAngles[1].value), 0, 2)
        << "the index registers alike in both directions";
    ASSERT_TRUE(result.hallsPresent);
    EXPECT_TRUE(result.hallMethod1);
    const double index = result.indexRegistrationAngles[0].value;
    const std::map<int, double> centres = HallCentres(wiring.hallAngle, wiring.hallOrder);
    ASSERT_EQ(result.hallAngles.size(), centres.size());
    for (const auto& [state, centre] : centres) {
        // The analysis reports each centre a quarter turn on (its + 90). The
        // rotor rocks about the moving field, so a state's edges chatter and
        // pull its centre by up to about 10 degrees.
        const double found = result.hallAngles.at(state).value - 90 - index;
        EXPECT_NEAR(AngleDifference(found, centre - wiring.electricalOffset), 0, hallTolerance)
            << "Hall state " << state;
    }
}

}  // namespace jov::motion::host::AutoComm
