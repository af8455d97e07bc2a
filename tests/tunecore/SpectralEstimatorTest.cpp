/*
 * Checks the Welch estimates against a slow reference that spells out the window, the mean removal
 * and a plain DFT, and checks how a sample time is derived from time stamps. Noise from fixed
 * seeds feeds both estimators, so the two sides see identical data on each run. Further tests
 * cover signals of very different size, a constant signal, a sine on a bin, coherence and refused
 * input lengths. Errors are measured against the largest value of a spectrum, since rounding in a
 * small bin follows the large ones.
 */
#include "tunecore/SpectralEstimator.h"
#include "tunecore/SteppedSine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace jov::Simulation {
namespace {

constexpr std::int64_t spectralTs100us = 100'000;
constexpr std::size_t segment = 256;

// The frequency is given in cycles per 256-sample segment, so a whole number k puts the sine
// exactly on bin k.
Sequence sine(std::size_t n, double cyclesPerSegment, double amplitude = 1.0, double phaseShift = 0.0)
{
    Sequence values(n);
    for (std::size_t i = 0; i < n; ++i)
        values[i] = amplitude *
                    std::sin(2 * std::numbers::pi * cyclesPerSegment * static_cast<double>(i) / segment + phaseShift);
    return values;
}

// A fixed seed makes the sequence repeatable, and different seeds give signals that are
// practically unrelated.
Sequence noise(std::size_t n, unsigned seed)
{
    std::mt19937 generator(seed);
    std::normal_distribution<double> normal;
    Sequence values(n);
    for (double& value : values)
        value = normal(generator);
    return values;
}

// Welch's estimate written out with a plain DFT over the given segment starts.
ComplexSequence referenceCsd(const Sequence& x, const Sequence& y, const std::vector<std::size_t>& starts)
{
    const double pi = std::numbers::pi;
    Sequence window(segment);
    double power = 0;
    for (std::size_t i = 0; i < segment; ++i) {
        // Dividing by 255 rather than 256 makes the window symmetric, with zero weight at both
        // ends of the segment.
        window[i] = std::pow(std::sin(pi * static_cast<double>(i) / (segment - 1)), 2);
        power += window[i] * window[i];
    }
    ComplexSequence result(segment / 2 + 1);
    for (std::size_t start : starts) {
        // The mean is taken per segment, not over the whole record, so a slow drift is partly
        // removed as well.
        double mx = 0, my = 0;
        for (std::size_t i = 0; i < segment; ++i) {
            mx += x[start + i] / segment;
            my += y[start + i] / segment;
        }
        for (std::size_t k = 0; k < result.size(); ++k) {
            Complex X, Y;
            for (std::size_t i = 0; i < segment; ++i) {
                const Complex e = std::polar(1.0, -2 * pi * static_cast<double>(k * i) / segment);
                X += (x[start + i] - mx) * window[i] * e;
                Y += (y[start + i] - my) * window[i] * e;
            }
            // Conjugating X makes the phase that of y relative to x: a y that lags x gives a
            // negative phase.
            result[k] += std::conj(X) * Y;
        }
    }
    const double scale = 100e-6 / (static_cast<double>(starts.size()) * power);
    // The spectrum is one-sided, so bins 1 to 127 are doubled to include their negative
    // frequencies. Bin 0 and bin 128, at half the sample rate, have no such partner and are
    // counted once.
    for (std::size_t k = 0; k < result.size(); ++k)
        result[k] *= (k == 0 || k + 1 == result.size()) ? scale : 2 * scale;
    return result;
}

TEST(SpectralEstimator, MatchesWelchsStepsForEachSegmentCount)
{
    // 257 to 384 samples give one segment, 385 to 512 two; at 512 the last full
    // segment is left out.
    const std::pair<std::size_t, std::vector<std::size_t>> cases[] = {
        {257, {0}}, {384, {0}}, {385, {0, 128}}, {512, {0, 128}}, {700, {0, 128, 256, 384}}};
    for (const auto& [length, starts] : cases) {
        const Sequence x = noise(length, 1);
        const Sequence y = noise(length, 2);
        const ComplexSequence actual = csd(x, y, spectralTs100us);
        const ComplexSequence expected = referenceCsd(x, y, starts);
        ASSERT_EQ(actual.size(), 129u);
        double largestError = 0, largestValue = 0;
        for (std::size_t k = 0; k < actual.size(); ++k) {
            largestError = std::max(largestError, std::abs(actual[k] - expected[k]));
            largestValue = std::max(largestValue, std::abs(expected[k]));
        }
        EXPECT_LT(largestError, 1e-12 * largestValue) << length << " samples";
    }
}

// Largest difference of two spectra against the largest value of the expected one.
double relativeError(const ComplexSequence& actual, const ComplexSequence& expected)
{
    double largestError = 0, largestValue = 0;
    for (std::size_t k = 0; k < expected.size(); ++k) {
        largestError = std::max(largestError, std::abs(actual[k] - expected[k]));
        largestValue = std::max(largestValue, std::abs(expected[k]));
    }
    return largestError / largestValue;
}

TEST(SpectralEstimator, SignalsOfFarApartSizesKeepTheirAccuracy)
{
    // A current in amperes against a position in counts: the smaller signal's spectra are as exact
    // as the larger one's.
    const std::vector<std::size_t> starts = {0, 128, 256, 384, 512};
    // The extremes stay within double range after squaring: 1e140 becomes about 1e280 in yy, below
    // the limit near 1e308. Going much further would overflow or underflow the reference too.
    for (const double scale : {1e-9, 1e-3, 1.0, 1e4, 1e12, 1e-140, 1e140}) {
        const Sequence x = noise(800, 3);
        Sequence y = noise(800, 4);
        for (double& value : y)
            value *= scale;
        const SpectralDensities densities = welchDensities(x, y, spectralTs100us);
        EXPECT_LT(relativeError(densities.xx, referenceCsd(x, x, starts)), 1e-12) << "y scaled by " << scale;
        EXPECT_LT(relativeError(densities.yy, referenceCsd(y, y, starts)), 1e-12) << "y scaled by " << scale;
        EXPECT_LT(relativeError(densities.xy, referenceCsd(x, y, starts)), 1e-12) << "y scaled by " << scale;
    }
}

TEST(SpectralEstimator, ASilentSignalHasNeitherSpectrumNorCrossSpectrum)
{
    // An output that never moves (or an input never given) against a live one: its spectrum and
    // the cross-spectrum are zero, not the live signal's rounding, so no coherence is made up.
    const std::vector<std::size_t> starts = {0, 128, 256, 384, 512};
    const Sequence live = noise(800, 5);
    const Sequence silent(800, 2.5);  // constant: nothing is left once its mean is removed
    // Both orders are run so that the silent signal is tried as the first and as the second
    // argument.
    for (const bool liveIsX : {true, false}) {
        const Sequence& x = liveIsX ? live : silent;
        const Sequence& y = liveIsX ? silent : live;
        const SpectralDensities densities = welchDensities(x, y, spectralTs100us);
        const ComplexSequence& silentSpectrum = liveIsX ? densities.yy : densities.xx;
        const ComplexSequence& liveSpectrum = liveIsX ? densities.xx : densities.yy;
        for (std::size_t k = 0; k < densities.xy.size(); ++k) {
            // Exact zero is required here. A tiny remainder in both the spectrum and the
            // cross-spectrum could divide out to a sizeable coherence.
            EXPECT_EQ(silentSpectrum[k], Complex(0.0, 0.0)) << "bin " << k << (liveIsX ? ", y" : ", x") << " silent";
            EXPECT_EQ(densities.xy[k], Complex(0.0, 0.0)) << "bin " << k << (liveIsX ? ", y" : ", x") << " silent";
        }
        EXPECT_LT(relativeError(liveSpectrum, referenceCsd(live, live, starts)), 1e-12);
    }
}

TEST(SpectralEstimator, SinePeaksAtItsBin)
{
    const SpectralDensities densities = welchDensities(sine(1024, 10), sine(1024, 10, 3.0), spectralTs100us);
    EXPECT_EQ(indexOfLargest(magnitudes(densities.xx)), 10u);
    EXPECT_EQ(indexOfLargest(magnitudes(densities.yy)), 10u);
    // The second sine is the first times 3, so the cross-spectrum over the input's own spectrum
    // returns the gain of 3.
    EXPECT_NEAR(std::abs(densities.xy[10]) / std::abs(densities.xx[10]), 3.0, 1e-12);
}

TEST(SpectralEstimator, CoherenceOfANoiselessLinearSystemIsOne)
{
    const Sequence x = noise(4096, 7);
    Sequence y(x.size());
    // The loop starts at 1 because it needs the previous input, so y[0] stays 0. That sample
    // hardly matters, as the window gives the first sample of a segment no weight.
    for (std::size_t i = 1; i < x.size(); ++i)
        y[i] = 0.6 * x[i] + 0.3 * x[i - 1];
    const Sequence values = coherence(x, y, spectralTs100us);
    ASSERT_EQ(values.size(), 129u);
    for (std::size_t k = 1; k < 128; ++k)
        EXPECT_GT(values[k], 0.99) << "bin " << k;

    // Unrelated signals are far less coherent.
    const Sequence unrelated = coherence(x, noise(4096, 8), spectralTs100us);
    // Coherence only means something when several segments are averaged, since a single segment
    // yields 1 for unrelated signals too. By the segment rule above, 4096 samples give 30
    // segments, enough to push the mean well down.
    EXPECT_LT(mean(unrelated), 0.2);
}

TEST(SpectralEstimator, RefusesRecordsItCannotEstimate)
{
    try {
        // Both lengths exceed 256, so the mismatch is the only reason left to refuse them.
        csd(Sequence(300), Sequence(301), spectralTs100us);
        FAIL() << "no error for different lengths";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "size of data1 and data2 must match.");
    }
    // A length of exactly 256 is refused because no sample follows the first segment, in line with
    // the rule that 257 is the shortest usable record.
    EXPECT_THROW(csd(Sequence(256), Sequence(256), spectralTs100us), std::invalid_argument);
    EXPECT_THROW(csd(Sequence(10), Sequence(10), spectralTs100us), std::invalid_argument);
}

TEST(SteppedSine, SampleTimeFromTheTimeStamps)
{
    using SystemID::NanosecondRule;
    EXPECT_EQ(SystemID::sampleTimeNs(Sequence{0.0, 0.00005}, NanosecondRule::Rounded), 50'000);
    EXPECT_EQ(SystemID::sampleTimeNs(Sequence{0.0, 0.00005}, NanosecondRule::Truncated), 50'000);
    EXPECT_EQ(SystemID::sampleTimeNs(Sequence{0.0, 0.0000499999}, NanosecondRule::Rounded), 50'000);
    // The difference is 49999.9 ns, which rounds to 50'000 but truncates to 49'999. The two rules
    // therefore lead to different sample times for the same stamps.
    EXPECT_EQ(SystemID::sampleTimeNs(Sequence{0.0, 0.0000499999}, NanosecondRule::Truncated), 49'999);
    // A NaN has no integer value to convert to, so it has to be caught before the conversion.
    EXPECT_THROW(SystemID::sampleTimeNs(Sequence{0.0, NAN}, NanosecondRule::Rounded), std::invalid_argument);
}

}  // namespace
}  // namespace jov::Simulation
