#include "gui/scope/ScopeRenderers.h"

#include "daq/acquisition/IDataAcquisition.h"
#include "daq/data/DataFile.h"
#include "daq/signals/SignalCatalogue.h"
#include "daq/signals/SignalFactory.h"
#include "framework/QtTestEnvironment.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/ScopeSettings.h"

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

namespace daq = motion::host::DataAcquisition;

// A view's part for the renderers: a real chart and the simulated engine; refreshes are counted.
class RendererHost : public IScopeRendererHost {
public:
    ScopeChart* scopeChart() override { return &chart; }
    daq::IDataAcquisition* engine() override { return acquisition.get(); }
    void refreshDisplay() override { ++refreshes; }
    void clearTraces(bool /*redraw*/) override
    {
        chart.clearAllSeries();
        ++clears;
    }

    ScopeChart chart;
    std::unique_ptr<daq::IDataAcquisition> acquisition;
    int refreshes = 0;
    int clears = 0;
};

class ScopeRendererTest : public ::testing::Test {
protected:
    ScopeRendererTest()
    {
        ScopeSettings::Instance().reset();
        daq::CreateDataAcquisition(host.acquisition, daq::IDataAcquisition::kSimulated, nullptr);
        host.chart.setupChart(true, true, 0.0, 10.0);
    }
    ~ScopeRendererTest() override { ScopeSettings::Instance().reset(); }

    // Records the scope signals and gives each a series.
    void Record(std::initializer_list<std::int32_t> scopeIds)
    {
        std::vector<daq::SignalPtr> owned;
        daq::SignalRefs refs;
        ids.clear();
        for (std::int32_t id : scopeIds) {
            ids.push_back(daq::ToHiResSignalId(id));
            owned.push_back(daq::CreateSignal(ids.back(), host.acquisition->GetSignalScaling()));
            refs.push_back(owned.back().get());
            host.chart.addSignalSeries(QString::number(id), ids.back(), Qt::white);
        }
        host.acquisition->SetSelectedSignals(refs);
    }
    // A block of `rows` records from `start` s, `period` s apart, every value `value`; `width`
    // values a record (all of them when 0).
    daq::DataFilePtr Block(double start, int rows, double period = 0.0001, double value = 1.0, std::size_t width = 0)
    {
        auto block = std::make_shared<daq::DataFile>(0, rows, ids);
        for (int r = 0; r < rows; ++r) {
            daq::DataRecord record;
            record.time = start + r * period;
            const std::size_t count = width == 0 ? ids.size() : width;
            for (std::size_t j = 0; j < count; ++j) {
                record.signals.push_back(daq::CreateSignal(ids[j], host.acquisition->GetSignalScaling()));
                record.signals.back()->SetValue(value);
            }
            block->AppendRecord(std::move(record));
        }
        return block;
    }
    int Points(int series) const { return host.chart.seriesAt(series)->dataCount(); }

    QApplication& app = qortest::EnsureApplication();
    RendererHost host;
    std::vector<std::int32_t> ids;
};

TEST(CentreWindow, PutsTheCaptureOnTheNearestDivisionOnlyForTwoSignals)
{
    struct Case {
        double a, b, division;
        std::size_t signals;
        double centre, shift;
    };
    for (const Case& c :
         {Case{0, 10, 1, 2, 5, 0}, Case{0, 9, 1, 2, 4, -0.5}, Case{0, 9, 1, 3, 5, 0}, Case{0, 9, 0.5, 2, 5, 0}}) {
        double shift = 99.0;
        EXPECT_EQ(AutoModeScopeRenderer::centreWindow(c.a, c.b, c.division, c.signals, shift), c.centre)
            << c.b << " " << c.signals;
        EXPECT_EQ(shift, c.shift) << c.b << " " << c.signals;
    }
}

TEST(RollThinning, LevelFollowsSignalsAndTimePerDivision)
{
    struct Case {
        double secondsPerDivision;
        std::size_t signals;
        bool lowVolume;
        int level;
    };
    for (const Case& c :
         {Case{0.5, 3, false, 5}, Case{1.0, 3, false, 9}, Case{0.5, 6, false, 9}, Case{1.0, 6, false, 10},
          Case{0.25, 8, false, 9}, Case{0.5, 8, false, 10}, Case{0.2, 12, false, 10}, Case{2.0, 12, true, 0}})
        EXPECT_EQ(RollModeScopeRenderer::chooseLevel(c.secondsPerDivision, c.signals, c.lowVolume).level, c.level)
            << c.secondsPerDivision << " s, " << c.signals << " signals";
    // A 24-division window of 1 s holds 10000 / 5 rows: one every 12 ms.
    EXPECT_DOUBLE_EQ(RollModeScopeRenderer::chooseLevel(1.0, 5, false).rowStep, 12.0);
}

// Whole rows go, the same for every signal, so that every time drawn has all its signals: one in
// n at level 5 (one in two for one signal, which used to lose every point), every second at 9.
TEST(RollThinning, DropsWholeRows)
{
    struct Case {
        int level;
        std::size_t signals;
        std::vector<bool> dropped;  // rows 0 to 7
    };
    for (const Case& c :
         {Case{5, 4, {true, false, false, false, true, false, false, false}},
          Case{5, 1, {true, false, true, false, true, false, true, false}},
          Case{9, 4, {false, true, false, true, false, true, false, true}}, Case{10, 4, std::vector<bool>(8, false)}})
        for (std::uint64_t row = 0; row < 8; ++row)
            EXPECT_EQ(RollModeScopeRenderer::dropRow(c.level, c.signals, row), c.dropped[row])
                << "level " << c.level << ", " << c.signals << " signals, row " << row;
}

TEST_F(ScopeRendererTest, SingleModeDrawsTheFirstCaptureOnly)
{
    Record({20, 25});
    SingleModeScopeRenderer single(host);
    single.render({Block(0.0, 10)});
    EXPECT_EQ(Points(0), 10);
    EXPECT_EQ(host.refreshes, 1);
    single.render({Block(0.001, 20, 0.0001, 3.0)});
    EXPECT_EQ(Points(0), 10);
    EXPECT_EQ(host.refreshes, 1);
    single.reset();
    EXPECT_EQ(single.drawnCount(), 0u);
    single.render({Block(0.0, 5)});
    EXPECT_EQ(Points(0), 5);
}

// A single capture is the drive's first buffer, around the trigger, and the buffer that goes on
// from it: the first one alone fills the window, whether the two came in one batch or apart.
TEST_F(ScopeRendererTest, SingleModeDrawsTheBufferAroundTheTriggerOverTheWholeWindow)
{
    Record({20, 25});
    SingleModeScopeRenderer single(host);
    single.render({Block(0.0, 10), Block(0.001, 10)});
    EXPECT_EQ(Points(0), 10);
    EXPECT_DOUBLE_EQ(host.chart.plot()->xAxis->range().lower, 0.0);
    EXPECT_DOUBLE_EQ(host.chart.plot()->xAxis->range().upper, 0.9);
    single.reset();
    single.render({Block(0.001, 10)});
    EXPECT_EQ(Points(0), 0) << "a buffer that continues a capture is no capture of its own";
    EXPECT_EQ(single.drawnCount(), 0u);
}

TEST_F(ScopeRendererTest, NormalModeDrawsOnlyCapturesThatStartAtTheTrigger)
{
    Record({20, 25});
    AutoModeScopeRenderer normal(host, 2);
    normal.render({Block(0.001, 10)});
    EXPECT_EQ(Points(0), 0);
    EXPECT_EQ(host.refreshes, 0);
    normal.render({Block(0.0, 10)});
    EXPECT_EQ(Points(0), 10);
    EXPECT_EQ(host.refreshes, 1);
    // The next capture replaces it.
    normal.render({Block(0.0, 7)});
    EXPECT_EQ(Points(1), 7);
}

TEST_F(ScopeRendererTest, ValuesAreScaledOntoTheTenDivisions)
{
    Record({20});
    ScopeSettings::ChannelRecord& channel = ScopeSettings::Instance().channelRecord(20);
    channel.scaleStep = 19;  // 2 units a division
    channel.offset = 1.0;
    AutoModeScopeRenderer autoMode(host, 3);
    const daq::DataFilePtr block = Block(0.0, 3, 0.0001, 3.0);
    autoMode.render({block});
    ASSERT_EQ(Points(0), 3);
    // The value as the drive's resolution holds it, with the offset, over 2 units a division.
    const double value = block->RecordsBegin()->signals[0]->GetValue();
    EXPECT_NEAR(value, 3.0, 0.1);
    EXPECT_NEAR(host.chart.seriesAt(0)->data()->at(0)->value, 2.0 * (value + 1.0) / 2.0, 1e-9);
}

TEST_F(ScopeRendererTest, ARowWithTooFewValuesStopsTheBatchUnrefreshed)
{
    Record({20, 25});
    AutoModeScopeRenderer autoMode(host, 3);
    autoMode.render({Block(0.0, 4, 0.0001, 1.0, 1)});
    EXPECT_EQ(host.refreshes, 0);
    RollModeScopeRenderer roll(host, [] { return std::optional<std::uint64_t>(); });
    roll.render({Block(0.0, 4, 0.0001, 1.0, 1)});
    EXPECT_EQ(host.refreshes, 0);
}

TEST_F(ScopeRendererTest, RollModeScrollsItsWindowAndKeepsThePointsBounded)
{
    Record({20, 25});
    ScopeSettings& settings = ScopeSettings::Instance();
    settings.rateCode = 4;  // 1 ms a sample
    settings.timeDivision = {0.001, 10};
    RollModeScopeRenderer roll(host, [] { return std::optional<std::uint64_t>(100'000'000); });
    EXPECT_EQ(host.chart.timeRangeWidth(), 240.0);
    for (int batch = 0; batch < 50; ++batch)
        roll.render({Block(batch * 0.05, 50, 0.001)});
    // 2500 samples went by; the window of 240 samples shows only the last of them.
    EXPECT_GT(host.chart.plot()->xAxis->range().lower, 2000.0);
    EXPECT_LE(Points(0), 300);
    EXPECT_LE(Points(1), 300);
    EXPECT_GT(host.refreshes, 0);
}

TEST_F(ScopeRendererTest, MemoryPressureRaisesTheLevelThenDropsWholeBatches)
{
    Record({20, 25});
    std::uint64_t used = 500'000'000;
    RollModeScopeRenderer roll(host, [&used] { return std::optional<std::uint64_t>(used); });
    ASSERT_TRUE(roll.memoryPressure());
    // Only every tenth call reads the memory.
    for (int i = 0; i < 9; ++i)
        EXPECT_FALSE(roll.memoryPressure());
    EXPECT_TRUE(roll.readjustHighVolLevel());
    EXPECT_EQ(roll.level(), 5);
    used = 2'000'000'000;
    ASSERT_TRUE(roll.memoryPressure());
    EXPECT_TRUE(roll.readjustHighVolLevel());
    EXPECT_EQ(roll.level(), 10);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(roll.readjustHighVolLevel());
    EXPECT_EQ(roll.skipCount(), 3u);
    roll.render({Block(0.0, 10)});
    EXPECT_EQ(roll.skipCount(), 0u);
    EXPECT_EQ(Points(0), 0);
}

TEST(ResidentMemoryProbe, ReadsThisProcesssResidentSize)
{
    const std::optional<std::uint64_t> used = ResidentMemory();
    ASSERT_TRUE(used.has_value());
    EXPECT_GT(*used, 1'000'000u);
}

}  // namespace
}  // namespace jov::setup::qor
