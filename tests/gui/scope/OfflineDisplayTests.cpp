/*
 * Exercises offline playback of captured scope files in two halves. The first drives the real
 * renderer against a counting chart host: hand-built pages go in, and point counts, axis range and
 * refreshes are read back from the chart. The second drives the display pane with a capture
 * written to disk; the pane gets its renderer from a factory that returns a recorder, so page
 * sizes, time bases and listener calls land in plain vectors and counters. Both halves share the
 * scope settings instance, which the fixtures reset before and after a test so that no scale or
 * selection carries over.
 */
#include "ScopeFileFixture.h"
#include "framework/ControlId.h"
#include "framework/FormTestSupport.h"
#include "framework/QtTestEnvironment.h"
#include "gui/charts/ChartSeries.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/DataFileReaders.h"
#include "gui/scope/OfflineScopeRenderer.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/ScopeOfflineDisplayPane.h"
#include "gui/scope/ScopeRenderers.h"
#include "gui/scope/ScopeSettings.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

using ImportScopeData::IDataFileReader;
using ImportScopeData::ScopeOfflineDisplayPane;
using ImportScopeData::SignalInfo;
using mfcext::mvc::FindControl;
using OfflinePane = ScopeOfflineDisplayPane;

// The chart of a view, refreshes counted.
class ChartHost : public IScopeRendererHost {
public:
    ChartHost() { chart.setupChart(true, true, 0.0, 240.0); }
    ScopeChart* scopeChart() override { return &chart; }
    // The renderer has to work with no acquisition engine behind it.
    motion::host::DataAcquisition::IDataAcquisition* engine() override { return nullptr; }
    void refreshDisplay() override { ++refreshes; }
    void clearTraces(bool /*redraw*/) override { chart.clearAllSeries(); }

    QApplication& app = qortest::EnsureApplication();  // before any widget
    ScopeChart chart;
    int refreshes = 0;
};

// A sample is a number, its time in seconds and one value per signal, so {1, 0.5, {1.0}} is drawn
// at 500 ms.
IDataFileReader::PagePtr PageOf(std::initializer_list<IDataFileReader::DataSample> samples)
{
    return std::make_unique<IDataFileReader::Page>(samples);
}

// Points looks the series up by the same id 38, so the two have to change together.
const std::vector<SignalInfo> kCurrent{{"Current Measured", 38, "A"}};

class OfflineScopeRendererTest : public ::testing::Test {
protected:
    OfflineScopeRendererTest() { ScopeSettings::Instance().reset(); }
    ~OfflineScopeRendererTest() override { ScopeSettings::Instance().reset(); }
    // Gives -1 when the chart has no series for the signal, which keeps a missing series apart
    // from one without points.
    int Points()
    {
        int index = -1;
        SignalSeries* series = host.chart.findSeries(38, index);
        return series ? series->dataCount() : -1;
    }

    ChartHost host;
};

TEST_F(OfflineScopeRendererTest, DrawsEverySampleOfAPageInAWindowOfTwentyFourDivisions)
{
    // At 10 ms per division the window is 24 * 10 = 240 ms from the page's first sample, so 0.5 s
    // gives 500 to 740 although the samples span just 2 ms. The callback reports the size of the
    // process; 0 keeps thinning off.
    HiResScope::OfflineScopeRenderer renderer(&host, kCurrent, 10.0, [] { return std::uint64_t{0}; });
    EXPECT_TRUE(renderer.isValid());
    EXPECT_FALSE(renderer.reduced());
    EXPECT_EQ(renderer.playbackPeriod(), 400);
    renderer.render(PageOf({{1, 0.5, {1.0}}, {2, 0.501, {2.0}}, {3, 0.502, {3.0}}}));
    EXPECT_EQ(Points(), 3) << "the last sample of a page is drawn too";
    const QCPRange range = host.chart.plot()->xAxis->range();
    EXPECT_DOUBLE_EQ(range.lower, 500.0);
    EXPECT_DOUBLE_EQ(range.upper, 740.0);
    EXPECT_DOUBLE_EQ(host.chart.division(), 10.0);
    EXPECT_EQ(host.refreshes, 1);
    // The next page replaces the points; without a time per division the page's own span shows.
    renderer.setTimePerDivision(0.0);
    renderer.render(PageOf({{1, 1.0, {1.0}}, {2, 1.2, {2.0}}}));
    EXPECT_EQ(Points(), 2);
    EXPECT_DOUBLE_EQ(host.chart.plot()->xAxis->range().upper, 1200.0);
    // With no time per division given, the chart takes its division from the scope settings.
    EXPECT_DOUBLE_EQ(host.chart.division(), ScopeSettings::Instance().divisionMs());
}

TEST_F(OfflineScopeRendererTest, ThinsABigProcessAndStopsAtAMalformedSample)
{
    // The large process size switches thinning on; five samples leave three points, as when every
    // second one is drawn: 1, 3 and 5.
    HiResScope::OfflineScopeRenderer reduced(&host, kCurrent, 0.0, [] { return std::uint64_t{500'000'000}; });
    EXPECT_TRUE(reduced.reduced());
    reduced.render(PageOf({{1, 0.0, {1.0}}, {2, 0.1, {1.0}}, {3, 0.2, {1.0}}, {4, 0.3, {1.0}}, {5, 0.4, {1.0}}}));
    EXPECT_EQ(Points(), 3);

    HiResScope::OfflineScopeRenderer renderer(&host, kCurrent, 0.0, [] { return std::uint64_t{0}; });
    // The reduced renderer drew on the same host, so the count it left is the base for the
    // comparison.
    const int refreshes = host.refreshes;
    // The middle sample carries two values for a single signal. Drawing stops there: the first
    // point stays, and the well-formed third sample is not drawn either.
    renderer.render(PageOf({{1, 0.0, {1.0}}, {2, 0.1, {1.0, 2.0}}, {3, 0.2, {1.0}}}));
    EXPECT_EQ(Points(), 1);
    EXPECT_EQ(host.refreshes, refreshes) << "a malformed page is not refreshed";

    // Taken before the renderer without signals is built, to show that it adds no series.
    const int series = host.chart.seriesCount();
    HiResScope::OfflineScopeRenderer empty(&host, {}, 0.0);
    EXPECT_FALSE(empty.isValid());
    EXPECT_EQ(host.chart.seriesCount(), series);
}

// A renderer that keeps what the pane hands it.
struct PageLog {
    std::vector<std::size_t> pages;
    std::vector<double> timesPerDivision;
};

class RecordingRenderer : public ImportScopeData::IOfflineScopeRenderer {
public:
    explicit RecordingRenderer(PageLog& log) : log_(log) {}
    // A null page is logged as 0, so it still counts as an entry.
    void render(IDataFileReader::PagePtr page) override { log_.pages.push_back(page ? page->size() : 0); }
    bool isValid() const override { return true; }
    void setTimePerDivision(double ms) override { log_.timesPerDivision.push_back(ms); }
    // Short next to the 400 of the real renderer, so that a fast forward over three pages ends
    // well inside the test's wait.
    std::int32_t playbackPeriod() const override { return 5; }

private:
    // A reference, since the pane owns the renderer while the test reads the log, which has to
    // live on without it.
    PageLog& log_;
};

// Counts calls instead of setting flags, so that a notice delivered twice shows up as 2.
struct DisplayListener : IOfflineDisplaySubscriber {
    void OnOfflineDisplayEnded() override { ++ended; }
    void OnOfflineScaleChanged() override { ++scaled; }
    void EnableLiveControls(bool enable) override { live.push_back(enable); }
    int ended = 0;
    int scaled = 0;
    std::vector<bool> live;
};

class OfflineDisplayPaneTest : public ::testing::Test, public guitest::ScopeFileFolder {
protected:
    // The lambda is the pane's renderer factory. It ignores the signals and the time base it is
    // given and hands out a recorder that writes to the fixture's log.
    OfflineDisplayPaneTest()
        : pane(nullptr,
               [this](const std::vector<SignalInfo>&, double,
                      bool) -> std::unique_ptr<ImportScopeData::IOfflineScopeRenderer> {
                   return std::make_unique<RecordingRenderer>(log);
               })
    {
        ScopeSettings::Instance().reset();
        pane.InitControls();
        // The same listener subscribes twice, yet the tests expect one notice per event, so the
        // pane has to treat the second call as a duplicate.
        pane.subscribe(&listener);
        pane.subscribe(&listener);
    }
    ~OfflineDisplayPaneTest() override { ScopeSettings::Instance().reset(); }

    // Loads a capture and shows its first page as an import does.
    void Load(std::size_t count, double period)
    {
        std::unique_ptr<IDataFileReader> reader = ImportScopeData::CreateDataFileReader(WriteCapture(count, period), 0);
        reader->open();
        std::vector<SignalInfo> signals;
        reader->getSignals(signals);
        // Fatal assertions return from the function they stand in and need it to be void, so Load
        // hands its results over through the fixture.
        ASSERT_TRUE(pane.load(reader, signals, Path("capture.csv"), OfflinePane::HiResFile));
        pane.setActive(true);
        ASSERT_TRUE(pane.step(OfflinePane::IdFirst));
    }
    bool Enabled(int id) { return FindControl<QWidget>(&pane, id)->isEnabled(); }
    QString Text(int id) { return FindControl<QLabel>(&pane, id)->text(); }

    QApplication& qapp = qortest::EnsureApplication();  // before any widget
    qortest::RecordingApp app;
    // The log and the listener stand before the pane: members are destroyed in reverse order, so
    // both outlive the pane that uses them.
    PageLog log;
    DisplayListener listener;
    OfflinePane pane;
};

TEST_F(OfflineDisplayPaneTest, ShowsTheFileItsSamplePeriodAndItsTimePerDivision)
{
    struct Case {
        std::size_t count;
        double period;  // s
        const char* text;
        bool timeList;
        // The file's own time base, listed beside the usual ones when it is none of them.
        const char* selected;
    };
    auto* times = FindControl<QComboBox>(&pane, OfflinePane::IdTimePerDivision);
    // A row is selected before a file is loaded, so the selection checked below has to come from
    // the file.
    times->setCurrentIndex(3);
    // The period's text drops the fraction: 62.5 usec shows as 62 and 2.5 msec as 2. The time base
    // can be the page's span over 24 divisions: 600 samples of 0.0625 ms make 37.5 ms, or 1.5625
    // msec, and a page of 4800 samples of 1 ms makes 200 msec.
    for (const Case& c : {Case{600, 0.0000625, "62 usec", true, "1.5625 msec"}, Case{20, 0.0025, "2  msec", false, ""},
                          Case{20, 0.001, "1  msec", false, ""}, Case{10000, 0.001, "1  msec", true, "200 msec"},
                          Case{2400, 0.00025, "250 usec", true, "20 msec"}}) {
        Load(c.count, c.period);
        EXPECT_EQ(Text(OfflinePane::IdSamplePeriod), c.text);
        EXPECT_EQ(Text(OfflinePane::IdFileName), "capture.csv");
        // Asks about the list's own visibility, whether or not the pane itself is on screen.
        EXPECT_EQ(times->isVisibleTo(&pane), c.timeList) << c.count;
        if (c.timeList) {
            EXPECT_EQ(times->currentText(), c.selected) << c.count;
            // 200 msec is one of the four usual rows, so selecting it adds none and the row of the
            // file before must be gone; another time base makes five.
            EXPECT_EQ(times->count(), 4 + (times->findText("200 msec") == times->currentIndex() ? 0 : 1))
                << "the usual rows stay, one of the file's own at most";
        }
    }
}

TEST_F(OfflineDisplayPaneTest, PagesForwardBackAndFastForwardToTheEnd)
{
    Load(10000, 0.001);  // pages of 4800, 4800 and 400
    EXPECT_EQ(log.pages, (std::vector<std::size_t>{4800}));
    EXPECT_EQ(Text(OfflinePane::IdPageNumber), "Page 1 of 3");
    EXPECT_TRUE(Enabled(OfflinePane::IdNext));
    EXPECT_TRUE(Enabled(OfflinePane::IdFastForward));
    EXPECT_FALSE(Enabled(OfflinePane::IdPrevious));
    EXPECT_FALSE(Enabled(OfflinePane::IdFirst));
    ASSERT_TRUE(pane.step(OfflinePane::IdNext));
    EXPECT_TRUE(Enabled(OfflinePane::IdPrevious));
    EXPECT_EQ(Text(OfflinePane::IdPageNumber), "Page 2 of 3");

    // Fast forward from the second-last page shows the last one and ends.
    pane.fastForwardStep();
    // One entry each from Load, IdNext and the fast-forward step; 4800 + 4800 + 400 makes up the
    // 10000 samples.
    EXPECT_EQ(log.pages, (std::vector<std::size_t>{4800, 4800, 400}));
    EXPECT_EQ(Text(OfflinePane::IdPageNumber), "Page 3 of 3");
    // The run and the timer are separate states: at the last page the run is over and Stop is
    // disabled, while the timer goes on until stopFastForward.
    EXPECT_FALSE(pane.fastForwardRunning());
    EXPECT_FALSE(Enabled(OfflinePane::IdStop));
    EXPECT_FALSE(Enabled(OfflinePane::IdNext));
    EXPECT_FALSE(Enabled(OfflinePane::IdFastForward));
    EXPECT_TRUE(Enabled(OfflinePane::IdPrevious));
    EXPECT_TRUE(Enabled(OfflinePane::IdFirst));
    EXPECT_TRUE(pane.timerRunning()) << "idle until stopped";
    pane.stopFastForward();
    EXPECT_FALSE(pane.timerRunning());

    // From the first page the timer runs through every page by itself.
    ASSERT_TRUE(pane.step(OfflinePane::IdFirst));
    pane.fastForwardStep();
    EXPECT_TRUE(pane.fastForwardRunning());
    EXPECT_TRUE(Enabled(OfflinePane::IdStop));
    // qWaitFor keeps the event loop turning, without which the pane's timer could not fire; 5000
    // ms bounds the wait.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !pane.fastForwardRunning(); }, 5000));
    EXPECT_EQ(log.pages.back(), 400u);

    // A page the reader cannot give ends the offline display, once per listener.
    EXPECT_FALSE(pane.step(OfflinePane::IdNext));
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, "Failed to Get offline data section");
    EXPECT_EQ(listener.ended, 1);

    // Another time per division pages again from the first page.
    pane.selectTimePerDivision(2);
    // Row 2 is 1000 ms per division. The window is then 24 * 1000 ms, or 24000 samples of 1 ms, so
    // all 10000 fit on one page.
    EXPECT_EQ(log.timesPerDivision, (std::vector<double>{1000.0}));
    EXPECT_EQ(log.pages.back(), 10000u);
    EXPECT_EQ(Text(OfflinePane::IdPageNumber), "Page 1 of 1");
}

TEST_F(OfflineDisplayPaneTest, TheScaleSpinStepsTheSelectedChannelAndRedrawsThePage)
{
    Load(20, 0.001);
    ScopeSettings& settings = ScopeSettings::Instance();
    settings.selectedSignal = 30;  // the file's Current Measured (engine id 38)
    ScopeSettings::ChannelRecord& record = settings.channelRecord(30);
    record.scaleStep = 17;  // "500 m"
    record.offset = 300.0;
    // Down by one raises the step, from 500 m to 1 A per division. The unit's factor changes by
    // 1000 with it, so the offset 300 becomes 0.3 and stays the same current.
    pane.changeScaleBy(-1);
    EXPECT_EQ(record.scaleStep, 18);
    EXPECT_DOUBLE_EQ(record.offset, 0.3);
    EXPECT_EQ(FindControl<QLineEdit>(&pane, OfflinePane::IdScale)->text(), "1 A/Div");
    EXPECT_EQ(listener.scaled, 1);
    EXPECT_EQ(log.pages.size(), 2u) << "the page is drawn again";
    record.scaleStep = 0;
    // At step 0 the scale holds, but the listener is told and the page drawn again all the same.
    pane.changeScaleBy(1);
    EXPECT_EQ(record.scaleStep, 0) << "no row below the first";
    EXPECT_EQ(listener.scaled, 2);
    EXPECT_EQ(log.pages.size(), 3u);
    record.scaleStep = 9;  // factor 0.001
    record.offset = 2.0;
    // Up by one leaves the rows of factor 0.001 for a factor a thousand times smaller, so the
    // offset 2.0 becomes 2000.0.
    pane.changeScaleBy(1);
    EXPECT_DOUBLE_EQ(record.offset, 2000.0);

    // Hiding the pane drops the file and tells the listener, once.
    pane.setActive(false);
    EXPECT_EQ(pane.reader(), nullptr);
    // The false came with the activation in Load, the true with hiding the pane.
    EXPECT_EQ(listener.live, (std::vector<bool>{false, true}));
}

}  // namespace
}  // namespace jov::setup::qor
