/*
 * Checks how long a capture buffer takes to fill and what a mock data file puts into one. Signals
 * builds an owning list from ids, Refs turns it into plain pointers, and these go to
 * BufferFillTime or MakeMockFile together with a rate. The signals' summed size decides the
 * records per block, the rate decides the sample period, and the fill time is the product of the
 * two. Mock files hold the same number of records, one period apart. A signal list must outlive
 * the pointers taken from it.
 */
#include "daq/DaqTestSupport.h"
#include "daq/collect/CollectorTiming.h"
#include "daq/collect/MockDataFile.h"
#include "daq/signals/SignalFactory.h"
#include "DebugLogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

namespace jov::motion::host::DataAcquisition {
namespace {

// 38: a 2-byte current of +-50 A; 9: a 2-byte angle of 0..360 degrees; 1: 4-byte counts.
std::vector<SignalPtr> Signals(const std::vector<std::int32_t>& ids)
{
    std::vector<SignalPtr> signals;
    for (std::int32_t id : ids)
        signals.push_back(CreateSignal(id, SignalScaling{}));
    return signals;
}

using testing::Refs;

TEST(CollectorTiming, RecordsPerBlockSamplePeriodsAndFillTimes)
{
    // Odd, zero and over-long sizes such as 3, 0 and 34 give a count of 0 instead of throwing.
    const std::pair<int, int> records[] = {{2, 314}, {4, 275}, {16, 157}, {32, 100}, {0, 0}, {3, 0}, {34, 0}};
    for (const auto& [size, count] : records)
        EXPECT_EQ(RecordsPerBlock(size), count) << size;
    // 15 and -1 lie just outside the rates that have a period, and give 0.
    const std::pair<int, std::int64_t> periods[] = {{0, 50}, {4, 1000}, {14, 2000000}, {15, 0}, {-1, 0}};
    for (const auto& [rate, period] : periods)
        EXPECT_EQ(SamplePeriodMicroseconds(rate), period) << rate;

    EXPECT_EQ(BufferFillTime({}, 4), 0);
    // 314 records at 1000 us each. The temporary list lives until the call has returned, so the
    // pointers from Refs stay valid.
    EXPECT_EQ(BufferFillTime(Refs(Signals({38})), 4), 314000);
    // 2 + 4 bytes make a 6-byte record, and a block takes 244 of them.
    EXPECT_EQ(BufferFillTime(Refs(Signals({38, 1})), 0), 244 * 50);
    EXPECT_EQ(BufferFillTime(Refs(Signals({38})), 15), 0);
    EXPECT_THROW(BufferFillTime(Refs(Signals(std::vector<std::int32_t>(17, 38))), 4), std::invalid_argument);
    // Eight 4-byte signals and one of 2 bytes make 34 bytes, so a list of nine signals is refused
    // for its record length.
    EXPECT_THROW(BufferFillTime(Refs(Signals({1, 1, 1, 1, 1, 1, 1, 1, 38})), 4), std::invalid_argument);
    EXPECT_THROW(BufferFillTime({nullptr}, 4), std::invalid_argument);
}

// A size or rate without a timing says so in the debug log, never on the standard streams.
TEST(CollectorTiming, TimingsThatDoNotExistAreLogged)
{
    const std::vector<SignalPtr> current = Signals({38});
    const struct {
        const char* what;
        std::function<std::int64_t()> timing;
        const char* logged;
    } cases[] = {
        {"an odd record size", [] { return RecordsPerBlock(3); }, "Invalid size of the record\n"},
        {"a record too long", [] { return RecordsPerBlock(34); }, "Invalid size of the record\n"},
        {"a rate beyond the table", [&] { return BufferFillTime(Refs(current), 15); },
         "Invalid size/sample rate value.\n"},
    };
    for (const auto& c : cases) {
        // Opened before the call and anew for each case, so the text compared belongs to that case
        // alone.
        qortest::DebugLogCapture log;
        EXPECT_EQ(c.timing(), 0) << c.what;
        EXPECT_EQ(log.Streams(), "") << c.what;
        EXPECT_EQ(log.Text(), c.logged) << c.what;
    }
}

TEST(MockDataFile, ABufferOfSineSamplesOnOneTimeAxis)
{
    const std::vector<SignalPtr> signals = Signals({38, 9});
    const auto first = MakeMockFile(Refs(signals), 4, SignalScaling{}, 0, 0.0, 0);
    // Continues the first file, whose last record is 274 at 0.274 s.
    const auto second = MakeMockFile(Refs(signals), 4, SignalScaling{}, 1, 0.275, 275);
    // Two 2-byte signals make a 4-byte record, hence 275 to a file.
    ASSERT_EQ(first->RecordsEnd() - first->RecordsBegin(), 275);
    EXPECT_EQ(first->GetRecordCount(), 275);
    EXPECT_EQ(second->GetFrameNumber(), 1);
    EXPECT_EQ((first->GetSignalIds()), (std::vector<std::int32_t>{38, 9}));

    const DataRecord& start = *first->RecordsBegin();
    EXPECT_EQ(start.recordId, 0u);
    EXPECT_DOUBLE_EQ(start.time, 0.0);
    EXPECT_NEAR(start.signals[0]->GetValue(), 0.0, 0.01);  // the middle of -10..10
    EXPECT_NEAR(start.signals[1]->GetValue(), 5.0, 0.01);  // the middle of 0..10
    const DataRecord& last = *(first->RecordsEnd() - 1);
    EXPECT_EQ(last.recordId, 274u);
    EXPECT_NEAR(last.time, 0.274, 1e-12);
    EXPECT_EQ(second->RecordsBegin()->recordId, 275u);
    EXPECT_NEAR(second->RecordsBegin()->time, 0.275, 1e-12);

    // Both start outside -10..10, so the first sample replaces them.
    double low = 100.0;
    double high = -100.0;
    for (auto record = first->RecordsBegin(); record != first->RecordsEnd(); ++record) {
        low = std::min(low, record->signals[0]->GetValue());
        high = std::max(high, record->signals[0]->GetValue());
    }
    // 275 ms of a 10 Hz sine passes both peaks of -10..10 A.
    EXPECT_NEAR(low, -10.0, 0.01);
    EXPECT_NEAR(high, 10.0, 0.01);
    // 25 ms is a quarter period: the sine's peak.
    EXPECT_NEAR((first->RecordsBegin() + 25)->signals[0]->GetValue(), 10.0, 0.01);
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
