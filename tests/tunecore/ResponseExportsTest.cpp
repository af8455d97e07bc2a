/*
 * Drives the exported response functions through plain C records and checks both what they write
 * back and which code they return. Transfer functions built from the TF blocks are written into
 * records, passed to an export and read back through the same conversion, so a result can be
 * compared with the C++ model. A call returns 0 on success and 1 or 2 on failure, and the failure
 * text is fetched separately through lastError. Output objects exist before the call, which
 * resizes their arrays where needed.
 */
#include "RecordHandles.h"

#include "tunecore/LoopBlocks.h"
#include "tunecore/RecordConversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tunecore_test;
namespace TF = jov::Simulation::TF;

namespace {

constexpr double responseTwoPi = 2 * std::numbers::pi;

// The returned handle owns the record, so a caller that passes get() to an export must keep the
// handle alive during the call.
Handle<AutoTuneDLL_TransferFunction> responseRecordOf(const TF::TransferFunction& tf)
{
    auto record = transferFunction();
    jov::Simulation::RecordConversion::writeTransferFunction(tf, record.get());
    return record;
}

// Records hold the sample time in seconds, transfer functions in whole nanoseconds. Rounding to
// the nearest turns 50e-6 s into 50'000 ns even if the product lands a hair below it.
TF::TransferFunction fromRecord(const AutoTuneDLL_TransferFunction* record)
{
    return jov::Simulation::RecordConversion::transferFunctionFromRecord(
        record, jov::Simulation::RecordConversion::SampleTimeRule::NearestNanosecond);
}

// Zero frequency means z = 1, so the result is the ratio of steady output to steady input.
std::complex<double> dcGain(const AutoTuneDLL_TransferFunction* record)
{
    return fromRecord(record).evaluate(0.0);
}

TEST(ResponseExports, ClosedCurrentLoopFollowsASteadyCommand)
{
    auto plant = responseRecordOf(TF::secondOrderLowPass(1000, 1, 50'000));
    auto loop = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(plant.get(), 2.0, 0.4, 200.0, loop.get()), 0);
    // Integral action removes the steady error, so the gain at 0 Hz is 1 although the plant is
    // multiplied by 2.
    EXPECT_NEAR(std::abs(dcGain(loop.get()) - 1.0), 0.0, 1e-9);
    EXPECT_EQ(loop->sampleTime, 50e-6);

    AutoTuneDLL_DoubleArray* step = nullptr;
    ASSERT_EQ(AutoTuneDLL_CreateDoubleArray(&step, 0), 0);
    ASSERT_EQ(AutoTuneDLL_CalculateStepResp(loop.get(), 0.01, 2.0, step), 0);
    // One second at 50 us makes 20000 samples. The span of 0.01 s passed in does not shorten the
    // record, and the array created with no elements has been resized.
    ASSERT_EQ(step->count, 20000u);
    EXPECT_EQ(step->data[0], 0.0);
    EXPECT_NEAR(step->data[step->count - 1], 2.0, 1e-6);
    AutoTuneDLL_DestroyDoubleArray(step);

    // The integral rate is 2 pi kiFrequency.
    const TF::TransferFunction expected =
        TF::feedback(TF::series(TF::PID(0.4, responseTwoPi * 200.0, 0, 50'000), TF::constant(2.0, 50'000),
                                TF::secondOrderLowPass(1000, 1, 50'000)));
    // A loop with integral action reaches unit DC gain whatever its controller gains are, so a
    // wrong gain or a missing 2 pi would only show at a frequency such as 300 Hz.
    EXPECT_NEAR(std::abs(fromRecord(loop.get()).evaluate(300.0) - expected.evaluate(300.0)), 0.0, 1e-9);
}

TEST(ResponseExports, OuterLoopsReachUnitDcGain)
{
    auto current = transferFunction();
    auto currentPlant = responseRecordOf(TF::secondOrderLowPass(1500, 0.8, 50'000));
    ASSERT_EQ(AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(currentPlant.get(), 1.0, 0.5, 300.0, current.get()),
              0);

    // The velocity plant is sampled at 100 us but the current loop at 50 us. The export has to
    // bring both to one rate, and the closed loop comes out at the faster 50 us.
    auto velocityPlant = responseRecordOf(TF::series(TF::constant(20.0, 100'000), TF::firstOrderLowPass(30, 100'000)));
    auto velocity = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CreateClosedLoopVelocityTransferFunction(current.get(), velocityPlant.get(), 0.05, 10.0, 0.0,
                                                                   velocity.get()),
              0);
    EXPECT_EQ(velocity->sampleTime, 50e-6);
    // The plant has a finite steady gain of 20, so proportional control alone would leave an
    // error. Unit gain shows that the integral part takes effect.
    EXPECT_NEAR(std::abs(dcGain(velocity.get()) - 1.0), 0.0, 1e-9);

    auto positionPlant = responseRecordOf(TF::positionFromVelocity(fromRecord(velocity.get()), 1.0));
    auto aroundCurrent = transferFunction();
    // The plant's handle is a temporary that lives until the end of the full expression, so its
    // pointer stays valid while the export runs.
    ASSERT_EQ(AutoTuneDLL_CreateClosedLoopPositionAroundCurrentTransferFunction(
                  current.get(),
                  responseRecordOf(TF::positionFromVelocity(TF::firstOrderLowPass(30, 100'000), 1.0)).get(), 20.0, 0.0,
                  0.01, aroundCurrent.get()),
              0);
    EXPECT_NEAR(std::abs(dcGain(aroundCurrent.get()) - 1.0), 0.0, 1e-9);

    auto aroundVelocity = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CreateClosedLoopPositionAroundVelocityTransferFunction(positionPlant.get(), 10.0, 0.0, 0.0,
                                                                                 aroundVelocity.get()),
              0);
    // The integrator's pole at z = 1 carries the rounding of the inner loops.
    EXPECT_NEAR(std::abs(dcGain(aroundVelocity.get()) - 1.0), 0.0, 1e-5);
}

TEST(ResponseExports, MissingRecordsFailWithTheirMessage)
{
    auto plant = responseRecordOf(TF::constant(1, 50'000));
    auto out = transferFunction();
    // These loop exports answer a null record with 1, whether it is an input or the output. The
    // frequency and step response exports below return 2 for a null output.
    EXPECT_EQ(AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(nullptr, 1, 1, 1, out.get()), 1);
    EXPECT_EQ(lastError(), "Invalid AutoTuneDLL_TransferFunction object.");
    EXPECT_EQ(AutoTuneDLL_CreateClosedLoopPositionAroundVelocityTransferFunction(plant.get(), 1, 0, 0, nullptr), 1);
    EXPECT_EQ(AutoTuneDLL_CreateClosedLoopVelocityTransferFunction(plant.get(), nullptr, 1, 0, 0, out.get()), 1);

    // A later success leaves the text of the failure in place.
    ASSERT_EQ(AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(plant.get(), 1, 1, 1, out.get()), 0);
    EXPECT_EQ(lastError(), "Invalid AutoTuneDLL_TransferFunction object.");
}

TEST(ResponseExports, GetLastErrorCopiesAtMostTheBuffer)
{
    auto out = transferFunction();
    ASSERT_EQ(AutoTuneDLL_CreateClosedLoopCurrentTransferFunction(nullptr, 1, 1, 1, out.get()), 1);
    char prefix[8];
    std::fill(std::begin(prefix), std::end(prefix), '#');
    EXPECT_EQ(AutoTuneDLL_GetLastError(prefix, 7), 0);
    // The seven bytes allowed hold exactly "Invalid", with no room for a terminator. The eighth
    // byte keeps its '#', which proves nothing was written past the limit and is why the string is
    // built with an explicit length.
    EXPECT_EQ(std::string(prefix, 8), "Invalid#");

    char whole[64];
    std::fill(std::begin(whole), std::end(whole), '#');
    EXPECT_EQ(AutoTuneDLL_GetLastError(whole, sizeof whole), 0);
    // The buffer was filled with '#', so the comparison only succeeds if the call wrote the
    // terminating zero itself.
    EXPECT_STREQ(whole, "Invalid AutoTuneDLL_TransferFunction object.");
}

TEST(ResponseExports, FrequencyResponseCoversTheSampleRate)
{
    auto two = transferFunction({2}, {1}, 50e-6);
    auto out = frequencyResponse({1, 2, 3}, {{0, 0}, {0, 0}, {0, 0}});
    ASSERT_EQ(AutoTuneDLL_CalculateFreqResp(two.get(), out.get()), 0);
    // Points lie 1 Hz apart from 0 up to just below the sample rate: 1 / 50 us = 20000 points, the
    // last at 19999 Hz. The three entries the record began with are replaced.
    ASSERT_EQ(out->count, 20000u);
    EXPECT_EQ(out->freq[0], 0.0);
    EXPECT_EQ(out->freq[19999], 19999.0);
    EXPECT_EQ(out->resp[12345].re, 2.0);
    EXPECT_EQ(out->resp[12345].im, 0.0);
    // A constant never drops 3 dB, so the bandwidth is half the sample rate.
    EXPECT_DOUBLE_EQ(out->bandwidth, 10000.0);

    auto lowPass = responseRecordOf(TF::firstOrderLowPass(100, 100'000));
    ASSERT_EQ(AutoTuneDLL_CalculateFreqResp(lowPass.get(), out.get()), 0);
    EXPECT_EQ(out->count, 10000u);
    // Index equals frequency in Hz, so entry 100 is the corner of the low-pass, where the
    // magnitude is 1 / sqrt(2).
    EXPECT_NEAR(std::hypot(out->resp[100].re, out->resp[100].im), 1 / std::sqrt(2.0), 1e-12);

    auto noSampleTime = transferFunction({2}, {1}, 0.0);
    EXPECT_EQ(AutoTuneDLL_CalculateFreqResp(noSampleTime.get(), out.get()), 1);
    EXPECT_EQ(lastError(), "The sample time is too small for a frequency response.");
    // The failed call leaves the 10000 points of the previous success in place.
    EXPECT_EQ(out->count, 10000u);

    auto empty = transferFunction(0);
    EXPECT_EQ(AutoTuneDLL_CalculateFreqResp(empty.get(), out.get()), 2);
    EXPECT_EQ(AutoTuneDLL_CalculateFreqResp(two.get(), nullptr), 2);
}

TEST(ResponseExports, StepResponseLastsOneSecond)
{
    auto one = transferFunction({1}, {1}, 100e-6);
    AutoTuneDLL_DoubleArray* out = nullptr;
    ASSERT_EQ(AutoTuneDLL_CreateDoubleArray(&out, 3), 0);
    // The spans lie on both sides of one second, yet the record is 1 s / 100 us = 10000 samples
    // for each. The step itself begins at sample 1, so sample 0 is still 0.
    for (double span : {0.001, 5.0}) {
        ASSERT_EQ(AutoTuneDLL_CalculateStepResp(one.get(), span, 1.5, out), 0);
        ASSERT_EQ(out->count, 10000u);
        EXPECT_EQ(out->data[0], 0.0);
        EXPECT_EQ(out->data[1], 1.5);
        EXPECT_EQ(out->data[9999], 1.5);
    }

    auto slow = transferFunction({1}, {1}, 0.6);
    // One second holds only 1.67 periods of 0.6 s, too few for a response. That counts as success,
    // and the 10000 old values give way to an empty array.
    ASSERT_EQ(AutoTuneDLL_CalculateStepResp(slow.get(), 1.0, 1.0, out), 0);
    EXPECT_EQ(out->count, 0u);

    EXPECT_EQ(AutoTuneDLL_CalculateStepResp(one.get(), 0.0, 1.0, out), 2);
    EXPECT_EQ(AutoTuneDLL_CalculateStepResp(one.get(), 1.0, -1.0, out), 2);
    EXPECT_EQ(AutoTuneDLL_CalculateStepResp(one.get(), 1.0, 1.0, nullptr), 2);
    AutoTuneDLL_DestroyDoubleArray(out);
}

TEST(ResponseExports, ComplexAndMagnitudePhaseConversions)
{
    // Created as raw pointers, these arrays have no owning handle and need the matching Destroy
    // calls at the end.
    AutoTuneDLL_ComplexArray* complex = nullptr;
    AutoTuneDLL_MagPhaseArray* magPhase = nullptr;
    AutoTuneDLL_MagPhaseArray* longer = nullptr;
    ASSERT_EQ(AutoTuneDLL_CreateComplexArray(&complex, 3), 0);
    ASSERT_EQ(AutoTuneDLL_CreateMagPhaseArray(&magPhase, 3), 0);
    ASSERT_EQ(AutoTuneDLL_CreateMagPhaseArray(&longer, 4), 0);
    complex->data[0] = {-1, 0};
    complex->data[1] = {3, 4};
    ASSERT_EQ(AutoTuneDLL_ConvertToMagAndPhase(complex, magPhase), 0);
    EXPECT_EQ(magPhase->data[0].mag, 1.0);
    EXPECT_DOUBLE_EQ(magPhase->data[0].phase, std::numbers::pi);
    EXPECT_EQ(magPhase->data[1].mag, 5.0);

    magPhase->data[2] = {2, std::numbers::pi / 2};
    ASSERT_EQ(AutoTuneDLL_ConvertToComplex(magPhase, complex), 0);
    EXPECT_NEAR(complex->data[2].re, 0.0, 1e-15);
    EXPECT_NEAR(complex->data[2].im, 2.0, 1e-15);
    EXPECT_NEAR(complex->data[1].re, 3.0, 1e-15);

    longer->data[0] = {7, 7};
    // Arrays of length 3 and 4 are refused in both directions before anything is written: the
    // marker 7 and the earlier complex value both survive.
    EXPECT_EQ(AutoTuneDLL_ConvertToMagAndPhase(complex, longer), 2);
    EXPECT_EQ(AutoTuneDLL_ConvertToComplex(longer, complex), 2);
    EXPECT_EQ(longer->data[0].mag, 7.0);
    EXPECT_NEAR(complex->data[2].im, 2.0, 1e-15);
    EXPECT_EQ(AutoTuneDLL_ConvertToComplex(nullptr, complex), 2);
    EXPECT_EQ(AutoTuneDLL_ConvertToMagAndPhase(complex, nullptr), 2);

    AutoTuneDLL_DestroyComplexArray(complex);
    AutoTuneDLL_DestroyMagPhaseArray(magPhase);
    AutoTuneDLL_DestroyMagPhaseArray(longer);
}

}  // namespace
