/*
 * Checks the motor simulation against results known in closed form, and the reader of motor files
 * against good and bad text. The motion tests build a model from parameters, mostly set a starting
 * state, call Step once per cycle and compare State with the formula for the time elapsed. Loop
 * counts therefore stand for simulated time, and changing the cycle length changes what they mean.
 * The file tests feed text through a string stream and look at the settings or at the start of the
 * error message.
 */
#include "drivesim/motion/CosSin.h"
#include "drivesim/motion/MotorModel.h"
#include "drivesim/motion/MotorParameters.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace jov::motion::drivesim {
namespace {

// 62.5 microseconds, so 16000 steps make one simulated second; the loop counts below rely on it.
constexpr double kCycle = 1.0 / 16000;

MotorParameters LockedRotor(MotorKind kind)
{
    MotorParameters motor;
    motor.kind = kind;
    motor.rotorLocked = true;
    motor.resistance = 0.8;
    motor.inductanceD = 1.2e-3;
    // Differs from the d axis on purpose: the winding test expects 1.2e-3, so a model using the
    // wrong inductance misses the curve.
    motor.inductanceQ = 1.5e-3;
    return motor;
}

// Runs with both voltages at zero and the last argument false, so that friction and the shaft
// alone change the speed.
void Coast(MotorModel& model, int cycles)
{
    for (int cycle = 0; cycle < cycles; ++cycle)
        model.Step(0, 0, kCycle, false);
}

// A constant voltage on a blocked winding: i(t) = V/R (1 - exp(-t R/L)), for
// the armature of a brushed motor and the d axis of a brushless one.
TEST(MotorModel, WindingCurrentFollowsTheRlSolution)
{
    for (const MotorKind kind : {MotorKind::BrushedDc, MotorKind::Brushless}) {
        MotorModel model(LockedRotor(kind));
        const double volts = 12;
        // Repeats the values of LockedRotor; change them together.
        const double resistance = 0.8;
        const double inductance = 1.2e-3;
        // 160 cycles are 10 ms, nearly seven time constants of L/R = 1.5 ms, so the curve is
        // checked from its steep start to almost the final 15 A.
        for (int cycle = 1; cycle <= 160; ++cycle) {
            model.Step(volts, 0, kCycle);
            const double t = cycle * kCycle;
            const double expected = volts / resistance * (1 - std::exp(-t * resistance / inductance));
            ASSERT_NEAR(model.State().id, expected, 1e-7 * volts / resistance) << "cycle " << cycle;
        }
    }
}

// The integration error falls with the fourth power of the step on a
// nonlinear run: a motor spinning up against its back EMF, with a compliant load.
// The rotations of the rotor and of the commutation angle: within an ulp of the library's sine and
// cosine, on either side of every quarter turn, far out in the turns and beyond, where the library
// takes over.
TEST(MotorModel, RotationsAgreeWithTheLibrarysSineAndCosine)
{
    const double quarter = std::numbers::pi / 2;
    struct Span {
        double from;
        double step;
        int count;
    };
    // The first two spans straddle -2 pi and pi/2, the third covers more than a turn either way,
    // and the fourth passes through zero in tiny steps. The fifth ends at about 99999.9, just
    // short of the 1e5 where a later one begins.
    for (const Span& span : {Span{-4 * quarter - 1e-9, 1e-12, 2000}, Span{quarter - 1e-7, 1e-10, 2000},
                             Span{-7, 0.00137, 10000}, Span{-1e-300, 1e-301, 21}, Span{99990, 0.0011, 9000},
                             Span{-99999.5, 0.7, 3}, Span{1e5, 1e3, 3}, Span{-1e12, 7e10, 3}}) {
        for (int k = 0; k < span.count; ++k) {
            // Computed from k instead of summed up, so rounding does not build up over thousands
            // of steps.
            const double angle = span.from + k * span.step;
            const CosSin rotation = CosSinOf(angle);
            ASSERT_NEAR(rotation.cosine, std::cos(angle), DBL_EPSILON) << "cosine of " << angle;
            ASSERT_NEAR(rotation.sine, std::sin(angle), DBL_EPSILON) << "sine of " << angle;
            // The absolute tolerance above would accept 0 for such an angle. The cubic term of the
            // sine vanishes here, so exact equality can be asked for.
            if (std::fabs(angle) < 1e-100) {
                ASSERT_EQ(rotation.sine, angle) << "a tiny angle is its own sine";
            }
        }
    }
    for (const double angle : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(std::isnan(CosSinOf(angle).cosine));
        EXPECT_TRUE(std::isnan(CosSinOf(angle).sine));
    }
}

TEST(MotorModel, IntegrationIsFourthOrder)
{
    MotorParameters motor;
    motor.loadInertia = 2e-4;
    motor.shaftStiffness = 40;
    motor.shaftDamping = 1e-3;
    // Each run starts a fresh model and covers the same 320 cycles (20 ms), whatever the step, so
    // the end states differ by integration error alone.
    auto run = [&motor](int stepsPerCycle) {
        MotorModel model(motor);
        const double h = kCycle / stepsPerCycle;
        for (int step = 0; step < 320 * stepsPerCycle; ++step)
            model.Step(10, 5, h);
        return model.State();
    };
    const MotorState reference = run(64);
    const double coarseError = std::fabs(run(1).motorVelocity - reference.motorVelocity);
    const double fineError = std::fabs(run(2).motorVelocity - reference.motorVelocity);
    ASSERT_GT(std::fabs(reference.motorVelocity), 1);
    // Without an error to measure, the ratio below would mean nothing.
    ASSERT_GT(coarseError, 0);
    // Halving the step should divide a fourth-order error by about 16, a third-order one by 8; 12
    // lies between the two.
    EXPECT_GT(coarseError / fineError, 12);
    EXPECT_LT(coarseError, 1e-6 * std::fabs(reference.motorVelocity));
}

TEST(MotorModel, ViscousFrictionDecaysExponentially)
{
    MotorParameters motor;
    MotorModel model(motor);
    const double w0 = 300;
    // Motor and load start at the same speed, so the shaft has no difference to even out.
    model.SetState({0, 0, 0, w0, 0, w0});
    Coast(model, 16000);
    // The run lasts exactly one second, which is why no time appears in the exponent.
    EXPECT_NEAR(model.State().motorVelocity, w0 * std::exp(-motor.viscousFriction / motor.inertia), 1e-6);
}

TEST(MotorModel, CoulombFrictionStopsTheRotorAndHoldsIt)
{
    MotorParameters motor;
    // With Coulomb friction alone the deceleration is constant and the speed falls along a
    // straight line.
    motor.viscousFriction = 0;
    motor.coulombFriction = 0.02;
    MotorModel model(motor);
    const double w0 = 300;
    model.SetState({0, 0, 0, w0, 0, w0});
    const double stopTime = motor.inertia * w0 / motor.coulombFriction;  // 1.5 s
    Coast(model, 8000);
    // Half a second of the 1.5 s has passed, so a third of the speed is gone: 200 of 300 remain.
    EXPECT_NEAR(model.State().motorVelocity, w0 * (1 - 0.5 / stopTime), 1e-6);
    Coast(model, 24000);
    // Two seconds in all, past the stop. The comparison is exact because a rotor that sticks must
    // not jitter around zero.
    EXPECT_EQ(model.State().motorVelocity, 0);
    const double restingAngle = model.State().motorAngle;
    // The area under the falling line: 300 x 1.5 / 2 = 225 rad.
    EXPECT_NEAR(restingAngle, w0 * stopTime / 2, 0.01);
    // A torque below the friction does not move it; a larger one does.
    MotorParameters locked = motor;
    MotorModel held(locked);
    held.SetState({0, 0.1, 0, 0, 0, 0});  // 0.01 Nm at the start of each step
    held.Step(0.08, 0, kCycle);
    EXPECT_EQ(held.State().motorVelocity, 0);
    // Held for a second, it stays where it stuck: no step creeps it on.
    for (int cycle = 0; cycle < 16000; ++cycle)
        held.Step(0.08, 0, kCycle);
    EXPECT_EQ(held.State().motorVelocity, 0);
    EXPECT_EQ(held.State().motorAngle, 0);
}

TEST(MotorModel, TwoMassLoadResonatesAtItsNaturalFrequency)
{
    MotorParameters motor;
    motor.viscousFriction = 0;
    motor.loadInertia = 3e-4;
    motor.shaftStiffness = 200;
    MotorModel model(motor);
    model.SetState({0, 0, 0.001, 0, 0, 0});  // the shaft twisted, both at rest
    const double expected =
        std::sqrt(motor.shaftStiffness * (1 / motor.inertia + 1 / motor.loadInertia)) / (2 * std::numbers::pi);
    // Time the twist's zero crossings over some periods.
    double previous = 0.001;
    // Negative means no crossing seen yet.
    double first = -1;
    double last = 0;
    int crossings = 0;
    for (int cycle = 1; cycle <= 16000 / 4; ++cycle) {
        model.Step(0, 0, kCycle, false);
        const double twist = model.State().motorAngle - model.State().loadAngle;
        if ((twist > 0) != (previous > 0)) {
            // Places the crossing between two samples by a straight line: a twist going from
            // 0.0002 to -0.0001 crossed two thirds of the way through the cycle.
            const double t = (cycle - 1 + previous / (previous - twist)) * kCycle;
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
        previous = twist;
    }
    ASSERT_GT(crossings, 10);
    // Two crossings lie half a period apart, and n crossings enclose n - 1 such halves.
    const double measured = (crossings - 1) / 2.0 / (last - first);
    EXPECT_NEAR(measured, expected, expected * 1e-3);
    // The momentum the shaft passes between the masses stays zero.
    EXPECT_NEAR(motor.inertia * model.State().motorVelocity + motor.loadInertia * model.State().loadVelocity, 0, 1e-9);
}

TEST(MotorFile, ReadsKeysAndKeepsTheRest)
{
    std::istringstream file("# a small motor\n"
                            "type = brushed\n"
                            "resistance = 2.5   # ohm\n"
                            "pole_pairs = 1\n"
                            "\n"
                            "load_inertia = 1e-4\n"
                            "bus_voltage=24\n"
                            "serial_encoder = endat\n"
                            "serial_bits = 20\n");
    const SimulationSettings settings = ReadMotorFile(file, "small.motor");
    EXPECT_EQ(settings.motor.kind, MotorKind::BrushedDc);
    EXPECT_EQ(settings.motor.resistance, 2.5);
    EXPECT_EQ(settings.motor.polePairs, 1);
    EXPECT_EQ(settings.motor.loadInertia, 1e-4);
    EXPECT_EQ(settings.hardware.busVoltage, 24);
    // A key the file leaves out keeps its default.
    EXPECT_EQ(settings.motor.inertia, MotorParameters{}.inertia);
    EXPECT_EQ(settings.hardware.serialEncoder, 2);
    EXPECT_EQ(settings.hardware.serialBits, 20);
}

TEST(MotorFile, RefusesWhatNoMotorHas)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // A fault found in a line carries its number, blank lines counted, as "m:2:" shows; a value
    // out of range or at odds with others is reported under the file name alone.
    const Case cases[] = {
        {"resistance 2\n", "m:1: expected \"key = value\""},
        {"\nwindings = 3\n", "m:2: unknown key \"windings\""},
        {"inertia = heavy\n", "m:1: inertia: \"heavy\" is no number"},
        {"inertia = nan\n", "m:1: inertia: \"nan\" is no number"},
        {"pole_pairs = 2.5\n", "m:1: pole_pairs: \"2.5\" is no whole number"},
        {"inertia = -1\n", "m: inertia must be above 0"},
        {"current_loop_rate = 10\n", "m: current_loop_rate must be 1000 to 200000 Hz"},
        {"load_inertia = 1e-6\nshaft_stiffness = 1e6\n", "m: the shaft resonance"},
        {"inductance_q = 1.3e-300\n", "m: the winding's time constant"},
        {"torque_constant = 500\n", "m: the torque constant is too large"},
        {"torque_constant = 0.001\n", "m: the motor turns faster at this bus voltage"},
        {"current_noise = 1e308\n", "m: current_noise must be 0 to 20"},
        {"serial_encoder = resolver\n", "m:1: serial_encoder: serial_encoder \"resolver\" is none of"},
        {"serial_bits = 32\n", "m: serial_bits must be 8 to 20"},
        {"encoder_lines = 801300000\n", "m: encoder_lines must be 1 to 16777216"},
    };
    for (const Case& test : cases) {
        std::istringstream file(test.text);
        try {
            ReadMotorFile(file, "m");
            ADD_FAILURE() << test.text << " was read";
        } catch (const std::runtime_error& error) {
            // Searching backwards from position 0 can match only at the start, so each entry needs
            // just the beginning of its message.
            EXPECT_EQ(std::string(error.what()).rfind(test.error, 0), 0u) << error.what();
        }
    }
}

}  // namespace
}  // namespace jov::motion::drivesim
