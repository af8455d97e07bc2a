/*
 * Exercises discrete transfer functions as ratios of polynomials in z: their normal form,
 * evaluation at a frequency, bandwidth, step response and the change to twice the sample rate.
 * Coefficients are listed from the lowest power up, and sample times are whole nanoseconds.
 * Expected values come from closed formulas or short hand calculations.
 */
#include "tunecore/LoopBlocks.h"
#include "tunecore/TransferFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace jov::Simulation::TF {
namespace {

constexpr std::int64_t ts50us = 50'000;
constexpr std::int64_t ts100us = 100'000;

// Comparing the distance in the complex plane covers real and imaginary parts with one tolerance.
void expectNear(Complex actual, Complex expected, double tolerance)
{
    EXPECT_NEAR(std::abs(actual - expected), 0.0, tolerance) << actual << " vs " << expected;
}

TEST(TransferFunction, NormalFormCancelsCommonZAndMakesTheDenominatorMonic)
{
    // 2z^2 / (4z + 2z^2) loses one common z and is divided by the leading 2, which leaves z / (2 +
    // z).
    const TransferFunction tf(Sequence{0, 0, 2}, Sequence{0, 4, 2}, ts50us);
    EXPECT_EQ(tf.numerator().coefficients(), (Sequence{0, 1}));
    EXPECT_EQ(tf.denominator().coefficients(), (Sequence{2, 1}));
    EXPECT_EQ(tf.numerator().variable(), 'z');

    // A zero numerator reduces to 0 / 1, whatever the denominator was.
    const TransferFunction zero(Sequence{0, 0}, Sequence{3, 5}, ts50us);
    EXPECT_EQ(zero.numerator().coefficients(), (Sequence{0}));
    EXPECT_EQ(zero.denominator().coefficients(), (Sequence{1}));
}

TEST(TransferFunction, EvaluatesOnTheUnitCircle)
{
    // (z + 0.5) / (z - 0.25) at z = e^(j 2 pi f Ts)
    const TransferFunction tf(Sequence{0.5, 1}, Sequence{-0.25, 1}, ts50us);
    for (double f : {0.0, 123.0, 2500.0, 9999.0}) {
        const Complex z = std::polar(1.0, 2 * std::numbers::pi * f * 50e-6);
        expectNear(tf.evaluate(f), (z + 0.5) / (z - 0.25), 1e-12);
    }
    EXPECT_DOUBLE_EQ(tf.nyquistFrequency(), 10000.0);
    EXPECT_EQ(tf.evaluate(Sequence{1.0, 2.0}).size(), 2u);
}

TEST(TransferFunction, ShorterNumeratorKeepsItsDelay)
{
    // 1 / (z - 0.5): a numerator shorter than the denominator is still num(z) / den(z).
    const TransferFunction tf(Sequence{1}, Sequence{-0.5, 1}, ts50us);
    const Complex z = std::polar(1.0, 2 * std::numbers::pi * 700.0 * 50e-6);
    expectNear(tf.evaluate(700.0), 1.0 / (z - 0.5), 1e-12);
    const Sequence step = tf.stepResponse(5 * 50e-6, 1.0);
    ASSERT_EQ(step.size(), 5u);
    // The input steps at sample 1 and the transfer function delays by one more, so the output
    // first moves at sample 2. From there y[k] = 0.5 y[k-1] + 1 gives 1, 1.5 and 1.75.
    EXPECT_EQ(step, (Sequence{0, 0, 1, 1.5, 1.75}));
}

TEST(TransferFunction, BandwidthFollowsTheGridRule)
{
    EXPECT_DOUBLE_EQ(constant(1, ts50us).bandwidth(), 10000.0);

    // The first grid point more than 3 dB below the gain at 1 Hz lies just
    // below the corner, where the low-pass is 3.01 dB down.
    const TransferFunction lowPass = firstOrderLowPass(100.0, ts50us);
    const double bandwidth = lowPass.bandwidth();
    EXPECT_NEAR(bandwidth, 99.8619264868, 1e-8);
    const double reference = magnitude(lowPass.evaluate(1.0), MagnitudeUnit::Decibel);
    EXPECT_GT(reference - magnitude(lowPass.evaluate(bandwidth), MagnitudeUnit::Decibel), 3.0);
    // Dividing by the grid's constant ratio steps back one point. That point must still be within
    // 3 dB, which proves the bandwidth is the first one past the limit.
    const double previous = bandwidth / std::pow(10.0, 4.0 / 9999.0);
    EXPECT_LE(reference - magnitude(lowPass.evaluate(previous), MagnitudeUnit::Decibel), 3.0);
}

TEST(TransferFunction, StepResponseLength)
{
    const Sequence step = constant(2, ts100us).stepResponse(1.0, 1.0);
    ASSERT_EQ(step.size(), 10000u);
    EXPECT_EQ(step[0], 0.0);
    EXPECT_EQ(step[1], 2.0);
    EXPECT_EQ(step.back(), 2.0);

    const TransferFunction one = constant(1, ts100us);
    // Exactly two periods yield nothing. Above two, the length is rounded to the nearest whole
    // number of periods: 2.4 gives 2 samples and 2.6 gives 3.
    EXPECT_TRUE(one.stepResponse(2 * 100e-6, 1.0).empty());
    EXPECT_EQ(one.stepResponse(2.4 * 100e-6, 1.0).size(), 2u);
    EXPECT_EQ(one.stepResponse(2.6 * 100e-6, 1.0).size(), 3u);
}

TEST(TransferFunction, StepResponseOfTheTrapezoidalIntegratorIsARamp)
{
    const Sequence ramp = integrator(ts100us).stepResponse(1e-3, 3.0);
    ASSERT_EQ(ramp.size(), 10u);
    EXPECT_EQ(ramp[0], 0.0);
    // The trapezoid rule averages the input before and after each interval. The step from 0 to 3
    // makes the first interval count half, so sample 1 is 1.5e-4, sample 2 is 4.5e-4, and the
    // slope is constant from there.
    for (std::size_t k = 1; k < ramp.size(); ++k)
        EXPECT_NEAR(ramp[k], 3.0 * 100e-6 * (static_cast<double>(k) - 0.5), 1e-15);
}

TEST(TransferFunction, StepResponseRefusesAnEndlessRecord)
{
    EXPECT_THROW(constant(1, 0).stepResponse(1.0, 1.0), std::invalid_argument);
    // A sample time of 1 ns would ask for a billion samples, so it is refused just like a sample
    // time of zero.
    EXPECT_THROW(constant(1, 1).stepResponse(1.0, 1.0), std::invalid_argument);
}

TEST(TransferFunction, DoubleRateKeepsTheResponse)
{
    const TransferFunction original = secondOrderLowPass(800.0, 0.7, ts100us);
    for (RateShift shift : {RateShift::Without, RateShift::With}) {
        TransferFunction doubled = original;
        // Each power of z becomes its square, because two of the new periods make one old one. The
        // frequency response therefore stays the same, and the extra shift multiplies numerator
        // and denominator alike.
        doubled.doubleRate(shift);
        EXPECT_EQ(doubled.sampleTimeNs(), ts50us);
        for (double f : {10.0, 800.0, 3000.0})
            expectNear(doubled.evaluate(f), original.evaluate(f), 1e-12);
    }
    TransferFunction shifted(Sequence{1, 2}, Sequence{3, 1}, 100'001);
    shifted.doubleRate(RateShift::With);
    // 1 + 2z becomes 1 + 2z^2 and the shift adds one more z. That common factor stays here,
    // although the constructor would have cancelled it.
    EXPECT_EQ(shifted.numerator().coefficients(), (Sequence{0, 1, 0, 2}));
    EXPECT_EQ(shifted.denominator().coefficients(), (Sequence{0, 3, 0, 1}));
    // Halving is an integer division, so the odd nanosecond of 100'001 is dropped.
    EXPECT_EQ(shifted.sampleTimeNs(), 50'000);
}

}  // namespace
}  // namespace jov::Simulation::TF
