#include "gui/scope/HiResScopeView.h"

#include "ScopeDriveFixture.h"
#include "ScaleEditChecks.h"
#include "ScopeFileFixture.h"
#include "ScopeMenuClicks.h"
#include "drivesim/FaultInjector.h"
#include "gui/charts/ChartContextMenu.h"
#include "gui/charts/ChartSeries.h"
#include "daq/data/CsvDataReader.h"
#include "daq/signals/SignalCatalogue.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/scope/CChannelListPane.h"
#include "gui/scope/CWaveFormGeneratorPane.h"
#include "gui/scope/HiResScopeSetupPane.h"
#include "gui/scope/ScopeOfflineDisplayPane.h"
#include "gui/scope/ScopeChart.h"
#include "gui/scope/ScopeColours.h"
#include "gui/scope/ScopeSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <thread>

namespace jov::setup::qor {
namespace {

namespace daq = motion::host::DataAcquisition;
using mfcext::mvc::FindControl;
using View = HiResScopeView;

// Records the sample rates the view asks for.
struct RateRecorder : IHiResPlotUpdateSubscriber {
    void OnTriggerLevelMoved(int n, double level) override { levels.emplace_back(n, level); }
    void OnSampleRateChanged(int code) override { rates.push_back(code); }
    std::vector<std::pair<int, double>> levels;
    std::vector<int> rates;
};

class HiResScopeViewTest : public guitest::ScopeDriveFixture {
protected:
    void SetUp() override
    {
        ScopeDriveFixture::SetUp();
        // The view makes the drive's engine itself.
        engine.reset();
    }
    void TearDown() override
    {
        view.reset();
        ScopeDriveFixture::TearDown();
    }
    void Open()
    {
        view = std::make_unique<View>(formSession.get());
        view->OnInitialUpdate();
        view->resize(1200, 700);
        view->show();
    }
    ScopeChart& Chart() { return *FindControl<ScopeChart>(view.get(), View::IdChart); }
    // Where the time axis has grid lines: its labelled ticks and, shown as a grid of its own, the
    // sub-ticks between them.
    QVector<double> GridLines()
    {
        QCPAxis* axis = Chart().plot()->xAxis;
        QVector<double> ticks;
        QVector<double> subTicks;
        axis->ticker()->generate(axis->range(), QLocale(), QLatin1Char('g'), 6, ticks, &subTicks, nullptr);
        if (axis->grid()->subGridVisible())
            ticks += subTicks;
        std::sort(ticks.begin(), ticks.end());
        return ticks;
    }
    int PointsOf(int series) { return Chart().seriesAt(series)->dataCount(); }

    std::unique_ptr<View> view;
    ScopeSettings& settings = ScopeSettings::Instance();
};

TEST_F(HiResScopeViewTest, RecordsTheFirstPresetLiveInAutoMode)
{
    Open();
    ASSERT_NE(view->engine(), nullptr);
    EXPECT_FALSE(view->isOffline());
    ASSERT_NE(view->renderer(), nullptr);
    EXPECT_EQ(view->renderer()->mode(), 3);
    EXPECT_EQ(view->channelList()->channels(), (std::vector<std::int32_t>{25, 30}));
    ASSERT_GE(Chart().seriesCount(), 2);
    EXPECT_TRUE(QTest::qWaitFor([this] { return PointsOf(Chart().seriesCount() - 1) > 0; }, 20000));
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

TEST_F(HiResScopeViewTest, ARightClickOnTheLiveChartOffersTheExportsAndGrabsNothing)
{
    Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return PointsOf(Chart().seriesCount() - 1) > 0; }, 20000));
    // The fixed axes have no zoom to reset; the press lands near the trigger level at 0.
    EXPECT_EQ(guitest::RightClickMenuEntries(Chart()), guitest::ExportEntries());
    EXPECT_EQ(Chart().mouseTrackingState(), BaseQORChart::Idle);
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

TEST_F(HiResScopeViewTest, TheScaleIsShownOnlyAndItsSpinStepsTheSelectedChannel)
{
    Open();
    guitest::ExpectScaleShownAndStepped(*view->setupPane(), *view->channelList(), HiResScopeSetupPane::IdScale,
                                        HiResScopeSetupPane::IdStepScale);
}

TEST_F(HiResScopeViewTest, ASecondEngineIsRefusedAndTheViewOpensOffLine)
{
    std::unique_ptr<daq::IDataAcquisition> other;
    daq::CreateDataAcquisition(other, daq::IDataAcquisition::kSimulated, nullptr);
    Open();
    EXPECT_EQ(view->engine(), nullptr);
    EXPECT_TRUE(view->isOffline());
    EXPECT_EQ(BoxTexts().join("|"), "Only one instance of the scope is supported at a time.");
    // Connected all the same: nothing asks to connect again.
    for (int i = 0; i < Chart().plot()->itemCount(); ++i) {
        if (auto* text = qobject_cast<QCPItemText*>(Chart().plot()->item(i))) {
            EXPECT_FALSE(text->text().startsWith("Connect")) << qPrintable(text->text());
        }
    }
}

TEST_F(HiResScopeViewTest, TheOffLineLabelReadsWholeWhateverWindowTheChartShowedLast)
{
    Open();
    // A live window of 100 ms divisions, then the drive goes away.
    Chart().setTimeAxis(0.0, 2400.0, 100.0, 0);
    view->goOffline();
    EXPECT_FALSE(FindControl<QWidget>(view.get(), View::IdDataCapture)->isEnabled()) << "nothing to record";
    // Nor to measure or excite; a file can still be shown.
    for (int id : {View::IdCursor1Signal, View::IdCursor2Signal})
        EXPECT_FALSE(FindControl<QWidget>(view.get(), id)->isEnabled()) << id;
    EXPECT_FALSE(view->waveformPane()->isEnabled());
    EXPECT_TRUE(FindControl<QWidget>(view.get(), View::IdImport)->isEnabled());
    QCustomPlot* plot = Chart().plot();
    plot->replot();
    QCPItemText* label = nullptr;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (plot->item(i)->objectName() == QLatin1String("Off-Line"))
            label = qobject_cast<QCPItemText*>(plot->item(i));
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->topLeft->pixelPosition().x(), plot->axisRect()->left());
    EXPECT_LE(label->topRight->pixelPosition().x(), plot->axisRect()->right());

    // Back on line, everything is offered again.
    view->goOnline();
    for (int id : {View::IdDataCapture, View::IdCursor1Signal, View::IdCursor2Signal})
        EXPECT_TRUE(FindControl<QWidget>(view.get(), id)->isEnabled()) << id;
    EXPECT_TRUE(view->waveformPane()->isEnabled());
}

// The time between the cursors in the time base's unit, and beside it the frequency of that period.
TEST_F(HiResScopeViewTest, TimeMeasurementNamesItsUnitByTheTimeBaseAndReadsItsFrequency)
{
    Open();
    FindControl<QCheckBox>(view.get(), View::IdTimeCheck)->click();
    struct Case {
        ScopeSettings::TimeDivision division;
        double span;
        const char* text;
        const char* frequency;
    };
    for (const Case& c :
         {Case{{1e-6, 500}, 2.0, "1000.000 usec", "1000.000 Hz"}, Case{{1.0, 1}, 1.5, "1.500 sec", "0.667 Hz"},
          Case{{0.001, 10}, 1.0, "10.000 msec", "100.000 Hz"}}) {
        settings.timeDivision = c.division;
        Chart().timeCursors().setStoredPosition(0, 3.0);
        Chart().timeCursors().setStoredPosition(1, 3.0 + c.span);
        view->showTimeMeasurement();
        EXPECT_EQ(FindControl<QLineEdit>(view.get(), View::IdTimeValue)->text(), c.text);
        EXPECT_EQ(FindControl<QLineEdit>(view.get(), View::IdFrequencyValue)->text(), c.frequency);
    }
    FindControl<QCheckBox>(view.get(), View::IdTimeCheck)->click();
    EXPECT_TRUE(FindControl<QLineEdit>(view.get(), View::IdFrequencyValue)->text().isEmpty());
}

TEST_F(HiResScopeViewTest, RemovingTheMeasuredChannelClearsOnlyItsCursorPair)
{
    Open();
    auto* first = FindControl<QComboBox>(view.get(), View::IdCursor1Signal);
    auto* second = FindControl<QComboBox>(view.get(), View::IdCursor2Signal);
    ASSERT_EQ(first->count(), 3);
    // Each choice names the signal it measures.
    EXPECT_EQ(first->itemText(2), "Channel2: Current Measured");
    guitest::Choose(first, "Channel1: Current Target");
    guitest::Choose(second, "Channel2: Current Measured");
    EXPECT_TRUE(Chart().channelCursors(0).isShown());
    view->channelList()->list()->selectRow(0);
    view->channelList()->RemoveSelectedChannel();
    EXPECT_EQ(settings.cursorSignal1, 0);
    EXPECT_FALSE(Chart().channelCursors(0).isShown());
    EXPECT_TRUE(FindControl<QLineEdit>(view.get(), View::IdCursor1Value)->text().isEmpty());
    EXPECT_EQ(settings.cursorSignal2, daq::ToHiResSignalId(30));
    EXPECT_TRUE(Chart().channelCursors(1).isShown());
    // The choices are the channels left: the one measured is now the first.
    EXPECT_EQ(first->count(), 2);
    EXPECT_EQ(second->count(), 2);
    EXPECT_EQ(second->currentText(), "Channel1: Current Measured");
}

TEST_F(HiResScopeViewTest, ADraggedTriggerLevelIsScaledByItsChannel)
{
    Open();
    RateRecorder recorder;
    view->addPlotUpdateSubscriber(&recorder);
    settings.channelRecord(25).scaleStep = 19;  // 2 A a division
    view->commitTriggerLevel(0, 3.0);
    ASSERT_EQ(recorder.levels.size(), 1u);
    EXPECT_EQ(recorder.levels[0].second, 3.0 * 0.5 * 2 * 1.0);
    EXPECT_NEAR(settings.triggerLevel1, 3.0, 1e-9);
    view->removePlotUpdateSubscriber(&recorder);
}

TEST_F(HiResScopeViewTest, ATooSlowLinkInRollModeRestartsAtTheNextRate)
{
    Open();
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), "Roll");
    ASSERT_EQ(view->engine()->GetCaptureMode(), 4);
    struct Case {
        int rate;
        bool restarts;
    };
    for (const Case& c : {Case{6, true}, Case{8, true}, Case{9, false}}) {
        app.boxes.clear();
        settings.rateCode = c.rate;
        view->reportAcquisitionError("Data Collection Failed.\n", 100);
        EXPECT_EQ(settings.rateCode, c.restarts ? c.rate + 1 : c.rate);
        if (c.restarts) {
            EXPECT_EQ(settings.rollRateCode, c.rate + 1);
            EXPECT_EQ(static_cast<int>(view->engine()->GetSampleRate().Get()), c.rate + 1);
        } else {
            EXPECT_EQ(BoxTexts(), QStringList{"Data Collection Failed.\nThe link is too slow for Roll even at 50 "
                                              "msec a sample: record fewer signals, or connect over a faster link."});
        }
    }
}

// The engine reports a link too slow for Roll (code 100) from its worker: each report moves the
// rate slower for that Roll run only, and the run says so once. A later Roll run, and the next
// scope, start at "1 msec" again; at "50 msec" the acquisition stays stopped and the set-up pane
// offers Run.
TEST_F(HiResScopeViewTest, ASlowLinkSlowsThatRollRunOnlyAndAFinalFailureOffersRun)
{
    const auto slowLink = [this] {
        const std::size_t boxes = app.boxes.size();
        const std::int32_t rate = settings.rateCode;
        std::thread worker([this] { view->OnErrorCode(100); });
        worker.join();
        ASSERT_TRUE(QTest::qWaitFor([&] { return app.boxes.size() > boxes || settings.rateCode != rate; }, 10000));
    };
    QComboBox* rate = nullptr;
    const auto chooseMode = [&](const QString& mode) {
        guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), mode);
        rate = FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdSampleRate);
    };
    Open();
    chooseMode("Roll");
    ASSERT_EQ(rate->currentText(), "1 msec");
    ASSERT_NO_FATAL_FAILURE(slowLink());
    EXPECT_EQ(rate->currentText(), "2 msec");
    EXPECT_TRUE(view->engine()->IsCollecting());
    EXPECT_EQ(BoxTexts(), QStringList{"Data Collection Failed.\nThe Network connection is too slow.\nData "
                                      "Acquisition restarted at a lower SampleRate: 2 msec a sample."});

    chooseMode("Auto");
    chooseMode("Roll");
    EXPECT_EQ(rate->currentText(), "1 msec") << "a later Roll run starts at the default rate";
    EXPECT_EQ(static_cast<int>(view->engine()->GetSampleRate().Get()), 4);

    app.boxes.clear();
    for (const char* next : {"2 msec", "5 msec", "10 msec", "20 msec", "50 msec"}) {
        ASSERT_NO_FATAL_FAILURE(slowLink());
        EXPECT_EQ(rate->currentText(), next);
    }
    EXPECT_EQ(app.boxes.size(), 1u) << "one message a Roll run: " << qPrintable(BoxTexts().join("|"));
    auto* runStop = FindControl<QPushButton>(view->setupPane(), HiResScopeSetupPane::IdRunStop);
    EXPECT_FALSE(runStop->isEnabled());
    app.boxes.clear();
    ASSERT_NO_FATAL_FAILURE(slowLink());
    ASSERT_EQ(BoxTexts().size(), 1);
    EXPECT_TRUE(BoxTexts()[0].startsWith("Data Collection Failed.\nThe link is too slow for Roll even at 50 msec"));
    EXPECT_FALSE(view->engine()->IsCollecting());
    EXPECT_EQ(runStop->text(), "Run");
    ASSERT_TRUE(runStop->isEnabled()) << "a stopped acquisition is offered to run again";
    runStop->click();
    EXPECT_TRUE(view->engine()->IsCollecting());
    EXPECT_EQ(runStop->text(), "Stop");
    EXPECT_FALSE(runStop->isEnabled()) << "Roll runs until its set-up changes";

    // Stopped by a failure in Auto, then started again by a change of its set-up (the slope): it
    // runs as Auto runs, with no Run on offer.
    chooseMode("Auto");
    ASSERT_NO_FATAL_FAILURE(slowLink());
    ASSERT_FALSE(view->engine()->IsCollecting());
    ASSERT_TRUE(runStop->isEnabled());
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdTrigger1Slope), "Down");
    EXPECT_TRUE(view->engine()->IsCollecting());
    EXPECT_EQ(runStop->text(), "Stop");
    EXPECT_FALSE(runStop->isEnabled()) << "Auto runs until its set-up changes";

    view->close();
    view.reset();
    Open();
    chooseMode("Roll");
    EXPECT_EQ(rate->currentText(), "1 msec") << "the next scope starts at the default rate";
}

// A link whose replies each take 150 ms brings a block in some 0.7 s: too slow for 1 msec (a
// buffer of two channels fills in 0.22 s) and for 2 msec (0.44 s). Roll goes straight on at a
// rate that link carries, says so once, and keeps rolling.
TEST_F(HiResScopeViewTest, ALinkTooSlowForRollGoesOnAtARateItCarriesWithOneMessage)
{
    Open();
    motion::drivesim::FaultInjector& line = shared_->served->drive.Faults();
    struct FastAgain {
        motion::drivesim::FaultInjector& line;
        ~FastAgain() { line.SetSettings({}); }
    } fastAgain{line};
    motion::drivesim::FaultSettings slow;
    slow.replyLatency = std::chrono::milliseconds(150);
    line.SetSettings(slow);
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), "Roll");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app.boxes.empty(); }, 30000)) << "the link kept up with 1 msec";
    const std::int32_t carried = settings.rateCode;
    EXPECT_GE(carried, 7) << "a rate the link was seen to carry, not the next one";
    // Long enough for several buffers at that rate.
    QTest::qWait(8000);
    EXPECT_EQ(BoxTexts().size(), 1) << qPrintable(BoxTexts().join("|"));
    EXPECT_EQ(settings.rateCode, carried);
    EXPECT_TRUE(view->engine()->IsCollecting());
    EXPECT_GT(PointsOf(0), 0);
}

// A trigger source the set-up refuses leaves the trigger and the running acquisition as they were.
TEST_F(HiResScopeViewTest, ARefusedTriggerSourceLeavesTheScopeRunning)
{
    Open();
    HiResScopeSetupPane& pane = *view->setupPane();
    FindControl<QCheckBox>(&pane, HiResScopeSetupPane::IdEnableTrigger2)->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->engine()->IsCollecting(); }, 5000));
    const auto choose = [&pane](int n, const std::vector<int>& ids) {
        QMenu* menu = pane.signalMenus().menu(pane.isAdvancedMenu());
        guitest::WhenOpen(menu, [menu, ids] {
            for (int id : ids)
                guitest::ClickItem(*menu, id);
            if (QApplication::activePopupWidget() != nullptr)
                menu->close();
        });
        FindControl<QPushButton>(&pane,
                                 n == 0 ? HiResScopeSetupPane::IdTrigger1Source : HiResScopeSetupPane::IdTrigger2Source)
            ->click();
    };
    choose(1, {20});
    ASSERT_EQ(settings.trigger.triggerSource2, 20);
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->engine()->IsCollecting(); }, 5000));
    struct Case {
        const char* what;
        int trigger;
        std::vector<int> ids;
        bool advanced;
    };
    for (const Case& c :
         {Case{"trigger 1's source again", 1, {25}, false}, Case{"bits of two status words", 0, {1025, 1060}, true}}) {
        app.boxes.clear();
        if (c.advanced && !pane.isAdvancedMenu()) {
            QMenu* advanced = pane.signalMenus().menu(true);
            QMenu* basic = pane.signalMenus().menu(false);
            guitest::WhenOpen(basic, [basic, advanced] {
                guitest::WhenOpen(advanced, [advanced] { advanced->close(); });
                guitest::ClickItem(*basic, SignalMenus::kAdvancedCommand);
            });
            FindControl<QPushButton>(&pane, HiResScopeSetupPane::IdTrigger1Source)->click();
            ASSERT_TRUE(pane.isAdvancedMenu());
        }
        choose(c.trigger, c.ids);
        EXPECT_EQ(BoxTexts().size(), 1) << c.what << ": " << qPrintable(BoxTexts().join("|"));
        EXPECT_EQ(settings.trigger.triggerSource1, 25) << c.what;
        EXPECT_EQ(settings.trigger.triggerSource2, 20) << c.what;
        QTest::qWait(300);
        EXPECT_TRUE(view->engine()->IsCollecting()) << c.what;
    }
}

// On a 1366 x 768 screen a form has about 960 x 600 pixels beside the docks the program opens
// with: the scope fits there whole, with the second trigger on as well, so that nothing (Data
// Capture, Import, the generator) is cut or needs scrolling to.
TEST_F(HiResScopeViewTest, TheWholeScopeFitsTheRoomOfASmallScreen)
{
    Open();
    const QSize room(960, 600);
    EXPECT_LE(view->minimumSizeHint().height(), room.height());
    EXPECT_LE(view->minimumSizeHint().width(), room.width());
    FindControl<QCheckBox>(view->setupPane(), HiResScopeSetupPane::IdEnableTrigger2)->click();
    ASSERT_TRUE(FindControl<QWidget>(view->setupPane(), HiResScopeSetupPane::IdTrigger2Group)->isVisible());
    EXPECT_LE(view->minimumSizeHint().height(), room.height()) << "with the second trigger";
    view->resize(room);
    QApplication::processEvents();
    for (int id : {View::IdDataCapture, View::IdImport}) {
        QWidget* button = FindControl<QWidget>(view.get(), id);
        EXPECT_TRUE(view->rect().contains(QRect(button->mapTo(view.get(), QPoint(0, 0)), button->size()))) << id;
    }
    // A file on show, its pane in the set-up's place.
    view->setFileChooser([](bool) { return QStringLiteral(QOR_SCOPE_FIXTURES "/hires-two-captures.csv"); });
    FindControl<QPushButton>(view.get(), View::IdImport)->click();
    ASSERT_TRUE(view->offlinePane()->isVisible());
    EXPECT_LE(view->minimumSizeHint().height(), room.height()) << "with a file on show";
    FindControl<QPushButton>(view.get(), View::IdLiveData)->click();
    EXPECT_TRUE(view->setupPane()->isVisible());
}

TEST_F(HiResScopeViewTest, ClosingPutsTheTimeBaseBackForTheNextScope)
{
    Open();
    settings.timeDivision = {0.001, 50};
    settings.rateCode = 6;
    view->close();
    view.reset();
    EXPECT_EQ(settings.timeDivisionIndex(), 1);
    EXPECT_EQ(settings.rateCode, 1);
    EXPECT_FALSE(daq::IDataAcquisition::InstanceExists());
}

}  // namespace
}  // namespace jov::setup::qor

namespace jov::setup::qor {
namespace {

// The roll display on the drive's acquisition over 10 s: the window scrolls with the data while the
// points on the chart stay within what the window holds.
TEST_F(HiResScopeViewTest, RollModeScrollsWithBoundedPoints)
{
    Open();
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), "Roll");
    ASSERT_EQ(view->renderer()->mode(), 4);
    // 200 msec a division at 1 msec a sample: the window holds 4800 samples of each signal.
    ASSERT_EQ(settings.timeDivisionIndex(), 8);
    ASSERT_EQ(settings.rateCode, 4);
    std::size_t most = 0;
    const bool scrolled = QTest::qWaitFor(
        [&] {
            for (int i = 0; i < Chart().seriesCount(); ++i)
                most = std::max(most, static_cast<std::size_t>(PointsOf(i)));
            return Chart().plot()->xAxis->range().upper >= 10000.0;
        },
        40000);
    ASSERT_TRUE(scrolled) << "window at " << Chart().plot()->xAxis->range().lower;
    EXPECT_EQ(Chart().timeRangeWidth(), 4800.0);
    // The newest samples are at the window's right edge, the oldest kept at its left.
    for (int i = 0; i < Chart().seriesCount(); ++i) {
        if (PointsOf(i) == 0)
            continue;
        const QCPRange window = Chart().plot()->xAxis->range();
        EXPECT_GE(Chart().seriesAt(i)->data()->constBegin()->key, window.lower - 1000.0) << i;
        EXPECT_LE(std::prev(Chart().seriesAt(i)->data()->constEnd())->key, window.upper) << i;
    }
    EXPECT_LE(most, 4800u + 1000u);
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// A collection error from the engine's worker reaches the view as a queued call: the stop comes
// first, then the report and the restart at the next rate, which the stop can no longer undo.
TEST_F(HiResScopeViewTest, ACollectionErrorFromTheWorkerStopsReportsAndRestarts)
{
    Open();
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), "Roll");
    settings.rateCode = 6;
    std::thread worker([this] { view->OnErrorCode(100); });
    worker.join();
    // Nothing ran on the worker: the report waits for the user-interface thread.
    EXPECT_TRUE(app.boxes.empty());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app.boxes.empty(); }, 10000));
    EXPECT_TRUE(BoxTexts().join("|").startsWith("Data Collection Failed.\nThe Network connection is too slow."));
    EXPECT_EQ(settings.rateCode, 7);
    EXPECT_TRUE(view->engine()->IsCollecting());
}

// A collection failure of the scope's own, on a drive still connected, is reported (after the
// moment a lost drive would take to be found lost) and offers Run.
TEST_F(HiResScopeViewTest, AFailedTransferOnAConnectedDriveIsReported)
{
    Open();
    std::thread worker([this] { view->OnErrorCode(5); });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app.boxes.empty(); }, 10000));
    EXPECT_EQ(BoxTexts(), QStringList{"Data Collection Failed.\n\nData Acquisition module failed transfer to Drive."});
    EXPECT_FALSE(view->engine()->IsCollecting());
    EXPECT_TRUE(FindControl<QPushButton>(view->setupPane(), HiResScopeSetupPane::IdRunStop)->isEnabled());
}

// After a collection failure the user changes the channels: the scope runs again with them, as
// it would with Run.
TEST_F(HiResScopeViewTest, ChannelsChangedAfterAFailureStartTheAcquisitionAgain)
{
    Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->engine()->IsCollecting(); }, 10000));
    std::thread worker([this] { view->OnErrorCode(5); });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app.boxes.empty(); }, 10000));
    ASSERT_FALSE(view->engine()->IsCollecting());
    view->channelList()->AddChannel(20);
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->engine()->IsCollecting(); }, 10000));
    EXPECT_EQ(view->channelList()->channels(), (std::vector<std::int32_t>{25, 30, 20}));
}

// The grid's division is the time division whatever the window spans: an Auto capture of two, four
// or six channels spans another time at 1 msec a division, and a grid line stands at each ms.
TEST_F(HiResScopeViewTest, TheGridDivisionIsTheTimeDivisionInEveryMode)
{
    Open();
    for (const std::vector<std::int32_t>& added : {std::vector<std::int32_t>{}, {5, 9}, {15, 20}}) {
        for (std::int32_t channel : added)
            view->channelList()->AddChannel(channel);
        for (const QString mode : {"Auto", "Normal", "Single"}) {
            guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), mode);
            if (mode == "Auto") {
                ASSERT_TRUE(QTest::qWaitFor([this] { return PointsOf(Chart().seriesCount() - 1) > 0; }, 20000));
            }
            // Normal and Single wait for a trigger that a motor at rest never fires: the window the
            // set-up drew stays.
            Chart().plot()->replot();
            // Grid lines at the labelled ticks and at the sub-ticks between them.
            const QVector<double> ticks = GridLines();
            ASSERT_GE(ticks.size(), 10) << qPrintable(mode) << " " << added.size();
            for (qsizetype i = 1; i < ticks.size(); ++i)
                EXPECT_NEAR(ticks[i] - ticks[i - 1], 1.0, 1e-9) << qPrintable(mode) << " " << added.size();
        }
        guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), "Auto");
    }
    // Roll's window of 24 divisions of 200 msec: a grid line at each, the labels a few apart.
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), "Roll");
    ASSERT_TRUE(QTest::qWaitFor([this] { return PointsOf(Chart().seriesCount() - 1) > 0; }, 20000));
    Chart().plot()->replot();
    const QVector<double> ticks = GridLines();
    ASSERT_GE(ticks.size(), 24);
    for (qsizetype i = 1; i < ticks.size(); ++i)
        EXPECT_NEAR(ticks[i] - ticks[i - 1], 200.0, 1e-6) << "Roll";
    EXPECT_LE(Chart().plot()->xAxis->tickVector().size(), 13) << "the labels stay apart";
    EXPECT_TRUE(Chart().plot()->xAxis->grid()->subGridVisible());
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// A file paging by itself (fast forward) stops at a press on the chart, and the press grabs
// nothing else.
TEST_F(HiResScopeViewTest, APressOnTheChartStopsTheFastForwardOfAFile)
{
    Open();
    // Three pages of a capture.
    const guitest::ScopeFileFolder folder;
    const QString path = QString::fromStdString(folder.WriteCapture(10000, 0.0001));
    view->setFileChooser([&path](bool) { return path; });
    FindControl<QPushButton>(view.get(), View::IdImport)->click();
    ASSERT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    ImportScopeData::ScopeOfflineDisplayPane& pane = *view->offlinePane();
    FindControl<QToolButton>(&pane, ImportScopeData::ScopeOfflineDisplayPane::IdFastForward)->click();
    ASSERT_TRUE(pane.fastForwardRunning());
    QCustomPlot* plot = Chart().plot();
    QTest::mousePress(plot, Qt::LeftButton, Qt::NoModifier, plot->axisRect()->center());
    EXPECT_FALSE(pane.fastForwardRunning());
    QTest::mouseRelease(plot, Qt::LeftButton, Qt::NoModifier, plot->axisRect()->center());
    EXPECT_EQ(Chart().mouseTrackingState(), BaseQORChart::Idle);
    EXPECT_TRUE(FindControl<QToolButton>(&pane, ImportScopeData::ScopeOfflineDisplayPane::IdNext)->isEnabled());
}

// A file shown offline has no trigger level and nothing the live read-outs measured; back on live
// data the trigger level is there again.
TEST_F(HiResScopeViewTest, AnImportedFileShowsNoLiveTriggerLevelOrReadOuts)
{
    Open();
    guitest::Choose(FindControl<QComboBox>(view.get(), View::IdCursor1Signal), "Channel1: Current Target");
    ASSERT_TRUE(Chart().firstTriggerMarkerShown());
    ASSERT_FALSE(FindControl<QLineEdit>(view.get(), View::IdCursor1Value)->text().isEmpty());
    view->setFileChooser([](bool) { return QStringLiteral(QOR_SCOPE_FIXTURES "/hires-two-captures.csv"); });
    FindControl<QPushButton>(view.get(), View::IdImport)->click();
    ASSERT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    EXPECT_FALSE(Chart().firstTriggerMarkerShown());
    EXPECT_FALSE(Chart().secondTriggerMarkerShown());
    for (int id : {View::IdTimeValue, View::IdCursor1Value, View::IdCursor2Value})
        EXPECT_TRUE(FindControl<QLineEdit>(view.get(), id)->text().isEmpty()) << id;
    FindControl<QPushButton>(view.get(), View::IdLiveData)->click();
    EXPECT_TRUE(Chart().firstTriggerMarkerShown());
    EXPECT_FALSE(Chart().secondTriggerMarkerShown()) << "trigger 2 is off";
}

// A file draws its signals in its own order of colours; back on live data every trace is again in
// the colour of its swatch in the channel list.
TEST_F(HiResScopeViewTest, BackOnLiveDataEveryTraceHasItsSwatchColour)
{
    Open();
    ASSERT_EQ(view->channelList()->channels(), (std::vector<std::int32_t>{25, 30}));
    view->setFileChooser([](bool) { return QStringLiteral(QOR_SCOPE_FIXTURES "/hires-two-captures.csv"); });
    FindControl<QPushButton>(view.get(), View::IdImport)->click();
    ASSERT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    FindControl<QPushButton>(view.get(), View::IdLiveData)->click();
    const std::vector<std::int32_t> live = view->channelList()->channels();
    ASSERT_EQ(live, (std::vector<std::int32_t>{25, 30}));
    for (std::size_t n = 0; n < live.size(); ++n) {
        int index = -1;
        const SignalSeries* series = Chart().findSeries(daq::ToHiResSignalId(live[n]), index);
        ASSERT_NE(series, nullptr) << live[n];
        EXPECT_EQ(series->pen().color(), ChannelColour(static_cast<int>(n) + 1)) << live[n];
    }
}

// A channel added while the drive does not answer: the acquisition cannot start with it, the
// channel list takes it back, and once the drive answers again the scope runs with the channels it
// kept.
TEST_F(HiResScopeViewTest, AChannelTakenBackAfterAFailedStartLeavesTheScopeRunning)
{
    Open();
    ASSERT_TRUE(view->engine()->IsCollecting());
    motion::drivesim::FaultSettings silent;
    silent.dropFraction = 1.0;
    shared_->served->drive.Faults().SetSettings(silent);
    view->channelList()->AddChannel(20);
    shared_->served->drive.Faults().SetSettings({});
    EXPECT_FALSE(BoxTexts().isEmpty());
    EXPECT_EQ(view->channelList()->channels(), (std::vector<std::int32_t>{25, 30})) << "taken back";
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->engine()->IsCollecting(); }, 10000))
        << qPrintable(BoxTexts().join("|"));
    int index = -1;
    ASSERT_NE(Chart().findSeries(daq::ToHiResSignalId(30), index), nullptr);
    Chart().seriesAt(index)->data()->clear();
    EXPECT_TRUE(QTest::qWaitFor([&] { return PointsOf(index) > 0; }, 20000)) << "drawn again";
}

// Auto captures keep coming and each is drawn in place of the one before.
TEST_F(HiResScopeViewTest, AutoModeRedrawsEveryCapture)
{
    Open();
    ASSERT_EQ(view->renderer()->mode(), 3);
    ASSERT_TRUE(QTest::qWaitFor([this] { return PointsOf(Chart().seriesCount() - 1) > 0; }, 20000));
    const int captured = PointsOf(Chart().seriesCount() - 1);
    int replots = 0;
    const QMetaObject::Connection counting =
        QObject::connect(Chart().plot(), &QCustomPlot::afterReplot, [&replots] { ++replots; });
    EXPECT_TRUE(QTest::qWaitFor([&replots] { return replots >= 3; }, 20000));
    QObject::disconnect(counting);
    // Replaced, not appended: a capture's points, not three captures' worth.
    EXPECT_LE(PointsOf(Chart().seriesCount() - 1), captured * 3 / 2);
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// A suite of its own: its drive goes away and its session is disconnected.
class HiResScopeDriveLostTest : public HiResScopeViewTest {};

// The drive stops answering mid-roll: its transfers fail, and the program disconnects and says so
// in its own message, as the main window does on a failed exchange. The scope adds no message of
// its own, keeps the last traces under its off-line label and says how to go on.
TEST_F(HiResScopeDriveLostTest, ADriveLostMidRollGivesOneMessageAndKeepsTheLastTraces)
{
    Open();
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), "Roll");
    ASSERT_TRUE(QTest::qWaitFor([this] { return PointsOf(0) > 100; }, 20000));
    shared_->served->server.SetSilent(true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !view->engine()->IsCollecting(); }, 20000));
    session->Disconnect();
    // Past the timer's tick and the time a failure of the scope's own would wait to be told.
    QTest::qWait(3000);
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    EXPECT_TRUE(view->isOffline());
    EXPECT_GT(PointsOf(0), 100) << "the last traces stay";
    QStringList texts;
    for (int i = 0; i < Chart().plot()->itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(Chart().plot()->item(i)))
            texts << text->text();
    EXPECT_TRUE(texts.contains("Off-Line")) << qPrintable(texts.join("|"));
    EXPECT_TRUE(texts.contains("Connect to the drive again to go on recording.")) << qPrintable(texts.join("|"));
    shared_->served->server.SetSilent(false);
}

// The collector's code 6: the drive's module stopped with no buffer ready (as after a reconnect
// to a drive lost mid-capture). The scope says so, not that the drive rejected a configuration
// nobody wrote, and Run records again.
TEST_F(HiResScopeViewTest, AModuleThatStoppedWithNoBufferReadyIsToldAsARecordingThatStopped)
{
    Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return view->engine()->IsCollecting(); }, 10000));
    std::thread worker([this] { view->OnErrorCode(6); });
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !app.boxes.empty(); }, 10000));
    const QString told = BoxTexts().join("|");
    EXPECT_EQ(told, "Data Collection Failed.\nThe Drive's Data Acquisition module stopped recording before its "
                    "buffers were ready. Press Run to record again.");
    app.boxes.clear();
    auto* run = FindControl<QPushButton>(view->setupPane(), HiResScopeSetupPane::IdRunStop);
    ASSERT_EQ(run->text(), "Run");
    run->click();
    EXPECT_TRUE(QTest::qWaitFor([this] { return view->engine()->IsCollecting(); }, 10000));
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
}

// --- Capture and import

class HiResScopeFilesTest : public HiResScopeViewTest, public guitest::ScopeFileFolder {
protected:
    QPushButton* Button(int id) { return FindControl<QPushButton>(view.get(), id); }
    std::size_t LineCount(const std::string& path)
    {
        std::ifstream in(path);
        std::size_t lines = 0;
        for (std::string line; std::getline(in, line);)
            ++lines;
        return lines;
    }
    bool LiveAgain()
    {
        return view->renderer() != nullptr && view->engine()->IsCollecting() && !view->offlinePane()->isVisible() &&
               !Button(View::IdLiveData)->isVisible() && Button(View::IdDataCapture)->isEnabled() &&
               view->waveformPane()->isEnabled();
    }
};

TEST_F(HiResScopeFilesTest, DataCaptureRecordsTheLiveSignalsAndImportPagesThroughThem)
{
    Open();
    const std::string path = Path("recorded.csv");
    view->setFileChooser([&path](bool) { return QString::fromStdString(path); });
    ASSERT_TRUE(Button(View::IdDataCapture)->isVisible());
    Button(View::IdDataCapture)->click();
    EXPECT_EQ(Button(View::IdDataCapture)->text(), "End Capture");
    ASSERT_TRUE(QTest::qWaitFor([&] { return LineCount(path) > 100; }, 20000));
    Button(View::IdDataCapture)->click();
    EXPECT_EQ(Button(View::IdDataCapture)->text(), "Data Capture");
    EXPECT_TRUE(view->engine()->IsCollecting()) << "ending the capture keeps the scope running";

    Button(View::IdImport)->click();
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    EXPECT_FALSE(view->engine()->IsCollecting());
    EXPECT_EQ(view->renderer(), nullptr);
    EXPECT_TRUE(view->offlinePane()->isVisible());
    EXPECT_TRUE(Button(View::IdLiveData)->isVisible());
    EXPECT_FALSE(Button(View::IdDataCapture)->isEnabled());
    EXPECT_FALSE(view->waveformPane()->isEnabled()) << "no wave while a file shows";
    EXPECT_EQ(view->channelList()->channels(), (std::vector<std::int32_t>{25, 30}));
    // The recorded samples are on the chart.
    int index = -1;
    ASSERT_NE(Chart().findSeries(daq::ToHiResSignalId(30), index), nullptr);
    EXPECT_GT(PointsOf(index), 50);

    Button(View::IdLiveData)->click();
    EXPECT_TRUE(LiveAgain());
    EXPECT_EQ(view->channelList()->channels(), (std::vector<std::int32_t>{25, 30}));
}

// The roll chart, thinned as it rolls, exported: the capture's own layout, one row per time
// drawn with every channel in it, at the time the sample was taken; Import reads it back.
TEST_F(HiResScopeFilesTest, ARollExportHoldsOneRowPerTimeAndImportReadsItBack)
{
    Open();
    guitest::Choose(FindControl<QComboBox>(view->setupPane(), HiResScopeSetupPane::IdMode), "Roll");
    ASSERT_TRUE(QTest::qWaitFor([this] { return PointsOf(0) > 1000 && PointsOf(1) > 1000; }, 20000));
    const std::string path = Path("roll.csv");
    QString error;
    ASSERT_TRUE(Chart().exportCsv(QString::fromStdString(path), error)) << qPrintable(error);
    std::ifstream in(path);
    std::string header;
    std::getline(in, header);
    EXPECT_EQ(header, "RECORD_ID, TIME (s), Current Target (A), Current Measured (A)");
    in.seekg(0);
    daq::CsvCapture capture;
    ASSERT_NO_THROW(capture = daq::ReadCsvCapture(in)) << "every row has every channel";
    ASSERT_GT(capture.rows.size(), 500u);
    // Thinned by whole rows: the times are the samples' own, a whole number of sample periods apart.
    const double period = settings.rateFactor() / 1000.0;
    for (std::size_t i = 1; i < capture.rows.size(); ++i) {
        const double step = (capture.rows[i].time - capture.rows[i - 1].time) / period;
        ASSERT_GT(step, 0.5) << "row " << i;
        ASSERT_NEAR(step, std::round(step), 1e-6) << "row " << i;
    }

    view->setFileChooser([&path](bool) { return QString::fromStdString(path); });
    Button(View::IdImport)->click();
    EXPECT_TRUE(BoxTexts().isEmpty()) << qPrintable(BoxTexts().join("|"));
    EXPECT_TRUE(view->offlinePane()->isVisible());
    EXPECT_GT(PointsOf(0), 100);
}

// An exported picture reads without the window: a legend names each channel with its scale a
// division, the time axis its unit; the grid has no numbers of its own, which would read as values
// of a channel whatever its scale.
TEST_F(HiResScopeFilesTest, AnExportedPictureNamesItsChannelsScalesAndTimeUnit)
{
    Open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return PointsOf(0) > 0; }, 20000));
    // The second channel at 2 A a division, the step after 1 A.
    settings.channelRecord(30).scaleStep += 1;
    view->engine()->Stop();
    QCustomPlot& plot = *Chart().plot();
    EXPECT_FALSE(plot.yAxis->tickLabels());
    EXPECT_EQ(plot.xAxis->label(), "Time (ms)");
    EXPECT_EQ(Chart().exportLegend(), (QStringList{"Current Target  1 A/Div", "Current Measured  2 A/Div"}));

    const QString path = QString::fromStdString(Path("chart.png"));
    QString error;
    plot.replot();
    // At the size the export writes (at least 640 x 480).
    const QImage before = plot.toPixmap(std::max(plot.width(), 640), std::max(plot.height(), 480)).toImage();
    ASSERT_TRUE(Chart().exportPng(path, error)) << qPrintable(error);
    const QImage written(path);
    ASSERT_EQ(written.size(), before.size());
    const QRect corner(before.width() / 2, 0, before.width() / 2, before.height() / 3);
    EXPECT_NE(written.copy(corner), before.copy(corner).convertToFormat(written.format())) << "a legend in the corner";
    EXPECT_EQ(plot.legend->visible(), false) << "the window shows no legend";
    EXPECT_EQ(Chart().seriesAt(0)->name(), "Current Target") << "the channel keeps its name";
}

TEST_F(HiResScopeFilesTest, AFailedOrCancelledImportGoesBackToTheLiveScope)
{
    Open();
    struct Case {
        std::string path;
        const char* box;
    };
    for (const Case& c :
         {Case{"", ""}, Case{QOR_SCOPE_FIXTURES "/hires-time-only.csv", "DataFile does not have data-samples"},
          Case{QOR_SCOPE_FIXTURES "/hires-unknown-signal.csv", "Parsing signal failed."},
          Case{Path("missing.csv"), "could not be opened"}}) {
        app.boxes.clear();
        view->setFileChooser([&c](bool) { return QString::fromStdString(c.path); });
        Button(View::IdImport)->click();
        EXPECT_EQ(BoxTexts().join("|").contains(QString::fromLatin1(c.box)), true) << qPrintable(BoxTexts().join("|"));
        EXPECT_EQ(BoxTexts().size(), c.box[0] ? 1 : 0) << c.path;
        EXPECT_TRUE(LiveAgain()) << c.path;
    }
}

TEST_F(HiResScopeFilesTest, ACaptureThatCannotRecordOrIsStoppedSaysSo)
{
    Open();
    view->setFileChooser([this](bool) { return QString::fromStdString(Path("no/such/folder/x.csv")); });
    Button(View::IdDataCapture)->click();
    EXPECT_TRUE(BoxTexts().join("|").startsWith("Invalid File Path: ")) << qPrintable(BoxTexts().join("|"));
    EXPECT_EQ(Button(View::IdDataCapture)->text(), "Data Capture");
    EXPECT_FALSE(view->capturing());

    // Every stop of the engine ends its file: the button goes back by itself.
    view->setFileChooser([this](bool) { return QString::fromStdString(Path("stopped.csv")); });
    Button(View::IdDataCapture)->click();
    ASSERT_TRUE(view->capturing());
    view->engine()->Stop();
    EXPECT_TRUE(QTest::qWaitFor([this] { return Button(View::IdDataCapture)->text() == "Data Capture"; }, 5000));
    EXPECT_FALSE(view->capturing());
}

}  // namespace
}  // namespace jov::setup::qor
