/*
 * Checks the conversions between the C records of the exported interface and the library's
 * transfer functions, frequency responses, sequences and stepped-sine tables. Readers must
 * normalise what they read and reject unusable records with a fixed message; writers must keep or
 * replace the record's arrays according to its length and type. Owned holds each record for the
 * length of a test, so a writer may swap the arrays inside it while the record itself stays put.
 */
#include "tunecore/RecordConversion.h"
#include "tunecore/RecordLifecycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace jov::Simulation::RecordConversion {
namespace {

// Frees the record and whatever arrays it holds at the end of scope. Copying is deleted because
// two owners would destroy the same record twice.
template <typename Record>
struct Owned {
    explicit Owned(std::uint32_t count) : record(RecordLifecycle::createWithArrays<Record>(count)) {}
    ~Owned() { RecordLifecycle::destroyWithArrays(record); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    Record* operator->() const { return record; }
    Record* record;
};

// Only std::runtime_error is caught, so an exception of another type escapes and fails the whole
// test. FAIL returns from this helper and does not throw.
void expectMessage(auto&& call, const char* message)
{
    try {
        call();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

TEST(RecordConversion, SampleTimeRules)
{
    Owned<AutoTuneDLL_TransferFunction> record(2);
    record->num[0] = 1;
    record->den[0] = 1;
    record->sampleTime = 0.0000512;
    // 0.0000512 s is 51'200 ns. The default rule settles on whole microseconds and loses the 200
    // ns; the nanosecond rule below keeps them.
    EXPECT_EQ(transferFunctionFromRecord(record.record).sampleTimeNs(), 51'000);
    EXPECT_EQ(transferFunctionFromRecord(record.record, SampleTimeRule::NearestNanosecond).sampleTimeNs(), 51'200);
}

TEST(RecordConversion, TransferFunctionRecordIsNormalised)
{
    Owned<AutoTuneDLL_TransferFunction> record(3);
    // This is 2z^2 / (4z + 2z^2). Cancelling the common z and dividing by the leading 2 leaves z /
    // (2 + z).
    const double num[] = {0, 0, 2}, den[] = {0, 4, 2};
    std::copy(num, num + 3, record->num);
    std::copy(den, den + 3, record->den);
    record->sampleTime = 50e-6;
    const TF::TransferFunction tf = transferFunctionFromRecord(record.record);
    EXPECT_EQ(tf.numerator().coefficients(), (Sequence{0, 1}));
    EXPECT_EQ(tf.denominator().coefficients(), (Sequence{2, 1}));
    EXPECT_EQ(tf.sampleTimeNs(), 50'000);
}

TEST(RecordConversion, InvalidTransferFunctionRecords)
{
    const char* message = "Invalid AutoTuneDLL_TransferFunction object.";
    expectMessage([] { transferFunctionFromRecord(nullptr); }, message);
    Owned<AutoTuneDLL_TransferFunction> empty(0);
    expectMessage([&] { transferFunctionFromRecord(empty.record); }, message);
    Owned<AutoTuneDLL_TransferFunction> nan(1);
    nan->sampleTime = NAN;
    expectMessage([&] { transferFunctionFromRecord(nan.record); }, message);
    // Finite, but far beyond what a 64-bit count of nanoseconds can hold.
    nan->sampleTime = 1e300;
    expectMessage([&] { transferFunctionFromRecord(nan.record, SampleTimeRule::NearestNanosecond); }, message);
    expectMessage([] { writeTransferFunction(TF::TransferFunction(Sequence{1}, Sequence{1}, 1), nullptr); }, message);
}

TEST(RecordConversion, TransferFunctionOutputIsRefilledToTheLongerPolynomial)
{
    const TF::TransferFunction tf(Sequence{1, 2}, Sequence{3, 4, 1}, 100'000);
    // The record starts without arrays, so the writer has to allocate them. The numerator is one
    // shorter than the denominator and gets a 0 for its missing power.
    Owned<AutoTuneDLL_TransferFunction> record(0);
    writeTransferFunction(tf, record.record);
    ASSERT_EQ(record->count, 3u);
    EXPECT_EQ(Sequence(record->num, record->num + 3), (Sequence{1, 2, 0}));
    EXPECT_EQ(Sequence(record->den, record->den + 3), (Sequence{3, 4, 1}));
    EXPECT_DOUBLE_EQ(record->sampleTime, 1e-4);

    // A record of the right length keeps its arrays; stale high positions read 0.
    const double* num = record->num;
    writeTransferFunction(TF::TransferFunction(Sequence{7}, Sequence{1, 2, 1}, 50'000), record.record);
    EXPECT_EQ(record->num, num);
    EXPECT_EQ(Sequence(record->num, record->num + 3), (Sequence{7, 0, 0}));

    // A record of another length gets new arrays.
    writeTransferFunction(TF::TransferFunction(Sequence{1}, Sequence{1}, 50'000), record.record);
    EXPECT_EQ(record->count, 1u);
    EXPECT_EQ(record->den[0], 1.0);
}

TEST(RecordConversion, FrequencyResponseRoundTrip)
{
    Owned<AutoTuneDLL_FrequencyRespData> record(2);
    record->freq[0] = 10;
    record->freq[1] = 20;
    record->resp[0] = {-1, 0};
    record->resp[1] = {3, 4};
    record->bandwidth = 42;
    const SystemID::FreqData data = freqDataFromRecord(*record.record);
    EXPECT_EQ(data.frequencies, (Sequence{10, 20}));
    // -1 has magnitude 1 and phase pi; 3 + 4i has magnitude 5.
    EXPECT_EQ(data.magnitudes, (Sequence{1, 5}));
    EXPECT_DOUBLE_EQ(data.phases[0], std::numbers::pi);
    EXPECT_FALSE(data.magnitudeInDb || data.phaseInDegrees);

    const double* oldFreq = record->freq;
    writeFreqData(data, record.record);
    // Unlike a transfer function record, this one gets new arrays even for an equal count. The old
    // address is only compared, never read. The new array has to be allocated before the old one
    // is freed, or the allocator could return the same address.
    EXPECT_NE(record->freq, oldFreq);
    EXPECT_EQ(record->count, 2u);
    EXPECT_NEAR(record->resp[0].re, -1, 1e-15);
    EXPECT_NEAR(record->resp[0].im, 0, 1e-15);
    EXPECT_NEAR(record->resp[1].re, 3, 1e-15);
    EXPECT_NEAR(record->resp[1].im, 4, 1e-15);
    // The conversion data carries no bandwidth, so the writer leaves the field alone.
    EXPECT_EQ(record->bandwidth, 42);

    // 20 dB is a factor 10^(20 / 20) = 10, and at 90 degrees that is 10i.
    SystemID::FreqData decibels{{5}, {20}, {90}, true, true};
    writeFreqData(decibels, record.record);
    EXPECT_EQ(record->count, 1u);
    EXPECT_NEAR(record->resp[0].re, 0, 1e-14);
    EXPECT_NEAR(record->resp[0].im, 10, 1e-14);

    expectMessage([&] { writeFreqData(data, nullptr); }, "Invalid AutoTuneDLL_FrequencyRespData object.");
    Owned<AutoTuneDLL_FrequencyRespData> broken(1);
    // The count still says 1 while the resp array is gone, a mismatch the reader must notice
    // before it reads.
    RecordArrays::release(broken->resp);
    expectMessage([&] { freqDataFromRecord(*broken.record); }, "Invalid AutoTuneDLL_FrequencyRespData object.");
}

TEST(RecordConversion, DoubleArrayIsReallocatedOnlyForAnotherLength)
{
    Owned<AutoTuneDLL_DoubleArray> record(3);
    const double* data = record->data;
    writeSequence({1, 2, 3}, *record.record);
    EXPECT_EQ(record->data, data);
    EXPECT_EQ(record->data[2], 3);
    writeSequence({}, *record.record);
    EXPECT_EQ(record->count, 0u);
    EXPECT_EQ(record->data, nullptr);
}

TEST(RecordConversion, SteppedSineTableKeepsTheFirstRecordOfAFrequency)
{
    Owned<AutoTuneDLL_OpenLoopData> high(2), low(1), duplicate(1);
    high->frequency = 200;
    low->frequency = 100;
    low->time[0] = 1;
    duplicate->frequency = 100;
    duplicate->time[0] = 2;
    // Four entries give two table rows: the null one is skipped and the second record at 100 is
    // dropped.
    const AutoTuneDLL_OpenLoopData* records[] = {high.record, nullptr, low.record, duplicate.record};
    const SteppedSineTable table = steppedSineTable(records, 4);
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table.begin()->first, 100);
    // The table reads the records' arrays in place.
    EXPECT_EQ(table.begin()->second.time.data(), low->time);
    EXPECT_EQ(table.begin()->second.time.size(), 1u);
    EXPECT_EQ(table.rbegin()->second.input.data(), high->input);
    EXPECT_EQ(table.rbegin()->second.input.size(), 2u);

    // NaN cannot be ordered among the table's frequency keys, so it has to be refused.
    duplicate->frequency = NAN;
    EXPECT_THROW(steppedSineTable(records, 4), std::runtime_error);
    // A valid, unused frequency again, so that the missing output array is the only defect left.
    duplicate->frequency = 300;
    RecordArrays::release(duplicate->output);
    expectMessage([&] { steppedSineTable(records, 4); }, "Invalid AutoTuneDLL_OpenLoopData object.");
}

}  // namespace
}  // namespace jov::Simulation::RecordConversion
