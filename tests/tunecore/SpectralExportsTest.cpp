/*
 * Feeds synthetic sine records with known gain and phase to the exported spectral functions and
 * checks the measured response, the coherence and the refusals. Each record carries its own
 * frequency, and ProcessData turns a list of records into one response point per distinct
 * frequency.
 */
#include "RecordHandles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tunecore_test;

namespace {

constexpr double ts = 100e-6;
constexpr std::size_t samples = 1024;

// A sine at `frequency` through a gain and a phase shift, sampled every 100 us.
Handle<AutoTuneDLL_OpenLoopData> sineRecord(double frequency, double gain, double phaseShift,
                                            std::size_t count = samples)
{
    std::vector<double> time(count), input(count), output(count);
    for (std::size_t i = 0; i < count; ++i) {
        time[i] = static_cast<double>(i) * ts;
        // The offsets of 1 and -2 differ on purpose from zero: they must vanish with the mean and
        // not disturb gain or phase.
        input[i] = 1.0 + std::sin(2 * std::numbers::pi * frequency * time[i]);
        output[i] = -2.0 + gain * std::sin(2 * std::numbers::pi * frequency * time[i] + phaseShift);
    }
    return openLoopData(frequency, time, input, output);
}

// Frequencies on the estimator's bins (39.0625 Hz apart at 100 us).
double binFrequency(int bin)
{
    // One bin is the inverse of the 25.6 ms segment, so bin 5 is 195.3125 Hz and bin 20 is 781.25
    // Hz.
    return bin / (256 * ts);
}

TEST(SpectralExports, ProcessDataMeasuresGainAndPhasePerFrequency)
{
    auto high = sineRecord(binFrequency(20), 0.5, -1.0);
    auto low = sineRecord(binFrequency(5), 2.0, -0.25);
    auto duplicate = sineRecord(binFrequency(5), 7.0, 0.0);
    // The order mixes four cases: a high frequency first, a gap, a lower frequency, and a repeat
    // of it with gain 7. The result has two points in rising order, the gap is skipped, and the
    // first record of a repeated frequency wins, hence gain 2.
    AutoTuneDLL_OpenLoopData* records[] = {high.get(), nullptr, low.get(), duplicate.get()};
    auto out = frequencyResponse();
    out->bandwidth = 3.0;

    ASSERT_EQ(AutoTuneDLL_ProcessData(records, 4, out.get()), 0);
    ASSERT_EQ(out->count, 2u);
    EXPECT_EQ(out->freq[0], binFrequency(5));
    EXPECT_EQ(out->freq[1], binFrequency(20));
    const std::complex<double> first(out->resp[0].re, out->resp[0].im);
    const std::complex<double> second(out->resp[1].re, out->resp[1].im);
    // The window leaks a little of the sine's mirror image into its bin.
    EXPECT_NEAR(std::abs(first), 2.0, 1e-4);
    EXPECT_NEAR(std::arg(first), -0.25, 1e-4);
    EXPECT_NEAR(std::abs(second), 0.5, 1e-4);
    EXPECT_NEAR(std::arg(second), -1.0, 1e-4);
    // The bandwidth set before the call is left as it was.
    EXPECT_EQ(out->bandwidth, 3.0);
}

TEST(SpectralExports, ProcessDataRefusesMissingAndShortRecords)
{
    auto record = sineRecord(100, 1, 0);
    auto out = frequencyResponse();
    // A null entry is skipped further down the list but refused in first place, even with a usable
    // record behind it.
    AutoTuneDLL_OpenLoopData* firstMissing[] = {nullptr, record.get()};
    AutoTuneDLL_OpenLoopData* one[] = {record.get()};
    EXPECT_EQ(AutoTuneDLL_ProcessData(nullptr, 1, out.get()), 2);
    EXPECT_EQ(AutoTuneDLL_ProcessData(one, 0, out.get()), 2);
    EXPECT_EQ(AutoTuneDLL_ProcessData(firstMissing, 2, out.get()), 2);

    auto shortRecord = sineRecord(100, 1, 0, 256);
    // One short record fails the whole call. The good record ahead of it leaves no partial result,
    // and the count stays 0.
    AutoTuneDLL_OpenLoopData* withShort[] = {record.get(), shortRecord.get()};
    EXPECT_EQ(AutoTuneDLL_ProcessData(withShort, 2, out.get()), 2);
    EXPECT_EQ(lastError(), "A spectral estimate needs more than 256 samples; the record holds 256.");
    EXPECT_EQ(out->count, 0u);

    EXPECT_EQ(AutoTuneDLL_ProcessData(one, 1, nullptr), 1);
    EXPECT_EQ(lastError(), "Invalid AutoTuneDLL_FrequencyRespData object.");
}

TEST(SpectralExports, CoherenceOfALinearRecordIsOne)
{
    auto record = sineRecord(binFrequency(12), 3.0, 0.4);
    double coherence = 0;
    ASSERT_EQ(AutoTuneDLL_CalculateCoherence(record.get(), &coherence), 0);
    EXPECT_NEAR(coherence, 1.0, 1e-9);

    EXPECT_EQ(AutoTuneDLL_CalculateCoherence(nullptr, &coherence), 2);
    EXPECT_EQ(AutoTuneDLL_CalculateCoherence(record.get(), nullptr), 2);
    // A single time stamp has no neighbour to give a sample time, so this record fails even before
    // its length matters for the spectrum.
    auto tiny = sineRecord(100, 1, 0, 1);
    EXPECT_EQ(AutoTuneDLL_CalculateCoherence(tiny.get(), &coherence), 2);
    auto shortRecord = sineRecord(100, 1, 0, 200);
    EXPECT_EQ(AutoTuneDLL_CalculateCoherence(shortRecord.get(), &coherence), 2);
    EXPECT_EQ(lastError(), "A spectral estimate needs more than 256 samples; the record holds 200.");
}

}  // namespace
