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

// The Hall state at a rotor (d axis) electrical angle as the simulated motor
// wires it: A high for the half turn from the Hall angle, which counts the
// torque axis a quarter turn on, B 120 and C 240 degrees later, each sensor
// on the bit its order's name spells (BCA: A on bit 1, B on 2, C on 0).
inline int HallStateAt(double rotor, double hallAngle, int order)
{
    auto high = [&](double from) { return std::fmod(std::fmod(rotor + 90 - hallAngle - from, 360) + 720, 360) < 180; };
    const bool sensors[3] = {high(0), high(120), high(240)};
    static constexpr int kOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    int state = 0;
    for (int sensor = 0; sensor < 3; ++sensor)
        state |= sensors[sensor] ? 1 << kOrders[order][sensor] : 0;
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
// which lies at the configured offset of the d axis (count 0). The run starts
// with the field at 0, so the Hall alignment is the wiring's own: its order,
// and its Hall angle as the offset (the wiring's angle must lie within 60
// degrees of 0, the range an order is named in).
inline void ExpectWiringFound(const CommutationSettings& result, const drivesim::DriveHardware& wiring,
                              double hallTolerance = 12)
{
    EXPECT_TRUE(result.directionFlag1) << "counts rise with the field";
    EXPECT_EQ(result.counts.denominatorMean, 16384);
    EXPECT_NEAR(result.counts.numeratorMean, 65536, 1) << "an ideal encoder's counts a revolution";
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
    EXPECT_EQ(result.hallAlignment.sector, wiring.hallOrder) << "the order the Hall wires are connected in";
    EXPECT_NEAR(AngleDifference(result.hallAlignment.offset, wiring.hallAngle), 0, hallTolerance);
}

}  // namespace jov::motion::host::AutoComm
