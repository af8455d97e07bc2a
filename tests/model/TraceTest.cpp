#include "model/status/ScopeSignalTable.h"
#include "model/status/Trace.h"
#include "model/status/Waveform.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace jov::motion::drive::model::status {
namespace {

// A scope signal table whose entries have the widths the signals transfer gives them.
class TraceTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (std::size_t i = 1; i < ScopeSignalTable::kSignalCount; ++i) {
            table_[i].SetSizeCode(i % 10 == 0 ? 1 : 2);
        }
    }

    const SignalsSettings& Narrow(std::size_t tens) const { return table_[tens * 10]; }  // width 1
    const SignalsSettings& Wide(std::size_t number) const { return table_[number]; }  // width 2 unless a multiple of 10

    ScopeSignalTable table_;
};

TEST_F(TraceTest, DividerAndSampleCount)
{
    Trace trace;
    ASSERT_TRUE(trace.AddSignal(Narrow(1)));
    ASSERT_TRUE(trace.SetSamplePeriod(0.01));
    EXPECT_EQ(trace.GetSampleDivider(), 0);
    EXPECT_EQ(trace.GetSampleCount(), 0);  // no capacity yet

    trace.SetCapacity(800);
    ASSERT_TRUE(trace.SetSamplePeriod(0.05));
    EXPECT_EQ(trace.GetSampleDivider(), 9);
    EXPECT_EQ(trace.GetSampleCount(), 100);
    EXPECT_EQ(trace.GetTotalSamples(), 100);
    ASSERT_TRUE(trace.SetSamplePeriod(0.004));  // 80 ticks fit the 100 samples of a slot
    EXPECT_EQ(trace.GetSampleDivider(), 0);
    EXPECT_EQ(trace.GetSampleCount(), 80);

    EXPECT_FALSE(trace.SetSamplePeriod(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(trace.SetSamplePeriod(-1.0));
    EXPECT_EQ(trace.GetSamplePeriod(), 0.004);

    trace.ClearSignals();
    EXPECT_EQ(trace.GetSampleDivider(), 0);
    EXPECT_EQ(trace.GetSampleCount(), 0);
}

TEST_F(TraceTest, RollModeCountsCollectedSamples)
{
    Trace trace;
    trace.SetCapacity(800);
    for (std::size_t tens : {1, 2, 3}) {
        ASSERT_TRUE(trace.AddSignal(Narrow(tens)));
    }
    ASSERT_TRUE(trace.SetModeAndPeriod(Trace::kRoll, 0.001));
    EXPECT_EQ(trace.GetSampleDivider(), 19);
    const std::vector<double> values(300, 1.0);
    trace.AppendSamples(values.data(), 200);
    trace.AppendSamples(values.data(), 100);
    trace.AppendSamples(values.data(), 0);
    EXPECT_EQ(trace.GetCollectedSampleCount(), 300u);
    EXPECT_EQ(trace.GetSampleCount(), 100);
    EXPECT_EQ(trace.GetTriggerSamples(), 0);
}

TEST_F(TraceTest, SignalsFitTheChannelSlots)
{
    Trace trace;
    for (std::size_t number : {1, 2, 3}) {
        ASSERT_TRUE(trace.AddSignal(Wide(number)));
    }
    ASSERT_TRUE(trace.AddSignal(Narrow(1)));
    EXPECT_EQ(trace.GetTotalSignalWidth(), 7u);
    EXPECT_FALSE(trace.AddSignal(Wide(4)));
    EXPECT_FALSE(trace.AddSignal(Wide(1)));
    EXPECT_TRUE(trace.AddSignal(Narrow(2)));
    trace.RemoveSignal(1);
    EXPECT_FALSE(trace.HasSignal(1));
    EXPECT_EQ(trace.GetTotalSignalWidth(), 6u);
}

TEST_F(TraceTest, CopySampleRangeSpansBlocksAndCollectedSamples)
{
    Trace trace;
    trace.SetCapacity(800);
    trace.AddSignal(Narrow(1));
    trace.AddSignal(Narrow(2));
    trace.SetSamplePeriod(0.05);
    const double first[] = {0, 1, 2, 3};
    const double second[] = {4, 5, 6, 7, 8, 9};
    trace.AppendSamples(first, 4);
    trace.AppendSamples(second, 6);

    std::vector<double> values;
    ASSERT_TRUE(trace.CopySampleRange(1, 3, values));
    EXPECT_EQ(values, (std::vector<double>{2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(trace.CopySampleRange(3, 3, values));  // 5 samples collected, 100 configured
    EXPECT_FALSE(trace.CopySampleRange(0, 0, values));
    EXPECT_EQ(trace.CopySamples().size(), 10u);

    const Trace copy(trace);
    EXPECT_EQ(copy.GetCollectedSampleCount(), 0u);
    EXPECT_TRUE(copy == trace);
    trace.ClearSamples();
    EXPECT_FALSE(trace.CopySampleRange(0, 1, values));
}

TEST_F(TraceTest, EqualityAndTrigger)
{
    Trace a;
    Trace b;
    a.AddSignal(Narrow(1));
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    a.SetTriggerSignal(&Narrow(1));
    EXPECT_EQ(a.GetTriggerSignal(), 10);
    EXPECT_FALSE(a == b);
    b.SetTriggerSignal(&Narrow(1));
    b.SetTriggerLevel(0.5);
    EXPECT_FALSE(a == b);

    a.SetModeAndPeriod(Trace::kAuto, 0.05);
    a.SetCapacity(800);
    EXPECT_EQ(a.GetTriggerSamples(), 100);
    a.SetTriggerMode(Trace::kNormal);
    a.SetTriggerPosition(30);
    EXPECT_EQ(a.GetTriggerSamples(), 30);
}

TEST_F(TraceTest, FixedSamplingFitsCountAndDivider)
{
    Trace trace;
    trace.SetCapacity(800);
    trace.SetFixedSampling(true);
    ASSERT_TRUE(trace.SetSamplePeriod(0.0123));  // 246 ticks = 82 samples every 3 ticks
    EXPECT_EQ(trace.GetFixedSampleCount(), 82);
    EXPECT_EQ(trace.GetFixedDivider(), 2);
    EXPECT_DOUBLE_EQ(trace.GetSamplePeriod(), 0.0123);
    EXPECT_EQ(trace.GetSampleCount(), 82);
    EXPECT_EQ(trace.GetSampleDivider(), 2);

    ASSERT_TRUE(trace.SetSamplePeriod(0.002));  // 40 ticks fit a slot
    EXPECT_EQ(trace.GetFixedSampleCount(), 40);
    EXPECT_EQ(trace.GetFixedDivider(), 0);

    const std::vector<double> values(100, 0.0);
    trace.AppendSamples(values.data(), 7);
    EXPECT_EQ(trace.GetCollectedSampleCount(), 40u);
}

TEST(WaveformTest, ShapesAndSymmetry)
{
    EXPECT_EQ(CreateWaveform(0)->GetType(), Waveform::kSquare);
    EXPECT_EQ(CreateWaveform(7)->GetType(), Waveform::kSquare);
    EXPECT_FALSE(CreateWaveform(Waveform::kDC)->HasAmplitude());
    EXPECT_TRUE(CreateWaveform(Waveform::kDC)->HasOffset());

    auto sine = CreateWaveform(Waveform::kSine);
    sine->SetSymmetry(0.25);
    sine->DeriveShapeFromSymmetry();
    EXPECT_DOUBLE_EQ(sine->GetShapeParameter1(), 4.0);
    EXPECT_DOUBLE_EQ(sine->GetShapeParameter2(), 4.0 / 3.0);
    sine->SetSymmetry(1.0);
    sine->DeriveShapeFromSymmetry();
    EXPECT_EQ(sine->GetShapeParameter1(), 0.0);

    auto square = CreateWaveform(Waveform::kSquare);
    square->SetShapeParameter1(9.0);
    square->SetSymmetry(0.25);
    square->DeriveShapeFromSymmetry();
    EXPECT_EQ(square->GetShapeParameter1(), 0.0);
    EXPECT_EQ(square->GetShapeParameter2(), 0.0);

    auto copy = CreateWaveform(Waveform::kSine);
    sine->SetTarget(Waveform::kVelocity);
    copy->Assign(*sine);
    EXPECT_TRUE(*copy == *sine);
    square->Assign(*sine);
    EXPECT_FALSE(*square == *sine);  // the shape stays
    EXPECT_EQ(square->GetTarget(), Waveform::kVelocity);
}

}  // namespace
}  // namespace jov::motion::drive::model::status
