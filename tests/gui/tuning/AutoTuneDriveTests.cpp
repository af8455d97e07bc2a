// The auto-tune pages end to end on the simulated drive, for two motors: a one-click auto-tune
// of the current loop and then of the velocity loop from their pages, the gains applied being
// the ones the drive then runs; then each position page after the loops inside it; a page closed
// without Apply gives the drive its gains back.

#include "app/ModalAnswerer.h"
#include "app/session/FormTransaction.h"
#include "app/controls/CJOVNumEdit.h"
#include "app/controls/CJOVSlider.h"
#include "app/controls/GenericProgressDialog.h"
#include "config/version/ProtocolVersions.h"
#include "control/controller/DriveController.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "drivesim/motion/MotorParameters.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/motor/CMotorView.h"
#include "gui/tuning/LoopGainEditors.h"
#include "gui/tuning/TunedDriveFixture.h"
#include "gui/tuning/AutoTuneTestSupport.h"
#include "gui/tuning/autotune/AutoTunePages.h"
#include "gui/tuning/autotune/LoopResultsPanes.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "procedures/autotune/StepResponseCommander.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <sstream>

namespace jov::setup::qor::guitest {
namespace {

namespace AT = motion::host::AutoTune;
using ResultsPane = AutoTuneResultsPaneBase;

// Two rotors with viscous friction, their windings those of the procedures' own tests.
const char* const kLightRotor = motion::testing::kLightRotorMotor;
const char* const kHeavyRotor = "type = brushless\n"
                                "resistance = 2.5\n"
                                "inductance_d = 4e-3\n"
                                "inductance_q = 4e-3\n"
                                "torque_constant = 0.3\n"
                                "inertia = 1e-4\n"
                                "viscous_friction = 4e-3\n"
                                "encoder_lines = 65536\n"
                                "bus_voltage = 48\n";

class AutoTuneOnTheDrive : public TunedDriveFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { ConnectWith(GetParam()); }
    // The engineer chooses the velocity loop on the configuration's form (its question answered
    // Yes) and applies it. Call it in ASSERT_NO_FATAL_FAILURE.
    void ChooseTheVelocityLoop()
    {
        const auto form = OpenPage<CCommandSource0View>(*formSession);
        auto* loop = mfcext::mvc::FindControl<QComboBox>(form.get(), CCommandSourceView::IdLoopConfiguration);
        app.boxAnswer = QMessageBox::Yes;
        Choose(loop, QStringLiteral("Velocity"));
        app.boxAnswer = QMessageBox::Ok;
        form->OnApplyChanges();
        ASSERT_TRUE(form->LastApplySucceeded()) << Boxes();
    }
    void ConnectWith(const char* motor)
    {
        std::istringstream file(motor);
        simulation = motion::drivesim::ReadMotorFile(file, "motor");
        Connect(kDampeningLoops);
        // 2 A of excitation, a velocity step of a tenth of the limit.
        ASSERT_TRUE(ApplyTuningLimits(*formSession, 2.0, kVelocityLimit));
    }
    static constexpr double kVelocityLimit = 2e6;  // counts a second
    template <typename View>
    std::unique_ptr<View> Open()
    {
        return OpenPage<View>(*formSession);
    }
    // "Auto-Tune" answered with "Start": identification, gains and their evaluation.
    static void AutoTune(AutoTuneViewBase& view)
    {
        mfcext::mvc::FindControl<QPushButton>(view.resultsPane(), ResultsPane::IdAutoTune)->click();
        // The run's end reaches the page by two posted events.
        static_cast<void>(QTest::qWaitFor([&] { return view.evaluateButton()->isEnabled(); }, 2000));
    }
    template <typename Read>
    auto Running(Read read)
    {
        return tunedDrive->With([&](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With(
                [&](motion::drivesim::MotionSimulation& drive) { return read(drive.Gains()); });
        });
    }
    double PeakCurrent() { return Model(0).GetElectrical().GetPowerBoard().ratedPeakCurrent; }
    bool BridgeOn()
    {
        return tunedDrive->With([&](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With(
                [&](motion::drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
        });
    }
    std::string Boxes() const
    {
        std::string all;
        for (const auto& box : app.boxes)
            all += box.title.toStdString() + ": " + box.text.toStdString() + "\n";
        return all;
    }
};

TEST_P(AutoTuneOnTheDrive, OneClickCurrentThenVelocityLoopAndTheDriveRunsTheAppliedGains)
{
    // ---- the current loop
    {
        const auto page = Open<AutoTuneCurView>();
        const double factoryKp = Running([](const auto& gains) { return gains.currentKp; });
        AutoTune(*page);
        ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
        const auto record = page->resultsPane()->record();
        EXPECT_GT(record->bandwidth, 0.0);
        // The evaluation stored the gains it analysed; the page shows them on its sliders.
        EXPECT_NEAR(page->gainsPane()->slider(0)->GetGain(), record->gains.values[0],
                    page->gainsPane()->editor().resolution(0));
        page->MarkModified(true);
        page->OnApplyChanges();
        EXPECT_TRUE(page->LastApplySucceeded()) << Boxes();
        EXPECT_FALSE(page->IsMarkedModified());
        const double kp = Running([](const auto& gains) { return gains.currentKp; });
        EXPECT_NEAR(kp, record->gains.values[0] * PeakCurrent(), 1.0 / 256);
        EXPECT_NE(kp, factoryKp);

        // A step recorded now rises as the page's step did.
        namespace daq = motion::host::DataAcquisition;
        motion::host::HostResources& drive = session->GetDriveController()->GetHostResources();
        std::unique_ptr<daq::IDataAcquisition> acquisition;
        daq::CreateDataAcquisition(acquisition, daq::IDataAcquisition::kDrive, &drive);
        const ResultsPane& pane = *page->resultsPane();
        AT::AutoTuneTestSettings test;
        test.busVoltage = pane.driveData().busVoltage;
        test.maxAmplitude = pane.driveData().currentAmplitude;
        test.peakCurrentLimit = pane.driveData().peakCurrent;
        AT::ClosedLoopCurrent_StepResponseCommander step(test, {[](const std::string&) {}, [](int) {}, {}},
                                                         test.maxAmplitude, acquisition.get(), &drive,
                                                         session->GetLink(drive::HostDriveSession::kSessionLink));
        step.Start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !step.IsBusy(); }, 120000));
        ASSERT_FALSE(step.HasFailed()) << step.GetErrorMessage();
        const auto& points = step.GetData();
        ASSERT_GT(points.size(), 10u);
        const double sample = points[1].time - points[0].time;
        EXPECT_NEAR(AT::StepRiseTime(points), AT::StepRiseTime(record->measuredClosedLoopStep), 2 * sample);
        page->close();
    }
    ASSERT_NE(session->FindAutoTuneResults(ResultsPane::CurrentLoop), nullptr);

    // ---- the velocity loop, around the tuned current loop
    const auto page = Open<AutoTuneVelView>();
    ASSERT_TRUE(mfcext::mvc::FindControl<QPushButton>(page->resultsPane(), ResultsPane::IdAutoTune)->isEnabled())
        << Boxes();
    const double factoryKp = Running([](const auto& gains) { return gains.velocityKp; });
    AutoTune(*page);
    ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
    const auto record = page->resultsPane()->record();
    EXPECT_GT(record->bandwidth, 0.0);
    page->MarkModified(true);
    page->OnApplyChanges();
    EXPECT_TRUE(page->LastApplySucceeded()) << Boxes();
    const double kp = Running([](const auto& gains) { return gains.velocityKp; });
    EXPECT_NE(kp, factoryKp);
    // The integrator's corner lies a decade or so below the loop's bandwidth: it rejects load
    // torque, and is not the motor's near-zero mechanical pole.
    EXPECT_GT(record->gains.values[1], record->bandwidth / 50) << "bandwidth " << record->bandwidth;
    EXPECT_LT(record->gains.values[1], record->bandwidth / 5) << "bandwidth " << record->bandwidth;
    // What the drive runs is what the page applied, read back from the drive.
    page->close();
    Reconnect();
    const auto editor = CreateVelocityLoopEditor(*formSession, 0);
    EXPECT_NEAR(editor->value(0), record->gains.values[0], editor->resolution(0));
}

// One motor is enough: what is given back does not depend on it.
class AutoTuneClosedWithoutApply : public AutoTuneOnTheDrive {
protected:
    void SetUp() override { ConnectWith(kLightRotor); }
    // The memory of a second drive a test connects to.
    host::testing::TemporaryFile otherMemory{"qor-gui-other-drive-nvm"};
};

TEST_F(AutoTuneClosedWithoutApply, TheCurrentPageGivesTheDriveItsGainsBack)
{
    const double factoryKp = Running([](const auto& gains) { return gains.currentKp; });
    {
        const auto page = Open<AutoTuneCurView>();
        AutoTune(*page);
        ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
        // The evaluation left the computed gains in the drive.
        ASSERT_NE(Running([](const auto& gains) { return gains.currentKp; }), factoryKp);
        page->close();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return Running([](const auto& gains) { return gains.currentKp; }) == factoryKp; },
                                20000));
}

// The session is disconnected and connected to another drive, whose rotor has ten times the
// inertia: the results measured on the first drive are not offered for the second.
TEST_F(AutoTuneClosedWithoutApply, ResultsOfOneDriveAreNotOfferedAfterConnectingToAnother)
{
    {
        const auto page = Open<AutoTuneCurView>();
        AutoTune(*page);
        ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
        page->close();
    }
    ASSERT_NE(session->FindAutoTuneResults(ResultsPane::CurrentLoop), nullptr);

    app.SetCurrentFormSession(nullptr);
    formSession.reset();
    session->Disconnect();
    tunedServed.reset();
    simulation.motor.inertia *= 10;
    settings = motion::testing::TunedFor(simulation, kDampeningLoops);
    settings.memory.file = otherMemory.Path();
    tunedDrive = std::make_unique<motion::drivesim::RestartingDrive>(settings, simulation, clock, log);
    tunedServed = std::make_unique<motion::drivesim::RunningUdpDrive>(*tunedDrive, "127.0.0.1", 0);
    channel.SetPort(tunedServed->server.Port());
    std::string error;
    ASSERT_TRUE(session->ConnectDrive(channel, 1, error)) << error;
    // As the program adopts a connection: the drive objects are made again for the drive now
    // connected.
    session->ReleaseDriveObjects();
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
    ASSERT_TRUE(session->UploadFromDrive());
    formSession = std::make_unique<FormSession>(*session);
    app.SetCurrentFormSession(formSession.get());

    EXPECT_EQ(session->FindAutoTuneResults(ResultsPane::CurrentLoop), nullptr);
    const auto page = Open<AutoTuneCurView>();
    EXPECT_FALSE(page->resultsPane()->resultsAvailable());
    EXPECT_FALSE(page->evaluateButton()->isEnabled());
    page->close();
}

// The velocity page's check step on a drive whose current folds back to its continuous limit (its
// I2t budget used up): the step would show that limit, not the loop. With a continuous current the
// step's own current exceeds and no peak time, it folds back however long the drive rests: the step
// is taken again once the drive has rested, and then the error names the foldback.
class AutoTuneInFoldback : public AutoTuneClosedWithoutApply {
protected:
    // The current limits as an engineer sets them on the current limits form.
    bool ApplyCurrentLimits(double continuous, double peakSeconds, double foldbackSeconds)
    {
        const int group = motion::drive::transfer::kCurrentIndicationGroup;
        formSession->GetTransferSet()->EnsureTransfer(group);
        auto& limits = formSession->GetDriveModel1()->GetStatus().currentIndication;
        limits.continuousLimit = continuous;
        limits.peakHoldTime = peakSeconds;
        limits.transitionTime = foldbackSeconds;
        return mfcext::mvc::FormTransaction(*formSession)
            .Apply(mfcext::mvc::FormTransaction::WriteGroup(group, false, true))
            .Succeeded();
    }
    bool ErrorSaid() const
    {
        return std::any_of(app.boxes.begin(), app.boxes.end(),
                           [](const auto& box) { return box.title == "AutoTune Error"; });
    }
};

TEST_F(AutoTuneInFoldback, AVelocityCheckStepThatFoldsBackIsTakenAgainAndThenSaidByName)
{
    {
        const auto page = Open<AutoTuneCurView>();
        AutoTune(*page);
        page->MarkModified(true);
        page->OnApplyChanges();
        ASSERT_TRUE(page->LastApplySucceeded()) << Boxes();
        page->close();
    }
    const auto page = Open<AutoTuneVelView>();
    AutoTune(*page);
    ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();

    ASSERT_TRUE(ApplyCurrentLimits(0.05, 0.0, 8.0));
    app.boxes.clear();
    ::testing::internal::CaptureStderr();
    page->evaluateButton()->click();
    QApplication::processEvents();
    const std::string log = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ErrorSaid()) << Boxes() << log;
    EXPECT_TRUE(Boxes().find("\"Continuous Current Foldback\"") != std::string::npos) << Boxes();
    EXPECT_NE(log.find("the step is taken again once the drive has rested"), std::string::npos) << log;

    page->close();
}

// A run stopped while it excites the motor: by the engineer's Cancel, and by a drive that stops
// answering. Either way the page takes input again at once, and the drive is left with its bridge
// off and its own gains, never the run's test gains.
class AutoTuneInterrupted : public AutoTuneClosedWithoutApply {
protected:
    // Clicks "Auto-Tune" (answered "Start") and runs `interrupt` once the run's progress window
    // shows a share of the run done; true when the click came back.
    bool AutoTuneAndInterrupt(AutoTuneViewBase& view, const std::function<void()>& interrupt)
    {
        ResultsPane* pane = view.resultsPane();
        bool interrupted = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            GenericProgressDialog* progress = pane->progressDialog();
            if (!interrupted && progress != nullptr && progress->isVisible() && progress->Progress() >= 10) {
                interrupted = true;
                interrupt();
            }
        });
        watch.start(20);
        mfcext::mvc::FindControl<QPushButton>(pane, ResultsPane::IdAutoTune)->click();
        watch.stop();
        return interrupted;
    }
};

TEST_F(AutoTuneInterrupted, CancelStopsTheRunAndGivesTheDriveItsGainsBack)
{
    const double factoryKp = Running([](const auto& gains) { return gains.currentKp; });
    const auto page = Open<AutoTuneCurView>();
    ResultsPane* pane = page->resultsPane();
    ASSERT_TRUE(AutoTuneAndInterrupt(*page, [&] { pane->progressDialog()->reject(); })) << Boxes();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    // The notice alone: a cancel is no error.
    ASSERT_EQ(app.boxes.size(), 1u) << Boxes();
    EXPECT_EQ(app.boxes[0].title, "AutoTune Notification");
    EXPECT_FALSE(pane->hasTuner());
    EXPECT_FALSE(pane->resultsAvailable());
    EXPECT_FALSE(page->evaluateButton()->isEnabled());
    EXPECT_TRUE(mfcext::mvc::FindControl<QPushButton>(pane, ResultsPane::IdAutoTune)->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !BridgeOn() && Running([](const auto& gains) { return gains.currentKp; }) == factoryKp; }, 10000))
        << "bridge " << BridgeOn() << ", Kp " << Running([](const auto& gains) { return gains.currentKp; });
    page->close();
}

TEST_F(AutoTuneInterrupted, ADriveThatStopsAnsweringEndsTheRunWithOneMessageAndNoTestGains)
{
    const double factoryKp = Running([](const auto& gains) { return gains.currentKp; });
    auto page = Open<AutoTuneCurView>();
    ResultsPane* pane = page->resultsPane();
    ASSERT_TRUE(AutoTuneAndInterrupt(*page, [&] { Faults().SetSilent(true); })) << Boxes();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    EXPECT_EQ(pane->progressDialog(), nullptr);
    std::vector<std::string> told = recorded.Texts();
    for (const auto& box : app.boxes)
        if (box.title != "AutoTune Notification")
            told.push_back(box.title.toStdString() + ": " + box.text.toStdString());
    std::string all;
    for (const auto& text : told)
        all += text + "\n";
    ASSERT_EQ(told.size(), 1u) << all;
    EXPECT_NE(told[0].find("Disconnecting"), std::string::npos) << all;
    EXPECT_FALSE(session->IsConnected());
    EXPECT_FALSE(pane->resultsAvailable());
    EXPECT_FALSE(page->evaluateButton()->isEnabled());
    // Nothing offers a run the session can no longer make.
    EXPECT_FALSE(mfcext::mvc::FindControl<QPushButton>(pane, ResultsPane::IdIdentify)->isEnabled());
    EXPECT_FALSE(mfcext::mvc::FindControl<QPushButton>(pane, ResultsPane::IdAutoTune)->isEnabled());
    page->close();
    page.reset();
    // The drive answers again and is connected afresh: it holds its own gains, not the run's.
    Faults().SetSilent(false);
    // A connect at once finds no answer yet: the line is given a moment.
    QTest::qWait(2000);
    ReconnectOnceItAnswers(15);
    ASSERT_FALSE(HasFatalFailure());
    // The run's test is ended on the drive: no test waveform, the open-loop test left, bridge off.
    const auto [testRunning, openLoopTest] =
        tunedDrive->With([&](motion::drivesim::CatalogueDrive&, motion::drivesim::MovingDrive* moving) {
            return moving->Motion().With([&](motion::drivesim::MotionSimulation& drive) {
                return std::pair{drive.Generator().Running(), drive.OpenLoopTestSelected()};
            });
        });
    EXPECT_FALSE(testRunning);
    EXPECT_FALSE(openLoopTest);
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(Running([](const auto& gains) { return gains.currentKp; }), factoryKp);
    const auto editor = CreateCurrentLoopEditor(*formSession);
    EXPECT_NEAR(editor->value(0) * PeakCurrent(), factoryKp, 1.0 / 256);
}

// The drive is lost while the page waits: an exchange of another form finds no answer. The page's
// runs are disabled at once, without a click that would fail.
TEST_F(AutoTuneInterrupted, ADriveLostWhileThePageWaitsTakesItsRunsAway)
{
    const auto page = Open<AutoTuneCurView>();
    ResultsPane* pane = page->resultsPane();
    ASSERT_TRUE(mfcext::mvc::FindControl<QPushButton>(pane, ResultsPane::IdAutoTune)->isEnabled()) << Boxes();
    Faults().SetSilent(true);
    static_cast<void>(
        formSession->GetTransferSet()->ExchangeTransfer(motion::drive::transfer::kCurrentLoopGroup, true));
    ASSERT_FALSE(session->IsConnected());
    auto* identify = mfcext::mvc::FindControl<QPushButton>(pane, ResultsPane::IdIdentify);
    auto* autoTune = mfcext::mvc::FindControl<QPushButton>(pane, ResultsPane::IdAutoTune);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !identify->isEnabled() && !autoTune->isEnabled(); }, 2000));
    EXPECT_FALSE(page->evaluateButton()->isEnabled());
    // Apply says that nothing reached the drive.
    app.boxes.clear();
    page->MarkModified(true);
    page->OnApplyChanges();
    EXPECT_FALSE(page->LastApplySucceeded());
    ASSERT_EQ(app.boxes.size(), 1u) << Boxes();
    EXPECT_EQ(app.boxes[0].text.toStdString(), "The drive is not connected: the gains were not written to it.");
    EXPECT_TRUE(page->IsMarkedModified());
    Faults().SetSilent(false);
    page->close();
}

// The position pages, once the loops inside them are tuned and applied from their pages as an
// engineer goes: each one-click run ends with gains the drive then holds and runs.
class AutoTunePositionPages : public AutoTuneOnTheDrive {
protected:
    void SetUp() override { ConnectWith(kLightRotor); }
    // A one-click run from the page, applied; the proportional gain the page applied.
    template <typename View>
    double TuneAndApply()
    {
        const auto page = Open<View>();
        EXPECT_TRUE(mfcext::mvc::FindControl<QPushButton>(page->resultsPane(), ResultsPane::IdAutoTune)->isEnabled())
            << Boxes();
        AutoTune(*page);
        EXPECT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
        EXPECT_GT(page->resultsPane()->record()->bandwidth, 0.0);
        EXPECT_FALSE(page->resultsPane()->record()->measuredClosedLoopStep.empty());
        const double kp = page->gainsPane()->slider(0)->GetGain();
        EXPECT_EQ(kp, page->resultsPane()->record()->gains.values[0]);
        // A check step far from the model's is said as the run ends; Apply then asks, and the
        // engineer applies the gains.
        const bool departs = page->resultsPane()->StepDepartsFromModel();
        EXPECT_EQ(DepartureSaid(), departs) << Boxes();
        page->MarkModified(true);
        app.boxAnswer = QMessageBox::Yes;
        page->OnApplyChanges();
        app.boxAnswer = QMessageBox::Ok;
        EXPECT_TRUE(page->LastApplySucceeded()) << Boxes();
        const auto& record = *page->resultsPane()->record();
        lastDeparture = AT::StepDeparture(record.measuredClosedLoopStep, record.modelClosedLoopStep);
        page->close();
        return kp;
    }
    // The loop of configuration 0 chosen on its form and applied, as an engineer does before
    // tuning the position loop around it.
    void ChooseLoop(const QString& loop)
    {
        const auto form = OpenPage<CCommandSource0View>(*formSession);
        auto* choice = mfcext::mvc::FindControl<QComboBox>(form.get(), CCommandSourceView::IdLoopConfiguration);
        app.boxAnswer = QMessageBox::Yes;
        Choose(choice, loop);
        app.boxAnswer = QMessageBox::Ok;
        form->OnApplyChanges();
        ASSERT_TRUE(form->LastApplySucceeded()) << Boxes();
    }
    // How far the last page's check step departed from its model (a share of the step).
    double lastDeparture = 0.0;
    bool DepartureSaid() const
    {
        return std::any_of(app.boxes.begin(), app.boxes.end(),
                           [](const auto& box) { return box.title == "Step Response Departs From the Model"; });
    }
    // The page's run changes what the drive runs, and a fresh session reads the applied gain from
    // the drive.
    template <typename View>
    void TheDriveRunsThePagesGains()
    {
        const double factoryKp = Running([](const auto& gains) { return gains.positionKp; });
        const double kp = TuneAndApply<View>();
        EXPECT_GT(kp, 0.0);
        EXPECT_NE(Running([](const auto& gains) { return gains.positionKp; }), factoryKp);
        Reconnect();
        const auto editor = CreatePositionLoopEditor(*formSession, 0);
        EXPECT_NEAR(editor->value(0), kp, editor->resolution(0));
    }
};

TEST_F(AutoTunePositionPages, AroundTheCurrentLoopTheDriveRunsTheAppliedGains)
{
    ChooseLoop(QStringLiteral("Position Around Current"));
    TuneAndApply<AutoTuneCurView>();
    ASSERT_FALSE(HasFailure());
    TheDriveRunsThePagesGains<AutoTunePosCurView>();
}

// The engineer evaluates a gain two and a half times the tuned one: the drive's check step rings far from
// the model's, even when taken smaller. The page says so, and Apply asks first; "No" writes
// nothing, and the closed page gives the drive its own position gains back.
TEST_F(AutoTunePositionPages, AroundTheVelocityLoopAStepFarFromTheModelIsSaidAndApplyAsksFirst)
{
    ChooseLoop(QStringLiteral("Position Around Velocity"));
    TuneAndApply<AutoTuneCurView>();
    TuneAndApply<AutoTuneVelView>();
    ASSERT_FALSE(HasFailure());
    const double factoryKp = Running([](const auto& gains) { return gains.positionKp; });
    {
        const auto page = Open<AutoTunePosVelView>();
        AutoTune(*page);
        ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
        CJOVGainsSlider* kp = page->gainsPane()->slider(0);
        Type(kp->Edit(), QString::number(2.5 * kp->GetGain(), 'g', 6));
        app.boxes.clear();
        page->evaluateButton()->click();
        QApplication::processEvents();
        const auto& record = *page->resultsPane()->record();
        ASSERT_GT(AT::StepDeparture(record.measuredClosedLoopStep, record.modelClosedLoopStep),
                  AT::kStepDepartureLimit);
        EXPECT_TRUE(DepartureSaid()) << Boxes();
        app.boxes.clear();
        page->MarkModified(true);
        app.boxAnswer = QMessageBox::No;
        page->OnApplyChanges();
        app.boxAnswer = QMessageBox::Ok;
        EXPECT_FALSE(page->LastApplySucceeded());
        EXPECT_TRUE(DepartureSaid()) << Boxes();
        page->close();
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Running([](const auto& gains) { return gains.positionKp; }) == factoryKp; }, 20000));
}

// The engineer evaluates four times the tuned gain: the loop rings at the current limit and the
// drive folds its current back. The error says what the drive did, by the names the program gives
// its events, not only that no step was recorded. The tuned gain evaluated right after meets the
// drive before it has its peak current again: its step waits for it.
TEST_F(AutoTunePositionPages, AroundTheVelocityLoopAStepTheDriveFaultsOnSaysWhatTheDriveDid)
{
    ChooseLoop(QStringLiteral("Position Around Velocity"));
    TuneAndApply<AutoTuneCurView>();
    TuneAndApply<AutoTuneVelView>();
    ASSERT_FALSE(HasFailure());
    const auto page = Open<AutoTunePosVelView>();
    AutoTune(*page);
    ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
    CJOVGainsSlider* kp = page->gainsPane()->slider(0);
    const double tuned = kp->GetGain();
    Type(kp->Edit(), QString::number(4 * tuned, 'g', 6));
    app.boxes.clear();
    page->evaluateButton()->click();
    QApplication::processEvents();
    const auto error =
        std::find_if(app.boxes.begin(), app.boxes.end(), [](const auto& box) { return box.title == "AutoTune Error"; });
    ASSERT_NE(error, app.boxes.end()) << Boxes();
    // The drive keeps its bridge on: the ringing loop has used up its I2t budget, and its current
    // is folded back to the continuous limit.
    EXPECT_TRUE(error->text.contains("Continuous Current Foldback")) << Boxes();

    // The tuned gain again, at once: the drive has not got its peak current back. The step waits
    // for the foldback to end and the drive to rest, and then follows the model.
    Type(kp->Edit(), QString::number(tuned, 'g', 6));
    app.boxes.clear();
    ::testing::internal::CaptureStderr();
    page->evaluateButton()->click();
    QApplication::processEvents();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("The step waits for the drive's \"Continuous Current Foldback\" to end"), std::string::npos)
        << log;
    const auto& record = *page->resultsPane()->record();
    EXPECT_LE(AT::StepDeparture(record.measuredClosedLoopStep, record.modelClosedLoopStep), AT::kStepDepartureLimit)
        << log;
    EXPECT_FALSE(std::any_of(app.boxes.begin(), app.boxes.end(), [](const auto& box) {
        return box.title == "AutoTune Error";
    })) << Boxes();
    page->close();
}

// Tuned on a drive that runs its position loop around the velocity loop, the page's check step is
// the model's: the drive's first step follows the gains the model accepted.
TEST_F(AutoTunePositionPages, AroundTheVelocityLoopTheDriveRunsTheAppliedGainsAndItsStepFollowsTheModel)
{
    ChooseLoop(QStringLiteral("Position Around Velocity"));
    TuneAndApply<AutoTuneCurView>();
    TuneAndApply<AutoTuneVelView>();
    ASSERT_FALSE(HasFailure());
    // The run's log goes to the standard error: it tells of a check step taken again smaller.
    ::testing::internal::CaptureStderr();
    TheDriveRunsThePagesGains<AutoTunePosVelView>();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_LE(lastDeparture, AT::kStepDepartureLimit);
    EXPECT_FALSE(DepartureSaid()) << Boxes();
    // The first step already followed the model: the limits the drive's current and velocity set
    // on it kept it linear.
    EXPECT_EQ(log.find("departed"), std::string::npos) << log;
}

// Each position page runs only where the drive's configuration runs its loop: the drive steps the
// position loop on the loop of that configuration, so gains for the other would act on the wrong
// loop. The page says which loop to choose where, and nothing starts.
TEST_F(AutoTunePositionPages, APositionPageOfTheOtherLoopRefusesToStartAndNamesTheLoopToChoose)
{
    ChooseLoop(QStringLiteral("Position Around Current"));
    TuneAndApply<AutoTuneCurView>();
    TuneAndApply<AutoTuneVelView>();
    ASSERT_FALSE(HasFailure());
    const double factoryKp = Running([](const auto& gains) { return gains.positionKp; });
    const auto page = Open<AutoTunePosVelView>();
    app.boxes.clear();
    mfcext::mvc::FindControl<QPushButton>(page->resultsPane(), ResultsPane::IdAutoTune)->click();
    ASSERT_EQ(app.boxes.size(), 1u) << Boxes();
    EXPECT_EQ(app.boxes[0].text.toStdString(),
              "AutoTune cannot start: the drive runs Configuration 0 with the loop \"Position Around Current\", and "
              "the drive steps its position loop on the loop the configuration runs. Choose the loop \"Position "
              "Around Velocity\" on the Configuration 0 form, apply it, then start again.");
    EXPECT_FALSE(page->evaluateButton()->isEnabled());
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(Running([](const auto& gains) { return gains.positionKp; }), factoryKp);
    page->close();
}

// The drive as it leaves the factory, configured for the position loop around the velocity loop:
// its stiff velocity loop asks far more than the peak current for a velocity step the velocity
// limit allows. The position page's first check step is one the current limit lets the loop follow
// as its model does: it is not taken again smaller, and it is not said to depart.
class AutoTunePositionOnTheFactoryDrive : public AutoTunePositionPages {
protected:
    void SetUp() override
    {
        Connect(motion::drive::config::kLastProtocolVersion);
        ASSERT_TRUE(ApplyTuningLimits(*formSession, 2.0, kVelocityLimit, false));
    }
};

// The step the current allows this stiff loop is some 85 counts, while the factory motor, which
// the bridge lets go after the page's sweeps, drifts at up to 1500 counts/s: the step starts where
// the loop holds the motor, however long the host takes between reading the position and the step
// (on a loaded host, a step from the position read started up to 500 counts off it).
TEST_F(AutoTunePositionOnTheFactoryDrive, TheCheckStepAroundTheVelocityLoopStaysWithinThePeakCurrent)
{
    ChooseLoop(QStringLiteral("Position Around Velocity"));
    TuneAndApply<AutoTuneCurView>();
    TuneAndApply<AutoTuneVelView>();
    ASSERT_FALSE(HasFailure());
    // The velocity page's steps ran at the peak current and drained the drive's I2t budget: a check
    // step that came while it was short met the continuous limit, whatever its size. The engineer
    // goes on at once: a step the drive's current folded back during is taken again once the drive
    // has rested, so the page's step follows its model however short the budget was.
    ::testing::internal::CaptureStderr();
    TuneAndApply<AutoTunePosVelView>();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("departed"), std::string::npos) << log;
    EXPECT_LE(lastDeparture, AT::kStepDepartureLimit);
    EXPECT_FALSE(DepartureSaid()) << Boxes();
}

// How far a measured step lags the model's at the same times: the mean of their difference over
// three times the model's transient (until it stays within 2 % of the step), as a share of the step.
// A step the drive's current could not follow lags by tens of percent; the velocity reading's
// whole counts a cycle average out.
double MeanStepLag(const std::vector<AT::StepPoint>& measured, const std::vector<AT::StepPoint>& model)
{
    if (measured.empty() || model.size() != measured.size() || measured.back().input == 0)
        return 1.0;
    const double step = measured.back().input;
    std::size_t transient = 0;
    for (std::size_t i = 0; i < model.size(); ++i)
        if (std::abs(model[i].output - step) > 0.02 * std::abs(step))
            transient = i + 1;
    double lag = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < std::min(model.size(), 3 * transient + 10); ++i) {
        if (measured[i].input != step)
            continue;
        lag += model[i].output - measured[i].output;
        ++count;
    }
    return count > 0 ? lag / static_cast<double>(count) / step : 1.0;
}

// The drive as it leaves the factory (its own motor, the newest protocol version), as drivesim
// serves it without options, with the limits a run needs set.
class AutoTuneOnTheFactoryDrive : public AutoTuneOnTheDrive {
protected:
    void SetUp() override
    {
        Connect(motion::drive::config::kLastProtocolVersion);
        ASSERT_TRUE(ApplyTuningLimits(*formSession, 2.0, kVelocityLimit, false));
        ASSERT_GT(Model(0).GetElectrical().GetPowerBoard().ratedContinuousCurrent, 2.0) << "the drive's own rating";
        ASSERT_NEAR(Model(0).GetStatus().currentIndication.continuousLimit, 2.0, 0.01);
    }
};

// The factory's drive runs the current loop alone; the engineer chooses the velocity loop on the
// configuration's form (which offers the velocity page), tunes the current loop and then the
// velocity loop around it.
TEST_F(AutoTuneOnTheFactoryDrive, TheCurrentThenTheVelocityLoopAreTunedFromTheirPagesAndApplied)
{
    ASSERT_NO_FATAL_FAILURE(ChooseTheVelocityLoop());
    {
        const auto page = Open<AutoTuneCurView>();
        ASSERT_TRUE(mfcext::mvc::FindControl<QPushButton>(page->resultsPane(), ResultsPane::IdAutoTune)->isEnabled())
            << Boxes();
        const double factoryKp = Running([](const auto& gains) { return gains.currentKp; });
        AutoTune(*page);
        ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
        const auto record = page->resultsPane()->record();
        EXPECT_GT(record->bandwidth, 0.0);
        EXPECT_NEAR(page->gainsPane()->slider(0)->GetGain(), record->gains.values[0],
                    page->gainsPane()->editor().resolution(0));
        page->MarkModified(true);
        page->OnApplyChanges();
        ASSERT_TRUE(page->LastApplySucceeded()) << Boxes();
        const double kp = Running([](const auto& gains) { return gains.currentKp; });
        EXPECT_NEAR(kp, record->gains.values[0] * PeakCurrent(), 1.0 / 256);
        EXPECT_NE(kp, factoryKp);
        page->close();
    }
    const auto page = Open<AutoTuneVelView>();
    ASSERT_TRUE(mfcext::mvc::FindControl<QPushButton>(page->resultsPane(), ResultsPane::IdAutoTune)->isEnabled())
        << Boxes();
    const double factoryKp = Running([](const auto& gains) { return gains.velocityKp; });
    AutoTune(*page);
    ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
    const auto record = page->resultsPane()->record();
    EXPECT_GT(record->bandwidth, 0.0);
    const auto& step = record->measuredClosedLoopStep;
    ASSERT_FALSE(step.empty());
    // The check step is the one the peak current lets this stiff loop follow, well below a tenth
    // of the velocity limit (rev/s of the 65536 counts a turn; a tenth is 3.05 rev/s, the current
    // allows some 0.7), and the motor then moves as the model's does. The drive reads its velocity
    // in whole counts a 10 kHz cycle, 0.15 rev/s each: a step this small is judged by the mean of
    // its difference from the model, which half a count a cycle may shift, not by single samples.
    const double tenthOfTheLimit = kVelocityLimit / 65536 / 10;
    const double readingStep = 10000.0 / 65536;
    EXPECT_LT(std::abs(step.back().input), 0.5 * tenthOfTheLimit);
    EXPECT_LT(std::abs(MeanStepLag(step, record->modelClosedLoopStep)),
              0.05 + 0.5 * readingStep / std::abs(step.back().input))
        << "a step of " << step.back().input << " rev/s";
    page->MarkModified(true);
    page->OnApplyChanges();
    EXPECT_TRUE(page->LastApplySucceeded()) << Boxes();
    EXPECT_NE(Running([](const auto& gains) { return gains.velocityKp; }), factoryKp);
    page->close();
    Reconnect();
    const auto editor = CreateVelocityLoopEditor(*formSession, 0);
    EXPECT_NEAR(editor->value(0), record->gains.values[0], editor->resolution(0));
}

// The factory drive with ten times its rotor's inertia: after the velocity page's sweeps the
// bridge lets the rotor go, and with its low friction it coasts at more than a revolution a second,
// far above the small check step the peak current allows its stiff loop. The step starts with the
// motor held at rest: before the step the drive reads no speed beyond its reading's resolution.
class AutoTuneOnAHeavyFactoryRotor : public AutoTuneOnTheDrive {
protected:
    void SetUp() override
    {
        simulation.motor.inertia *= 10;
        Connect(motion::drive::config::kLastProtocolVersion);
        ASSERT_TRUE(ApplyTuningLimits(*formSession, 2.0, kVelocityLimit, false));
    }
};

TEST_F(AutoTuneOnAHeavyFactoryRotor, TheVelocityCheckStepStartsWithTheMotorAtRest)
{
    ASSERT_NO_FATAL_FAILURE(ChooseTheVelocityLoop());
    {
        const auto page = Open<AutoTuneCurView>();
        AutoTune(*page);
        page->MarkModified(true);
        page->OnApplyChanges();
        ASSERT_TRUE(page->LastApplySucceeded()) << Boxes();
        page->close();
    }
    const auto page = Open<AutoTuneVelView>();
    AutoTune(*page);
    ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
    const auto& step = page->resultsPane()->record()->measuredClosedLoopStep;
    ASSERT_FALSE(step.empty());
    const double size = step.back().input;
    // Whole counts a 10 kHz cycle of the 65536 counts a turn, in rev/s.
    const double readingStep = 10000.0 / 65536;
    double fastest = 0;
    for (const auto& point : step)
        if (point.input != size)
            fastest = std::max(fastest, std::abs(point.output));
    EXPECT_LE(fastest, 1.5 * readingStep) << "a step of " << size << " rev/s";
    page->close();
}

// A brushed motor and a voice coil have no commutation: nothing is aligned before the current
// loop's run, which holds its estimating current through the drive's test generator. The motor
// is set up on the Motor form as an engineer does.
class AutoTuneWithoutCommutation : public AutoTuneOnTheDrive {
protected:
    void SetUp() override
    {
        std::istringstream file(kBrushedMotor);
        simulation = motion::drivesim::ReadMotorFile(file, "motor");
        Connect(kDampeningLoops);
    }
    static constexpr const char* kBrushedMotor = "type = brushed\n"
                                                 "resistance = 1.2\n"
                                                 "inductance_d = 1.5e-3\n"
                                                 "torque_constant = 0.1\n"
                                                 "inertia = 4e-5\n"
                                                 "viscous_friction = 2e-3\n"
                                                 "bus_voltage = 48\n";
    void ApplyMotorType(const QString& type)
    {
        auto view = std::make_unique<CMotorView>(formSession.get());
        view->OnInitialUpdate();
        app.boxAnswer = QMessageBox::Yes;
        auto* combo = mfcext::mvc::FindControl<QComboBox>(view.get(), CMotorView::IdMotorType);
        Choose(combo, type);
        ASSERT_EQ(combo->currentText(), type);
        qortest::ModalAnswerer answerer;
        answerer.other = [](QWidget& window) {
            if (auto* review = qobject_cast<LimitsReviewDlg*>(&window))
                review->reject();
        };
        app.boxAnswer = QMessageBox::Ok;
        view->OnApplyChanges();
        ASSERT_TRUE(view->LastApplySucceeded()) << Boxes();
    }
};

TEST_F(AutoTuneWithoutCommutation, TheCurrentLoopOfABrushedMotorIsTunedFromItsPage)
{
    ApplyMotorType(QStringLiteral("Brushed"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(ApplyTuningLimits(*formSession, 2.0, kVelocityLimit));
    app.boxes.clear();
    const auto page = Open<AutoTuneCurView>();
    ASSERT_TRUE(mfcext::mvc::FindControl<QPushButton>(page->resultsPane(), ResultsPane::IdAutoTune)->isEnabled())
        << Boxes();
    AutoTune(*page);
    ASSERT_TRUE(page->evaluateButton()->isEnabled()) << Boxes();
    // The notice promises no alignment.
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes[0].title, "AutoTune Notification");
    EXPECT_FALSE(app.boxes[0].text.contains("electrical degrees")) << Boxes();
    EXPECT_TRUE(app.boxes[0].text.contains("the motor may move")) << Boxes();
    const auto record = page->resultsPane()->record();
    EXPECT_GT(record->bandwidth, 0.0);
    EXPECT_GT(record->gains.values[0], 0.0);
    EXPECT_FALSE(record->measuredClosedLoopStep.empty());
    page->MarkModified(true);
    page->OnApplyChanges();
    EXPECT_TRUE(page->LastApplySucceeded()) << Boxes();
    EXPECT_NEAR(Running([](const auto& gains) { return gains.currentKp; }), record->gains.values[0] * PeakCurrent(),
                1.0 / 256);
    page->close();
}

INSTANTIATE_TEST_SUITE_P(TwoMotors, AutoTuneOnTheDrive, ::testing::Values(kLightRotor, kHeavyRotor),
                         [](const auto& info) { return info.index == 0 ? "LightRotor" : "HeavyRotor"; });

}  // namespace
}  // namespace jov::setup::qor::guitest
