// The auto-tune pages with a scripted tuner that calls back from its own thread, as the tuning
// procedures do: the run's buttons, questions, progress and cancel, the gains' limits, the record
// and what reaches the gains pane; the set-up page; and a velocity page on a drive whose current
// loop has not been tuned.

#include "app/controls/CJOVNumEdit.h"
#include "app/controls/CJOVSlider.h"
#include "app/controls/GenericProgressDialog.h"
#include "gui/tuning/LoopGainEditors.h"
#include "gui/tuning/ResultChartPanes.h"
#include "gui/charts/QCustomPlot.h"
#include "gui/tuning/ResponseCharts.h"
#include "gui/tuning/TunedDriveFixture.h"
#include "gui/tuning/AutoTuneTestSupport.h"
#include "gui/tuning/autotune/AutoTunePages.h"
#include "gui/tuning/autotune/AutoTuneSetupView.h"
#include "gui/tuning/autotune/LoopResultsPanes.h"
#include "model/electrical/Motor.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "procedures/autotune/AutoTuneBase.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace jov::setup::qor::guitest {
namespace {

namespace AT = motion::host::AutoTune;
using Pane = AutoTuneResultsPaneBase;

// What the scripted tuners of a test do, and what they were handed.
struct Script {
    // Open- and closed-loop runs deliver this record (else an error) after progress 100.
    AT::AutoTuneResults runRecord;
    // Like runRecord and calculated, this is neither atomic nor under the lock. Set it before the
    // click that starts a run, because Play() reads it from the worker thread without
    // synchronisation.
    bool runFails = false;
    // A run waits here until the test lets it go (or it is stopped).
    std::atomic<bool> hold{false};
    // Handed back unchanged by CalculateGains(), whatever bandwidth or margin the page asks for. A
    // test that wants gains above a limit puts them here before it clicks.
    AT::LoopGains calculated;
    // Guards analysed alone. The counters and hold are atomics and need no lock.
    std::mutex lock;
    std::vector<AT::LoopGains> analysed;  // the gains each analysis was given
    // Counts constructed tuners, whether or not they ever run, so a test can tell "no tuner was
    // built" from "a tuner was built but not started".
    std::atomic<int> made{0};
    // Counts entries into Play(). Open- and closed-loop runs both add to it; an analysis does not.
    std::atomic<int> started{0};
};

// An open-loop record with an identified plant, responses and a step.
AT::AutoTuneResults IdentifiedRecord()
{
    AT::AutoTuneResults record;
    // The last value, 5e-5, is also the spacing of the step samples below, so the model and the
    // recorded step share one sample time.
    record.plantModel = {{0.0, 0.02, 0.02}, {1.0, -1.9, 0.91}, 5e-5};
    for (int i = 0; i < 20; ++i) {
        // Twenty points spaced evenly on a logarithmic axis, each 1.3 times the one before: from 5
        // at i = 0 to about 731 at i = 19.
        const double f = 5.0 * std::pow(1.3, i);
        // Gain and phase both fall smoothly with f. The first point, f = 5, gives about -0.42 dB
        // and -2.1 degrees; f = 100 would give -6.02 dB and -22.5 degrees. Measurement and model
        // get identical points, so either one is enough to fill a chart.
        record.measuredResponse.push_back({f, -20.0 * std::log10(1 + f / 100), -45.0 * f / (f + 100)});
        record.modelResponse.push_back({f, -20.0 * std::log10(1 + f / 100), -45.0 * f / (f + 100)});
    }
    // The samples run from 0 to 99 * 5e-5 = 4.95 ms, nearly five of the 1 ms time constants, so
    // the response ends at about 0.993 of its target of 1.0.
    for (int i = 0; i < 100; ++i) {
        const double t = i * 5e-5;
        record.measuredStep.push_back({t, 1.0, 1.0 - std::exp(-t / 1e-3)});
        record.modelStep.push_back({t, 1.0, 1.0 - std::exp(-t / 1e-3)});
    }
    return record;
}

// A tuner whose runs and analyses follow the script, calling back from its own worker thread (a
// run) or from the thread that analyses: with progress 100 before the record, as the procedures do.
class ScriptedTuner : public AT::AutoTuneBase {
public:
    // The record is taken by value: the tuner works on its own copy, and later changes to the
    // pane's record do not reach it.
    ScriptedTuner(AT::IAutoTuneSubscriber* subscriber, std::shared_ptr<Script> script, AT::AutoTuneResults record)
        : AutoTuneBase(subscriber), script_(std::move(script)), results_(std::move(record))
    {
        ++script_->made;
    }
    // The worker has to be stopped here and not left to the base destructor. By the time that one
    // runs, script_ and results_ are already destroyed, and a Play() still in its loop would read
    // them.
    ~ScriptedTuner() override { StopForDestruction(); }

    void Abort() override { Stop(); }
    bool IsIdle() override { return !Poll(); }
    // Runs entirely on the calling thread and calls the subscriber before it returns. It notes the
    // gains it was given, copies the source and fills in the closed-loop fields, so the gains come
    // back exactly as the page passed them in.
    void AnalyzeClosedLoop(const AT::AutoTuneResults& source) override
    {
        {
            // The inner block releases the lock before OnResults() is called. The mutex is not
            // recursive, so a subscriber that started another analysis from that callback would
            // otherwise deadlock.
            std::lock_guard guard(script_->lock);
            script_->analysed.push_back(source.gains);
        }
        AT::AutoTuneResults analysed = source;
        // Deliberately not a whole number: the one-click test expects the page's record to hold
        // 212.0, which shows that the page rounds the bandwidth it receives.
        analysed.bandwidth = 211.6;
        analysed.closedLoopModel = {{0.1, 0.1}, {-0.8, 1.0}, 5e-5};
        // The closed-loop curves are the source's open-loop ones under other names. They fill the
        // charts but say nothing about the gains that were analysed.
        analysed.measuredClosedLoopStep = source.measuredStep;
        analysed.modelClosedLoopStep = source.modelStep;
        analysed.measuredClosedLoopResponse = source.measuredResponse;
        analysed.modelClosedLoopResponse = source.modelResponse;
        Subscriber()->OnResults(analysed);
    }
    // Returns the record the tuner was created with. Play() delivers its record through the
    // subscriber and leaves this one alone.
    const AT::AutoTuneResults& GetResults() const override { return results_; }
    AT::LoopGains CalculateGains(const AT::AutoTuneResults&, double, double) override { return script_->calculated; }
    void RunOpenLoop() override { Play(); }
    // The gains are ignored and do not appear in Script::analysed, which holds what
    // AnalyzeClosedLoop() was given and nothing else.
    void RunClosedLoop(const AT::LoopGains&) override { Play(); }

private:
    // The scripted run: progress 30, an optional wait, progress 100, a short gap, then one error
    // or one record. A run that is stopped during the wait reports nothing after the 30.
    void Play()
    {
        // Counted before the wait, so a test can see that a held run has really begun before it
        // cancels it.
        ++script_->started;
        Subscriber()->OnProgress(30);
        // Polls every 2 ms and ends in one of two ways: the test clears hold, or the tuner is
        // stopped. Without the IsRunning() check a cancelled run whose hold is still set would
        // never finish.
        while (script_->hold && IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Tells the two ways out of the wait apart: a stopped run must not go on to report 100 or
        // deliver a record.
        if (!IsRunning())
            return;
        Subscriber()->OnProgress(100);
        // The window between the procedure's 100 % and its record, where a reader that trusted
        // the 100 would find the old record.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        // A failing run also reaches 100 first, so the page has to cope with an error that arrives
        // after apparent completion. The return keeps it from delivering a record as well.
        if (script_->runFails) {
            Subscriber()->OnError(5, "The drive refused the excitation.");
            return;
        }
        Subscriber()->OnResults(script_->runRecord);
    }

    // Shared with the pane, the view and the test, so the counters can still be read after the
    // page has dropped its tuner.
    std::shared_ptr<Script> script_;
    AT::AutoTuneResults results_;
};

// A loop's page whose results pane runs the scripted tuner instead of the loop's procedure.
template <typename LoopPane>
class ScriptedResultsPane : public LoopPane {
public:
    ScriptedResultsPane(mfcext::mvc::IFormSession& session, std::shared_ptr<Script> script, QWidget* parent)
        : LoopPane(session, parent), script_(std::move(script))
    {}
    // Both numbers are ignored. The pane passes itself as the subscriber and a copy of its current
    // record, which must exist because it is dereferenced. The "this->" is needed: record()
    // belongs to a base that depends on a template parameter and would not be found without it.
    std::unique_ptr<AutoTuneResultsPaneBase::Tuner> CreateTuner(double, double) override
    {
        return std::make_unique<ScriptedTuner>(this, script_, *this->record());
    }

private:
    std::shared_ptr<Script> script_;
};

// A loop's page that differs from the real one in a single point: the results pane it creates.
// Buttons, gains pane and apply are those of LoopView, which is what the tests exercise.
template <typename LoopView, typename LoopPane>
class ScriptedView : public LoopView {
public:
    ScriptedView(mfcext::mvc::IFormSession* session, std::shared_ptr<Script> script)
        : LoopView(session), script_(std::move(script))
    {}

protected:
    // Takes effect only once LoopView's constructor has finished: a virtual call made from inside
    // it would reach LoopView's own version, and script_ is not yet set at that point.
    AutoTuneResultsPaneBase* CreateResultsPane(mfcext::mvc::IFormSession& session) override
    {
        return new ScriptedResultsPane<LoopPane>(session, script_, this);
    }

private:
    std::shared_ptr<Script> script_;
};

using ScriptedCurView = ScriptedView<AutoTuneCurView, AutoTuneCurResultsPane>;
using ScriptedVelView = ScriptedView<AutoTuneVelView, AutoTuneVelResultsPane>;

// Each test gets a connected drive and a script of its own. The usual order is to adjust the
// script, open a page, click, then look at the pane, the message boxes in app.boxes and the
// script's counters.
class AutoTunePages : public TunedDriveFixture {
protected:
    // Every test starts with a script whose runs succeed with a full record; a test that needs
    // something else changes the script afterwards.
    void SetUp() override
    {
        Connect(kDampeningLoops);
        script->runRecord = IdentifiedRecord();
    }
    std::unique_ptr<ScriptedCurView> OpenCurrentPage() { return OpenPage<ScriptedCurView>(*formSession, script); }
    std::unique_ptr<ScriptedVelView> OpenVelocityPage() { return OpenPage<ScriptedVelView>(*formSession, script); }
    template <typename View>
    std::unique_ptr<View> Open()
    {
        // No script is passed, so the page builds its own results pane and tuner. The tests that
        // open a page this way never start a run.
        return OpenPage<View>(*formSession);
    }
    static QPushButton* Button(QWidget* pane, int id) { return mfcext::mvc::FindControl<QPushButton>(pane, id); }
    static CJOVNumEdit* NumEdit(QWidget* pane, int id) { return mfcext::mvc::FindControl<CJOVNumEdit>(pane, id); }
    // Clicks and lets the run (behind its modal progress window) and what it posted finish.
    static void Click(QPushButton* button)
    {
        // click() returns only when its handlers have, and the run sits behind a modal window
        // inside them. The events processed next deliver what the worker queued, so callers can
        // check results straight away.
        button->click();
        QApplication::processEvents();
    }
    std::vector<QString> BoxTexts() const
    {
        std::vector<QString> texts;
        for (const auto& box : app.boxes)
            texts.push_back(box.text);
        return texts;
    }
    // One non-empty graph on any chart is enough; it does not show that every chart was filled.
    static bool ChartsHaveData(const AutoTuneResultsPaneBase& pane)
    {
        for (AutoTuneScopeChart* chart : pane.chartPane()->charts())
            for (int graph = 0; graph < chart->plot()->graphCount(); ++graph)
                if (!chart->plot()->graph(graph)->data()->isEmpty())
                    return true;
        return false;
    }

    // GoogleTest builds a new fixture object for each test, so the counters start from zero every
    // time.
    std::shared_ptr<Script> script = std::make_shared<Script>();
};

TEST_F(AutoTunePages, EqualTestFrequenciesRefuseBothRunsAndStartNothing)
{
    const auto view = OpenCurrentPage();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    // Taken after the page has opened, so a tuner built while opening would not be mistaken for
    // one built by the refused clicks.
    const int made = script->made;
    NumEdit(pane, Pane::IdMinFreq)->SetValue(100);
    NumEdit(pane, Pane::IdMaxFreq)->SetValue(100);
    for (const int button : {Pane::IdIdentify, Pane::IdAutoTune}) {
        app.boxes.clear();
        Click(Button(pane, button));
        // Exactly one box: the refusal comes before the notification that would ask whether to
        // start.
        ASSERT_EQ(app.boxes.size(), 1u) << button;
        EXPECT_EQ(app.boxes[0].text, "Max Frequency must be less the Min Frequency for Identification.");
        EXPECT_EQ(app.boxes[0].title, "AutoTune Error");
        EXPECT_EQ(app.boxes[0].icon, QMessageBox::Critical);
    }
    EXPECT_EQ(script->made, made);
    EXPECT_EQ(script->started, 0);
}

// A test frequency typed beyond the page's range is refused with the bound it may reach, and the
// field gets back the frequency it had: the bound put in would leave both frequencies equal.
TEST_F(AutoTunePages, ATestFrequencyOutOfRangeIsRefusedAndTheLastOneComesBack)
{
    const auto view = OpenCurrentPage();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    CJOVNumEdit* minimum = NumEdit(pane, Pane::IdMinFreq);
    const double before = minimum->Value();
    // The text is kept as well as the value, because a field could restore its number and still
    // display what was typed.
    const QString shown = minimum->text();
    const double highest = pane->GetMaxFrequencyLimit();
    // One entry beyond each end of the range: twice the upper limit, then -1 below the lower one.
    for (const QString& typed : {QString::number(highest * 2), QStringLiteral("-1")}) {
        minimum->setFocus();
        minimum->selectAll();
        QTest::keyClicks(minimum, typed);
        QTest::keyClick(minimum, Qt::Key_Return);
        EXPECT_EQ(minimum->Value(), before) << typed.toStdString();
        EXPECT_EQ(minimum->text(), shown) << typed.toStdString();
    }
    // The loop ended with -1, so the message that remains names the lower bound. The upper bound
    // needs its own entry below.
    EXPECT_EQ(minimum->LastInvalidMessage(),
              QStringLiteral("Value must be at least %1.").arg(QString::number(pane->GetMinFrequencyLimit(), 'g', 6)));
    minimum->selectAll();
    QTest::keyClicks(minimum, QString::number(highest * 2));
    QTest::keyClick(minimum, Qt::Key_Return);
    EXPECT_EQ(minimum->LastInvalidMessage(),
              QStringLiteral("Value must be at most %1.").arg(QString::number(highest, 'g', 6)));
    // A frequency within the range is taken.
    minimum->selectAll();
    QTest::keyClicks(minimum, QStringLiteral("20"));
    QTest::keyClick(minimum, Qt::Key_Return);
    EXPECT_EQ(minimum->Value(), 20.0);
}

// A limit the run takes its size from that is 0 refuses the run at once, naming the limit and where
// it is set; nothing is asked and nothing starts. A limit set while the page is open counts.
TEST_F(AutoTunePages, ALimitTheRunNeedsAtZeroRefusesAtOnceAndOneSetWithThePageOpenCounts)
{
    struct Case {
        const char* page;
        double continuousCurrent;
        double velocityLimit;
        const char* named;
    };
    // A zero current limit stops both pages. The third row allows 0.5 A, so the velocity limit is
    // the one thing left to refuse the run.
    const Case cases[] = {
        {"current", 0.0, 1e5, "the drive's Continuous Current limit is 0.00 A"},
        {"velocity", 0.0, 1e5, "the drive's Continuous Current limit is 0.00 A"},
        {"velocity", 0.5, 0.0, "the drive's Positive Velocity Limit is 0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.named);
        // Applied before the page opens, so the page meets the zero limit from the start; the call
        // further down changes the limits under an open page.
        ASSERT_TRUE(ApplyTuningLimits(*formSession, c.continuousCurrent, c.velocityLimit));
        std::unique_ptr<AutoTuneViewBase> view;
        if (std::string(c.page) == "current")
            view = OpenCurrentPage();
        else
            view = OpenVelocityPage();
        AutoTuneResultsPaneBase* pane = view->resultsPane();
        // The counter carries on through the cases. Each one ends with a single successful run, so
        // the starting values are 0, 1 and 2, and the checks compare against this one.
        const int started = script->started;
        for (const int button : {Pane::IdIdentify, Pane::IdAutoTune}) {
            app.boxes.clear();
            Click(Button(pane, button));
            ASSERT_EQ(app.boxes.size(), 1u) << button;
            EXPECT_EQ(app.boxes[0].title, "AutoTune Error");
            EXPECT_EQ(app.boxes[0].icon, QMessageBox::Critical);
            EXPECT_TRUE(app.boxes[0].text.startsWith(QStringLiteral("AutoTune cannot start: ") + c.named))
                << app.boxes[0].text.toStdString();
            EXPECT_TRUE(app.boxes[0].text.contains("Limits > ")) << app.boxes[0].text.toStdString();
        }
        EXPECT_EQ(script->started, started);
        EXPECT_FALSE(pane->hasTuner());

        // The engineer sets the limits on their forms with the page still open: the next run asks
        // to start with the new excitation, and runs.
        ASSERT_TRUE(ApplyTuningLimits(*formSession, 0.75, 1e5));
        app.boxes.clear();
        Click(Button(pane, Pane::IdIdentify));
        ASSERT_FALSE(app.boxes.empty());
        EXPECT_EQ(app.boxes[0].title, "AutoTune Notification") << app.boxes[0].text.toStdString();
        // The notification must quote the 0.75 A just applied; an amplitude remembered from when
        // the page opened would still be 0 or 0.5.
        EXPECT_TRUE(app.boxes[0].text.contains("0.75 Amps")) << app.boxes[0].text.toStdString();
        EXPECT_EQ(script->started, started + 1);
    }
}

TEST_F(AutoTunePages, CancelInTheNotificationStartsNothing)
{
    const auto view = OpenCurrentPage();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    // Applies to each box the page shows from here on, so both buttons are answered with Cancel.
    app.boxAnswer = QMessageBox::Cancel;
    for (const int button : {Pane::IdIdentify, Pane::IdAutoTune}) {
        app.boxes.clear();
        Click(Button(pane, button));
        ASSERT_EQ(app.boxes.size(), 1u);
        EXPECT_EQ(app.boxes[0].title, "AutoTune Notification") << app.boxes[0].text.toStdString();
        EXPECT_TRUE(app.boxes[0].text.startsWith("AutoTune will enable the bridge, move the motor to 0 electrical"));
    }
    EXPECT_EQ(script->started, 0);
    EXPECT_FALSE(pane->resultsAvailable());
    // A cancelled start must leave no trace in the session either, since other pages could look
    // the record up there.
    EXPECT_EQ(session->FindAutoTuneResults(Pane::CurrentLoop), nullptr);
}

TEST_F(AutoTunePages, IdentificationShowsTheRecordDeliveredAfterTheHundredAndLeavesTheSlidersDisabled)
{
    const auto view = OpenCurrentPage();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    EXPECT_FALSE(Button(pane, Pane::IdTransferFunc)->isVisible());
    Click(Button(pane, Pane::IdIdentify));
    EXPECT_EQ(script->started, 1);
    EXPECT_EQ(BoxTexts().size(), 1u);  // the notification alone
    // The record came after the procedure's 100 %: the pane has it all the same.
    EXPECT_TRUE(pane->resultsAvailable());
    // The scripted record has 20 points, so equal sizes show that the delivered record replaced
    // the one the pane had before the run.
    EXPECT_EQ(pane->record()->measuredResponse.size(), script->runRecord.measuredResponse.size());
    // Compares pointers: the session and the pane share one record and do not hold two equal
    // copies.
    EXPECT_EQ(session->FindAutoTuneResults(Pane::CurrentLoop), pane->record());
    EXPECT_TRUE(Button(pane, Pane::IdTransferFunc)->isVisible());
    EXPECT_TRUE(ChartsHaveData(*pane));
    // An identification leaves mode 0; the one-click auto-tune test expects 1.
    EXPECT_EQ(pane->mode(), 0);
    // An identification computes no gains: sliders and the page's buttons stay disabled.
    for (int i = 0; i < view->gainsPane()->sliderCount(); ++i)
        EXPECT_FALSE(view->gainsPane()->slider(i)->IsSliderEnabled());
    EXPECT_FALSE(view->evaluateButton()->isEnabled());
    EXPECT_FALSE(view->verifyButton()->isEnabled());
}

TEST_F(AutoTunePages, CancellingTheProgressDropsTheRunAndKeepsTheCharts)
{
    const auto view = OpenCurrentPage();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    Click(Button(pane, Pane::IdIdentify));
    ASSERT_TRUE(ChartsHaveData(*pane));
    // Keeps the record of the first run, so that the check after the cancel can ask for the same
    // object and not just equal contents.
    const auto shown = pane->record();

    script->hold = true;
    // Makes the second run's record differ from the first, with no measured response in it.
    script->runRecord.measuredResponse.clear();
    // The click below blocks behind the modal progress window, so the cancel has to come from a
    // timer that fires in that window's event loop.
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        // Waits for a visible window and for the second run to have entered Play(). Rejecting
        // earlier would test a run that had not begun.
        if (pane->progressDialog() != nullptr && pane->progressDialog()->isVisible() && script->started == 2)
            pane->progressDialog()->reject();
    });
    cancel.start(5);
    Click(Button(pane, Pane::IdIdentify));
    cancel.stop();
    QApplication::processEvents();
    EXPECT_EQ(script->started, 2);
    EXPECT_FALSE(pane->hasTuner());
    EXPECT_EQ(pane->record(), shown);
    EXPECT_TRUE(ChartsHaveData(*pane));
    EXPECT_EQ(BoxTexts().size(), 2u);  // the two notifications, no error
}

TEST_F(AutoTunePages, OneClickAutoTuneClampsGainsAboveTheLimitAndPutsThemOnTheSliders)
{
    const auto view = OpenCurrentPage();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    struct Case {
        double kiShare;  // of the limit
        bool warned;
    };
    // A Ki exactly at its limit must pass without a warning, and one at 1.5 times the limit must
    // warn and be cut back. Both passes use the same page, so the second finds the plant already
    // identified.
    for (const Case c : {Case{1.0, false}, Case{1.5, true}}) {
        app.boxes.clear();
        // Kp comes first and Ki second, the order the checks on values[1] and slider(1) rely on.
        // Kp stays at half its limit, so Ki alone can cause a warning.
        script->calculated.values = {0.5 * pane->GetMaxKp(), c.kiShare * pane->GetMaxKi(), 0, 0, 0, 0};
        Click(Button(pane, Pane::IdAutoTune));
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->evaluateButton()->isEnabled(); }, 10000)) << c.kiShare;
        std::vector<QString> warnings;
        for (const auto& box : app.boxes)
            if (box.title == "Ki is over limit")
                warnings.push_back(box.text);
        // Counted by title, because the first pass also shows the notification box.
        ASSERT_EQ(warnings.size(), c.warned ? 1u : 0u) << c.kiShare;
        if (c.warned) {
            EXPECT_EQ(warnings[0], QString::asprintf("Calculated Ki value %.4f is exceeded maximum allowed %.4f. Ki is "
                                                     "set to maximum allowed",
                                                     c.kiShare * pane->GetMaxKi(), pane->GetMaxKi()));
        }
        // The analysis got the limit, and the sliders show what it gave back.
        std::lock_guard guard(script->lock);
        EXPECT_DOUBLE_EQ(script->analysed.back().values[1], pane->GetMaxKi());
        CJOVGainsSlider* ki = view->gainsPane()->slider(1);
        EXPECT_TRUE(ki->IsSliderEnabled());
        // The slider moves in steps, so its gain may differ from the limit by up to one step of
        // its resolution.
        EXPECT_NEAR(ki->GetGain(), pane->GetMaxKi(), view->gainsPane()->editor().resolution(1));
        EXPECT_TRUE(pane->runComplete());
        EXPECT_EQ(pane->mode(), 1);
        // The analysis reported 211.6; the page keeps it as a whole number.
        EXPECT_EQ(pane->record()->bandwidth, 212.0);
    }
    // The first one-click auto-tune identified the plant first; the second used the model.
    EXPECT_EQ(script->started, 1);
}

TEST_F(AutoTunePages, AMovedSliderGoesIntoTheRecordAndMarksThePageOnceARunCompleted)
{
    const auto view = OpenCurrentPage();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    CJOVGainsSlider* kp = view->gainsPane()->slider(0);
    // A quarter of each limit leaves room to move Kp up to half without meeting the clamp.
    script->calculated.values = {0.25 * pane->GetMaxKp(), 0.25 * pane->GetMaxKi(), 0, 0, 0, 0};
    Click(Button(pane, Pane::IdAutoTune));
    ASSERT_TRUE(QTest::qWaitFor([&] { return kp->IsSliderEnabled(); }, 10000));
    // Clears any mark the auto-tune left behind, so the mark checked at the end can come only from
    // the slider.
    view->MarkModified(false);
    // Picks a value that lies on the slider's own scale near half the maximum. A number between
    // two steps could be moved to a neighbour.
    const double wanted = kp->Scale()[kp->IndexFor(0.5 * pane->GetMaxKp())];
    Type(kp->Edit(), QString::number(wanted, 'g', 12));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->record()->gains.values[0] == kp->GetGain(); }, 5000));
    EXPECT_TRUE(view->IsMarkedModified());
}

TEST_F(AutoTunePages, AnApplyTheDriveRefusesSaysSoAndKeepsThePageModified)
{
    const auto view = OpenCurrentPage();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    script->calculated.values = {0.5 * pane->GetMaxKp(), 0.5 * pane->GetMaxKi(), 0, 0, 0, 0};
    Click(Button(pane, Pane::IdAutoTune));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->evaluateButton()->isEnabled(); }, 10000));
    view->MarkModified(true);
    // Drops the boxes of the auto-tune, so the ones looked at below come from the apply.
    app.boxes.clear();
    // The drive is silent for the apply alone. It is switched back before the first assertion,
    // because a failing ASSERT leaves the test at once and would skip the reset.
    Faults().SetSilent(true);
    view->OnApplyChanges();
    Faults().SetSilent(false);
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.back().title, "Apply Failed");
    EXPECT_EQ(app.boxes.back().text, "Failed to apply changes.");
    EXPECT_FALSE(view->LastApplySucceeded());
    EXPECT_TRUE(view->IsMarkedModified());
    EXPECT_FALSE(static_cast<LoopResultsPane*>(pane)->applied());
}

TEST_F(AutoTunePages, AnErrorOfTheRunIsShownOnceAndTheRunFails)
{
    const auto view = OpenCurrentPage();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    script->runFails = true;
    Click(Button(pane, Pane::IdIdentify));
    // The notification comes first and the run's error second. A third box would mean that the
    // error was reported twice.
    ASSERT_EQ(app.boxes.size(), 2u);
    EXPECT_EQ(app.boxes[1].text, "The drive refused the excitation.");
    EXPECT_EQ(app.boxes[1].title, "AutoTune Error");
    EXPECT_FALSE(pane->resultsAvailable());
    EXPECT_EQ(session->FindAutoTuneResults(Pane::CurrentLoop), nullptr);
}

TEST_F(AutoTunePages, VelocityPageWithoutACurrentLoopRecordCannotStart)
{
    const auto view = Open<AutoTuneVelView>();
    AutoTuneResultsPaneBase* pane = view->resultsPane();
    // Nothing has been clicked yet: opening the page is enough to bring up the message.
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, "Failed to start autotune: Cannot Velocity Loop AutoTune without first running "
                                 "Current Loop AutoTune.");
    EXPECT_EQ(app.boxes[0].title, "AutoTune Error");
    EXPECT_FALSE(Button(pane, Pane::IdIdentify)->isEnabled());
    EXPECT_FALSE(Button(pane, Pane::IdAutoTune)->isEnabled());
    EXPECT_EQ(pane->GetMaxBandwidthLimit(), 0.0);
    EXPECT_FALSE(Button(pane, Pane::IdTransferFunc)->isVisible());
    EXPECT_EQ(pane->chartPane()->charts().size(), 2u);  // "Magnitude And Phase", empty
}

TEST_F(AutoTunePages, TheVelocityExcitationIsTheCurrentAmplitudeUpToOneAmpere)
{
    struct Case {
        double amplitude;
        double step;
    };
    // An amplitude of 0.4 A is used as it is, while 2.5 A gives a step of 1.0 A. The text checked
    // below still names the full 2.50 A, so the cap applies to the step and not to the excitation
    // wave.
    for (const Case c : {Case{0.4, 0.4}, Case{2.5, 1.0}}) {
        ASSERT_TRUE(ApplyTuningLimits(*formSession, c.amplitude, 1e5));
        AutoTuneVelResultsPane pane(*formSession);
        // Within the drive's current resolution.
        EXPECT_NEAR(pane.GetStepAmplitude(0), c.step, 1e-3) << c.amplitude;
        EXPECT_TRUE(pane.GetIdentifyText().startsWith(QString::asprintf(
            "AutoTune will enable the bridge, and command an excitation wave of %.2f Amps.", c.amplitude)));
    }
}

// The velocity page's dampening at the top of its slider is off, and reads so, as on the gain-set
// form.
TEST_F(AutoTunePages, TheVelocityPagesDampeningAtTheTopReadsOff)
{
    const auto view = OpenVelocityPage();
    CJOVGainsSlider* dampening = nullptr;
    // Found by its title and not by a fixed index, so the test does not depend on the order of the
    // sliders.
    for (int i = 0; i < view->gainsPane()->sliderCount(); ++i) {
        auto* title = mfcext::mvc::FindControl<QLabel>(view->gainsPane()->slider(i), CJOVSlider::IdTitle);
        if (title != nullptr && title->text().startsWith("Damping"))
            dampening = view->gainsPane()->slider(i);
    }
    ASSERT_NE(dampening, nullptr);
    const LoopGainEditor& editor = view->gainsPane()->editor();
    // A precondition, like the next one: "Off" is expected only if this gain counts its top as off
    // and the drive's value actually sits there.
    ASSERT_TRUE(editor.offAtTop(VelocityLoopEditor::Gain3));
    ASSERT_EQ(dampening->GetGain(), editor.maximum(VelocityLoopEditor::Gain3)) << "the drive's dampening is off";
    EXPECT_EQ(dampening->Edit()->text(), QStringLiteral("Off"));
}

// A label with a mnemonic shows its "&" unless it names the control it leads to.
TEST_F(AutoTunePages, EveryLabelWithAMnemonicLeadsToItsControl)
{
    const auto view = OpenVelocityPage();
    for (const QLabel* label : view->findChildren<QLabel*>()) {
        // A doubled "&&" is Qt's way of writing a plain ampersand, so it is taken out first:
        // "Magnitude && Phase" has no mnemonic, "&Gain" has one. The removal works on a copy and
        // leaves the label as it was.
        const QString text = QString(label->text()).remove(QStringLiteral("&&"));
        // Rich text is left out because there "&" begins an entity such as "&nbsp;" and not a
        // mnemonic.
        if (label->textFormat() != Qt::RichText && text.contains(QLatin1Char('&'))) {
            EXPECT_NE(label->buddy(), nullptr) << qPrintable(label->text());
        }
    }
}

TEST_F(AutoTunePages, SetupPageShowsTheMotorAndTheCaptureSwitchOnlyWithHiddenFeatures)
{
    // The page reads the motor group's transfer; the working copy is edited after it exists.
    formSession->GetTransferSet()->EnsureTransfer(transfer::kMotorGroup);
    // This is the working copy the page reads, so the values have to be in place before the page
    // opens.
    auto& motor = Motor(1);
    motor.manufacturer = "Kollwerk";
    motor.model = "KB-60";
    motor.poles = 0.5;
    motor.peakCurrent = 9;
    const auto view = Open<AutoTuneSetupView>();
    const auto text = [&](int id) { return mfcext::mvc::FindControl<QLineEdit>(view.get(), id)->text(); };
    EXPECT_EQ(mfcext::mvc::FindControl<QComboBox>(view.get(), AutoTuneSetupView::IdMotorType)->currentText(),
              "Brushless");
    EXPECT_EQ(text(AutoTuneSetupView::IdManufacturer), "Kollwerk");
    EXPECT_EQ(text(AutoTuneSetupView::IdModel), "KB-60");
    EXPECT_EQ(text(AutoTuneSetupView::IdPeakCurrent), "9");
    EXPECT_EQ(text(AutoTuneSetupView::IdPoles), "2");  // at least 2
    EXPECT_EQ(text(AutoTuneSetupView::IdInertia), "") << "the motor data holds no inertia; none is made up";
    const auto* magnet =
        dynamic_cast<const motion::drive::model::electrical::MotorMagnetDynamics*>(&motor.GetDynamics());
    // Must hold before the torque constant is read: the cast gives null if the motor's dynamics
    // are of another kind.
    ASSERT_NE(magnet, nullptr);
    EXPECT_EQ(text(AutoTuneSetupView::IdKt).toDouble(), magnet->torqueConstant);
    QWidget* setup = view->Control(AutoTuneSetupView::IdSetupGroup);
    EXPECT_FALSE(setup->isVisible());
    auto* raw = mfcext::mvc::FindControl<QCheckBox>(view.get(), AutoTuneSetupView::IdRawData);
    // The box works although its group is hidden, since setChecked() emits its signal whether or
    // not the widget is visible. Switching it both ways shows that the setting follows, and leaves
    // capture off at the end.
    raw->setChecked(true);
    EXPECT_TRUE(RawDataCapture());
    raw->setChecked(false);
    EXPECT_FALSE(RawDataCapture());
}

}  // namespace
}  // namespace jov::setup::qor::guitest
