/*
 * Checks reading recorded signals row by row and the statistics computed on such data. The trace
 * tests fill a trace through the fixture, build a source on it, select signals and then read by
 * row number or with a cursor. Since the recorded values simply count up, a value tells which row
 * and signal it came from. The statistics tests feed a few numbers and compare the results with
 * hand calculation.
 */
#include "analysis/drive/Statistics.h"
#include "analysis/drive/TraceSource.h"
#include "model/status/ScopeSignalTable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace jov::motion::analysis::drive {
namespace {

using ::jov::motion::drive::model::ScopeSignalTable;

// A trace of the given signals holding the values 0, 1, 2, ... in one block.
class TraceSourceTest : public testing::Test {
protected:
    // Values are interleaved, one per signal in the order added, so row r of n signals holds r * n
    // + c in column c. The signals are added before the samples, because their number sets the row
    // length.
    void Record(std::initializer_list<std::size_t> signals, std::size_t valueCount)
    {
        for (const std::size_t number : signals) {
            table_[number].SetSizeCode(1);
            ASSERT_TRUE(trace_.AddSignal(table_[number]));
        }
        std::vector<double> values(valueCount);
        for (std::size_t i = 0; i < valueCount; ++i) {
            values[i] = static_cast<double>(i);
        }
        trace_.AppendSamples(values.data(), static_cast<std::uint32_t>(valueCount));
    }

    ScopeSignalTable table_;
    Trace trace_;
};

TEST_F(TraceSourceTest, RowsInSelectionOrder)
{
    Record({64, 42, 7}, 10);
    TraceSource source(trace_);
    // Ten values of three signals make three full rows; the leftover value 9 belongs to an
    // incomplete fourth.
    EXPECT_EQ(source.GetRowCount(), 3u);  // the tenth value is never read

    std::array<double, 2> row{};
    EXPECT_FALSE(source.GetRow(0, row));  // nothing selected
    EXPECT_FALSE(source.ReadNext(row));
    EXPECT_EQ(source.GetValue(0, 64), 0.0);

    const std::array<std::uint32_t, 2> selection{42, 64};
    ASSERT_TRUE(source.SelectSignals(selection));
    ASSERT_TRUE(source.GetRow(1, row));
    // Row 1 was recorded as 3, 4, 5 for signals 64, 42, 7. The output follows the selection, 42
    // before 64, not the recording order.
    EXPECT_EQ(row, (std::array<double, 2>{4.0, 3.0}));
    EXPECT_EQ(source.IndexOfSelected(64), 1);
    EXPECT_EQ(source.IndexOfSelected(7), -1);
    // Row 2, column 2: 2 * 3 + 2 = 8.
    EXPECT_EQ(source.GetValue(2, 7), 8.0);  // selected or not
    // Row 3 does not exist, and the answer is 0 rather than a failure. A caller cannot tell that
    // from a recorded 0, such as the one read for signal 64 in row 0.
    EXPECT_EQ(source.GetValue(3, 7), 0.0);

    std::array<double, 1> tooShort{};
    // The target must have room for the whole selection; one slot for two signals is refused.
    EXPECT_FALSE(source.GetRow(0, tooShort));
}

TEST_F(TraceSourceTest, CursorWalk)
{
    Record({1, 2}, 6);
    TraceSource source(trace_);
    const std::array<std::uint32_t, 1> selection{2};
    ASSERT_TRUE(source.SelectSignals(selection));
    std::array<double, 1> value{};
    std::vector<double> read;
    source.Rewind();
    while (source.ReadNext(value)) {
        read.push_back(value[0]);
    }
    EXPECT_EQ(read, (std::vector<double>{1.0, 3.0, 5.0}));
    // The cursor rests one past the last row: the read that failed did not move it.
    EXPECT_EQ(source.GetCursor(), 3u);
    source.Seek(1);
    EXPECT_EQ(source.GetCurrentValue(1), 2.0);
    // Seek accepts a row past the end and keeps it; only the read that follows fails.
    source.Seek(9);
    EXPECT_FALSE(source.ReadNext(value));
    EXPECT_EQ(source.GetCurrentIndex(), 9u);
}

TEST_F(TraceSourceTest, RefusedSelectionKeepsTheEarlierOne)
{
    Record({5, 6}, 4);
    TraceSource source(trace_);
    const std::array<std::uint32_t, 1> first{6};
    ASSERT_TRUE(source.SelectSignals(first));
    for (const std::uint32_t id : {0u, 164u, 9u}) {
        // Signal 5 is recorded and comes first, while the second id is not among the recorded
        // signals. The whole selection must be refused, with no trace of 5 in it, so the ids have
        // to be checked before the old selection is replaced.
        const std::array<std::uint32_t, 2> refused{5, id};
        EXPECT_FALSE(source.SelectSignals(refused)) << id;
        EXPECT_EQ(source.IndexOfSelected(6), 0);
        EXPECT_EQ(source.IndexOfSelected(5), -1);
    }
    EXPECT_TRUE(source.SelectSignals({}));
    // An empty selection is accepted and replaces the earlier one. After that no row counts as
    // valid, although the trace has two.
    EXPECT_FALSE(source.IsValidRow(0));
}

TEST_F(TraceSourceTest, SnapshotIgnoresLaterSamples)
{
    Record({1}, 2);
    TraceSource source(trace_);
    const double more[] = {7.0, 8.0};
    trace_.AppendSamples(more, 2);
    // The row count is taken when the source is built: the trace now holds four rows, the source
    // still reports two.
    EXPECT_EQ(source.GetRowCount(), 2u);
    EXPECT_TRUE(source.GetTrace() == trace_);
}

TEST(TraceStatisticsTest, DeltaRegressionWrapsTheAngle)
{
    DeltaRegression regression;
    regression.SetPeriod(2.0 * std::numbers::pi);
    // The regression works on differences between successive samples, so the first sample alone
    // yields none and the results stay 0.
    regression.Add(6.2, 0.0);
    EXPECT_EQ(regression.GetDifferenceCount(), 0u);
    EXPECT_EQ(regression.GetSlope(), 0.0);
    EXPECT_EQ(regression.GetRmsX(), 0.0);
    EXPECT_EQ(regression.GetRmsY(), 0.0);

    regression.Add(0.1, 10.0);
    // The raw difference of -6.1 is more than half a period, so a full period is added: the angle
    // went on by 0.1832 across the wrap.
    const double dx = 0.1 - 6.2 + 2.0 * std::numbers::pi;
    EXPECT_NEAR(dx, 0.1832, 1e-4);
    EXPECT_EQ(regression.GetDifferenceCount(), 1u);
    EXPECT_DOUBLE_EQ(regression.GetRmsX(), dx);
    EXPECT_DOUBLE_EQ(regression.GetRmsY(), 10.0);
    EXPECT_DOUBLE_EQ(regression.GetSlope(), 10.0 / dx);
    EXPECT_NEAR(regression.GetResidualRatio(), 0.0, 1e-12);  // one difference fits exactly

    // Break separates two stretches of data, so that the jump from 0.1 to 3.0 is not taken for a
    // movement.
    regression.Break();
    regression.Add(3.0, 100.0);  // starts a new chain: no difference
    EXPECT_EQ(regression.GetDifferenceCount(), 1u);
    regression.Add(3.5, 102.0);
    EXPECT_EQ(regression.GetDifferenceCount(), 2u);
    // The second difference has slope 2 / 0.5 = 4, the first about 54.6. The fitted line has no
    // free offset, so it cannot meet both and a residual remains.
    EXPECT_GT(regression.GetResidualRatio(), 0.0);
}

TEST(TraceStatisticsTest, RunningStatistics)
{
    RunningStatistics statistics;
    EXPECT_EQ(statistics.GetMean(), 0.0);
    EXPECT_EQ(statistics.GetStdDev(), 0.0);
    for (const double x : {2.0, 1.0, 3.0}) {
        statistics.Add(x);
    }
    EXPECT_EQ(statistics.GetCount(), 3u);
    EXPECT_DOUBLE_EQ(statistics.GetMean(), 2.0);
    // The deviation comes from running sums, sqrt(n * sum of squares - sum^2) / n, here with
    // squares 14 and sum 6. It divides by n, not n - 1, which would give 1.
    EXPECT_NEAR(statistics.GetStdDev(), std::sqrt(3.0 * 14.0 - 36.0) / 3.0, 1e-15);
    EXPECT_NEAR(statistics.GetStdDev(), 0.8165, 1e-4);
    EXPECT_EQ(statistics.GetRange(), 2.0);
    EXPECT_EQ(statistics.GetMinimum(), 1.0);
}

TEST(TraceStatisticsTest, SampleBufferGrowsInThousands)
{
    SampleBuffer buffer;
    for (int i = 0; i < 999; ++i) {
        buffer.Push(i);
    }
    EXPECT_EQ(buffer.GetCapacity(), 1000u);
    // The push that fills the last free slot already enlarges the buffer, so 1000 values sit in a
    // capacity of 2000. The first and last values check that the contents survive the growth.
    buffer.Push(999.0);
    EXPECT_EQ(buffer.GetCapacity(), 2000u);
    EXPECT_EQ(buffer.GetCount(), 1000u);
    EXPECT_EQ(buffer[999], 999.0);
    EXPECT_EQ(buffer[0], 0.0);
}

}  // namespace
}  // namespace jov::motion::analysis::drive
