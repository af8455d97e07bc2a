/*
 * Checks the discrete-time blocks of a control loop, and the closed loops built from them, by
 * comparing their frequency responses with the same formulas worked out in complex arithmetic.
 * Polynomials are listed lowest power first, so {-1, 1} is z - 1. The block tests pin coefficients
 * and gains at chosen frequencies; the closed-loop test then multiplies the responses of the parts
 * into an open chain g and expects the built loop to equal g / (1 + g).
 */
#include "tunecore/ClosedLoops.h"
#include "tunecore/LoopBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace jov::Simulation::TF {
namespace {

constexpr std::int64_t loopTs50us = 50'000;
constexpr std::int64_t loopTs100us = 100'000;

Complex zAt(double f, std::int64_t tsNs)
{
    // The point e^(j 2 pi f Ts) on the unit circle, with 1e9 turning nanoseconds into seconds. For
    // 250 Hz at 100'000 ns the angle is 2 pi 0.025, or 9 degrees.
    return std::polar(1.0, 2 * std::numbers::pi * f * static_cast<double>(tsNs) / 1e9);
}

void expectNearLoop(Complex actual, Complex expected, double tolerance)
{
    EXPECT_NEAR(std::abs(actual - expected), 0.0, tolerance) << actual << " vs " << expected;
}

void expectCoefficients(const Polynomial& polynomial, const Sequence& expected)
{
    // A size mismatch leaves this helper at once, so the loop cannot index past the end of the
    // polynomial. The calling test still goes on.
    ASSERT_EQ(polynomial.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(polynomial[i], expected[i], 1e-15) << "coefficient " << i;
}

TEST(LoopBlocks, PIDForms)
{
    const TransferFunction proportional = PID(2, 0, 0, loopTs100us);
    EXPECT_EQ(proportional.numerator().coefficients(), (Sequence{2}));
    EXPECT_EQ(proportional.denominator().coefficients(), (Sequence{1}));

    const TransferFunction pi = PID(2, 10, 0, loopTs100us);
    // With ki Ts = 10 * 1e-4 = 0.001, the form 2 (1 + 0.001 z / (z - 1)) becomes (2.002 z - 2) /
    // (z - 1).
    expectCoefficients(pi.numerator(), {-2, 2.002});
    expectCoefficients(pi.denominator(), {-1, 1});

    // Every form is kp (1 + ki Ts z / (z - 1) + td (z - 1) / (Ts z)).
    const double kp = 1.5, ki = 300, td = 2e-4, ts = 100e-6;
    for (auto [i, d] : {std::pair{ki, 0.0}, std::pair{0.0, td}, std::pair{ki, td}}) {
        const TransferFunction pid = PID(kp, i, d, loopTs100us);
        // Zero is left out because z would be 1 there and the integral term would divide by zero.
        for (double f : {5.0, 400.0, 2000.0}) {
            const Complex z = zAt(f, loopTs100us);
            expectNearLoop(pid.evaluate(f), kp * (1.0 + i * ts * z / (z - 1.0) + d * (z - 1.0) / (ts * z)), 1e-9);
        }
    }
}

TEST(LoopBlocks, FirstOrderLowPassIsPreWarpedAtItsCorner)
{
    const TransferFunction lowPass = firstOrderLowPass(100.0, loopTs50us);
    // Each value is K / (1 + K) with K = tan(pi 100 Ts), about 0.01571. Their sum equals 1 -
    // 0.96907, the denominator at z = 1, which gives a DC gain of 1.
    expectCoefficients(lowPass.numerator(), {0.015466291403103363, 0.015466291403103363});
    expectCoefficients(lowPass.denominator(), {-0.9690674171937933, 1});
    EXPECT_NEAR(std::abs(lowPass.evaluate(100.0)), 1.0 / std::sqrt(2.0), 1e-12);
    expectNearLoop(lowPass.evaluate(0.0), 1.0, 1e-14);
    // 10 kHz is half the 20 kHz sample rate, so z = -1 and the factor z + 1 of the numerator
    // vanishes.
    EXPECT_NEAR(std::abs(lowPass.evaluate(10000.0)), 0.0, 1e-12);
}

TEST(LoopBlocks, SecondOrderLowPassPeaksAtItsQuality)
{
    const TransferFunction lowPass = secondOrderLowPass(1000.0, 1.0, loopTs50us);
    expectCoefficients(lowPass.numerator(), {0.021196675392203185, 0.04239335078440637, 0.021196675392203185});
    expectCoefficients(lowPass.denominator(), {0.7323389172728036, -1.6475522157039908, 1});
    for (double q : {0.5, 1.0, 2.0}) {
        const TransferFunction filter = secondOrderLowPass(1000.0, q, loopTs50us);
        // The gain at the corner equals q exactly only because the corner is pre-warped; a plain
        // bilinear mapping would shift it.
        EXPECT_NEAR(std::abs(filter.evaluate(1000.0)), q, 1e-12);
        expectNearLoop(filter.evaluate(0.0), 1.0, 1e-14);
    }
}

TEST(LoopBlocks, IntegratorSeriesAndFeedback)
{
    const Complex z = zAt(250.0, loopTs100us);
    // The trapezoidal rule, Ts / 2 (z + 1) / (z - 1).
    expectNearLoop(integrator(loopTs100us).evaluate(250.0), 100e-6 * (z + 1.0) / (2.0 * (z - 1.0)), 1e-15);

    const TransferFunction a = firstOrderLowPass(300, loopTs100us);
    const TransferFunction b = secondOrderLowPass(900, 0.8, loopTs100us);
    // The constant has another sample time than a and b. Its response is 3 at any rate, and the
    // chain is expected to report the 100 us of the other two.
    const TransferFunction d = constant(3, loopTs50us);
    const TransferFunction chain = series(a, b, d);
    EXPECT_EQ(chain.sampleTimeNs(), loopTs100us);
    expectNearLoop(chain.evaluate(250.0), a.evaluate(250.0) * b.evaluate(250.0) * 3.0, 1e-12);

    const Complex g = chain.evaluate(250.0);
    expectNearLoop(feedback(chain).evaluate(250.0), g / (1.0 + g), 1e-12);
    const TransferFunction half = feedback(constant(1, loopTs100us));
    // An open loop of 1 closes to 1 / (1 + 1), and the result is scaled so that the denominator
    // leads with 1.
    EXPECT_EQ(half.numerator().coefficients(), (Sequence{0.5}));
}

TEST(LoopBlocks, PositionFromVelocityIntegratesAndScales)
{
    const TransferFunction velocity = firstOrderLowPass(200, loopTs100us);
    const TransferFunction position = positionFromVelocity(velocity, 2.0);
    const Complex expected = velocity.evaluate(50.0) * integrator(loopTs100us).evaluate(50.0) / 2.0;
    expectNearLoop(position.evaluate(50.0), expected, 1e-12);
}

TEST(ClosedLoops, BuildersComposeTheirBlocks)
{
    const TransferFunction plant = secondOrderLowPass(1000, 1, loopTs50us);
    const TransferFunction current = closedCurrentLoop(plant, 2.0, 0.5, 3000.0);
    EXPECT_EQ(current.sampleTimeNs(), loopTs50us);
    // The 2.0 scales the plant, while 0.5 and 3000 are the kp and ki of a controller without a
    // derivative part.
    const Complex open = PID(0.5, 3000.0, 0, loopTs50us).evaluate(80.0) * 2.0 * plant.evaluate(80.0);
    expectNearLoop(current.evaluate(80.0), open / (1.0 + open), 1e-9);
    // The integral action makes the DC gain 1.
    expectNearLoop(current.evaluate(0.0), 1.0, 1e-9);

    const TransferFunction velocityPlant = firstOrderLowPass(50, loopTs100us);
    const TransferFunction velocity = closedLoopAroundInner(velocityPlant, current, 0.8, 100.0, 1e-4);
    EXPECT_EQ(velocity.sampleTimeNs(), loopTs50us);
    // The controller and plant run at 100 us and the inner loop at 50 us. Each factor is evaluated
    // at its own sample time, and the combined loop must match their product although it reports
    // 50 us; z at 100 us is the square of z at 50 us.
    const Complex outer =
        PID(0.8, 100.0, 1e-4, loopTs100us).evaluate(30.0) * velocityPlant.evaluate(30.0) * current.evaluate(30.0);
    expectNearLoop(velocity.evaluate(30.0), outer / (1.0 + outer), 1e-9);

    const TransferFunction positionPlant = positionFromVelocity(firstOrderLowPass(100, loopTs100us), 1.0);
    const TransferFunction position = closedPositionAroundVelocity(positionPlant, 40.0, 0.0, 0.0);
    EXPECT_EQ(position.sampleTimeNs(), loopTs100us);
    // The plant integrates, so the loop follows a constant command exactly.
    expectNearLoop(position.evaluate(0.0), 1.0, 1e-9);
    const Complex chain = 40.0 * positionPlant.evaluate(20.0);
    expectNearLoop(position.evaluate(20.0), chain / (1.0 + chain), 1e-9);
}

}  // namespace
}  // namespace jov::Simulation::TF
