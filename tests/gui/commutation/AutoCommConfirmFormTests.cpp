// The "AutoComm" form on a simulated drive with a motor that runs in real time: what it refuses
// before a run, its progress window, the clearing of a feedback sensor error, and a whole run on
// an incremental encoder with Halls whose findings are applied and read back from the drive.

#include "app/ModalAnswerer.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "control/commanders/JogCommander.h"
#include "control/modes/BridgeControllers.h"
#include "app/frame/DriveCommands.h"
#include "app/session/SessionMonitors.h"
#include "framework/ControlId.h"
#include "gui/commutation/AdvCommEditors.h"
#include "gui/commutation/AutoCommConfirmationEditor.h"
#include "gui/commutation/AutoCommDataConfirmationView.h"
#include "model/devices/SimpleDevices.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "model/electrical/Motor.h"
#include "procedures/commutation/AutoCommutation.h"
#include "transfer/TransferGroups.h"

#include "CommutationFormFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace drivesim = motion::drivesim;
namespace transfer = motion::drive::transfer;
using ConfirmationView = CAutoCommDataConfirmationView;
using Editor = AutoCommutationConfirmationEditor;
using mfcext::mvc::FindControl;

class AutoCommConfirmForm : public guitest::MovingDriveView<ConfirmationView> {
protected:
    explicit AutoCommConfirmForm(drivesim::SimulationSettings settings = {}, std::optional<int> protocol = {})
        : MovingDriveView(std::move(settings), protocol)
    {}
    void SetMotor(std::int32_t type, double polePairs)
    {
        for (const int copy : {0, 1}) {
            Model(copy).GetElectrical().GetMotor().SetMotorType(type);
            Model(copy).GetElectrical().GetMotor().poles = polePairs;
        }
    }
    QPushButton* Start() { return FindControl<QPushButton>(view.get(), ConfirmationView::IdStart); }
    // The drive reports the feedback sensor error (event 54) active.
    void SensorError(bool on)
    {
        catalogue.Dictionary().WithEditor([on](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<std::uint16_t>(motion::drive::config::kStatusState, 2,
                                                  static_cast<std::uint16_t>(on ? 1u << 6 : 0));
        });
    }
};

TEST_F(AutoCommConfirmForm, ABrushedMotorClosesTheForm)
{
    SetMotor(model::electrical::MotorType::Brushed, 1);
    Open();
    QApplication::processEvents();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes.front().text, QStringLiteral("Auto Comm only works with Brushless Motors!"));
    EXPECT_FALSE(view->isVisible());
}

TEST_F(AutoCommConfirmForm, RefusesARunBeforeTheMotorMoves)
{
    struct Case {
        const char* name;
        std::int32_t type;
        double polePairs;
        double current;
        const char* message;
    };
    const Case cases[] = {
        {"a stepper with one pole pair travels nothing", model::electrical::MotorType::Stepper, 1, 5,
         "AutoComm needs a stepper motor with 2 or more pole pairs."},
        {"fewer than two poles", model::electrical::MotorType::Brushless, 0.5, 5,
         "Please enter a number greater than 1 for number of poles in motor data view."},
        {"no current moves nothing", model::electrical::MotorType::Brushless, 4, 0,
         "AutoComm moves the motor at the drive's continuous current limit, which is 0.00 A, so the motor would "
         "not move. Set the continuous current limit (Limits > Current) first."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        app.boxes.clear();
        SetMotor(test.type, test.polePairs);
        for (const int copy : {0, 1})
            Model(copy).GetStatus().currentIndication.continuousLimit = test.current;
        Open();
        Start()->click();
        ASSERT_EQ(app.boxes.size(), 1u) << "refused before any question";
        EXPECT_EQ(app.boxes.back().text.toStdString(), test.message);
        EXPECT_FALSE(BridgeOn());
        EXPECT_FALSE(view->IsRunDone());
    }
}

// A run that the engineer stops at the movement warning changed the index for itself: it goes back
// at once and stays so when the form closes.
TEST_F(AutoCommConfirmForm, AStoppedRunGivesTheIndexBack)
{
    auto* encoder =
        dynamic_cast<model::Device_Feedback_Encoder*>(Model(1).GetDevice(6, model::DriveModel::kDriveLevel));
    ASSERT_NE(encoder, nullptr);
    // The engineer's drive syncs on nothing.
    encoder->SetUseIndex(0);
    ASSERT_TRUE(formSession->GetTransferSet()->TransferToCache(transfer::kFeedbackGroup, false, true));
    ASSERT_TRUE(drive_commands::Enable(*session));
    Open();
    app.boxAnswer = QMessageBox::No;
    Start()->click();
    ASSERT_FALSE(Boxes(QStringLiteral("AutoComm: Movement Warning")).empty());
    EXPECT_FALSE(view->IsRunDone());
    encoder = dynamic_cast<model::Device_Feedback_Encoder*>(Model(1).GetDevice(6, model::DriveModel::kDriveLevel));
    ASSERT_NE(encoder, nullptr);
    EXPECT_FALSE(encoder->UsesIndex()) << "given back when the run ends without values";
    EXPECT_TRUE(view->close());
    view.reset();
    // The groups go to the drive behind the form: read until they have landed.
    EXPECT_TRUE(qortest::WaitUntil([&] {
        Reconnect();
        LoadMotorGroups();
        encoder = dynamic_cast<model::Device_Feedback_Encoder*>(Model(0).GetDevice(6, model::DriveModel::kDriveLevel));
        return encoder != nullptr && !encoder->UsesIndex();
    })) << "the drive syncs as it did before the run";
    EXPECT_FALSE(BridgeOn());
}

// The older form on a drive of protocol version 16, whose commutation it was made for.
class AutoCommConfirmProtocol16 : public AutoCommConfirmForm {
protected:
    AutoCommConfirmProtocol16() : AutoCommConfirmForm({}, 16) {}
};

// How the drive synchronises its commutation, as a fresh session reads it.
struct Synchronisation {
    std::int32_t method = -1;
    bool active = false;
    bool flag = false;
    bool optionByte = false;
    bool index = false;
    bool operator==(const Synchronisation&) const = default;
};

// The engineer switched the drive's synchronisation off on Advanced Commutation (and may have
// stopped the encoder's index): the present column says "None", and a run stopped at the movement
// warning, or cancelled while the motor turns, leaves the drive's synchronisation as it was once
// the form is closed without Apply. Only what the run changed for itself is written back: the
// motor's data stay untouched, so the program's checks of them have nothing to adjust or say.
TEST_F(AutoCommConfirmProtocol16, AStoppedRunLeavesTheSynchronisationAsItWas)
{
    transfer::TransferSet* transfers = formSession->GetTransferSet();
    const auto read = [this] {
        Reconnect();
        LoadMotorGroups();
        Synchronisation now;
        if (const auto* sine = dynamic_cast<const model::electrical::IncrementalSinusoidalCommutation*>(
                Model(0).GetElectrical().GetCommutation())) {
            now.method = sine->GetRegistrationMethod();
            now.active = sine->GetRegistrationActive();
            now.flag = sine->GetRegistrationFlag();
            now.optionByte = sine->GetIndexUsed();
        }
        if (const auto* encoder = dynamic_cast<const model::Device_Feedback_Encoder*>(
                Model(0).GetDevice(6, model::DriveModel::kDriveLevel)))
            now.index = encoder->UsesIndex();
        return now;
    };
    for (const bool useIndex : {true, false}) {
        for (const bool cancelWhileTurning : {false, true}) {
            SCOPED_TRACE(std::string(useIndex ? "index used" : "no index") +
                         (cancelWhileTurning ? ", cancelled while turning" : ", No at the warning"));
            auto* encoder =
                dynamic_cast<model::Device_Feedback_Encoder*>(Model(1).GetDevice(6, model::DriveModel::kDriveLevel));
            ASSERT_NE(encoder, nullptr);
            encoder->SetUseIndex(useIndex ? 1 : 0);
            ASSERT_TRUE(transfers->TransferToCache(transfer::kFeedbackGroup, false, true));
            AdvCommRegistrationEditor advanced(*formSession);
            ASSERT_TRUE(advanced.initialize());
            ASSERT_TRUE(advanced.setEnumParam(AdvCommRegistrationEditor::kSynchronization, 0));
            ASSERT_TRUE(advanced.apply());
            // Limits above the motor's ratings, as a drive leaves the factory with its power board's.
            Model(1).GetStatus().currentIndication.continuousLimit =
                2 * Model(1).GetElectrical().GetMotor().peakCurrent;
            ASSERT_TRUE(formSession->GetTransferSet()->TransferToCache(transfer::kCurrentIndicationGroup, false, true));
            const Synchronisation before = read();
            ASSERT_FALSE(before.active);
            transfers = formSession->GetTransferSet();
            ASSERT_TRUE(drive_commands::Enable(*session));
            app.boxes.clear();
            drive::testing::RecordingShell shell;
            SessionMonitors monitors(*session, shell);
            Open();
            EXPECT_EQ(FindControl<QLabel>(view.get(), ConfirmationView::IdPresentSync)->text(), QStringLiteral("None"));
            qortest::ModalAnswerer answerer;
            if (cancelWhileTurning) {
                app.boxAnswer = QMessageBox::Yes;
                answerer.other = [](QWidget& modal) {
                    if (auto* progress = qobject_cast<CAutoCommProgressDialog*>(&modal)) {
                        QTimer::singleShot(1000, progress, [progress] { progress->reject(); });
                        return;
                    }
                    if (auto* dialog = qobject_cast<QDialog*>(&modal))
                        dialog->accept();
                };
            } else {
                app.boxAnswer = QMessageBox::No;
            }
            Start()->click();
            ASSERT_FALSE(Boxes(QStringLiteral("AutoComm: Movement Warning")).empty());
            EXPECT_FALSE(view->IsRunDone());
            EXPECT_TRUE(view->close());
            view.reset();
            EXPECT_TRUE(shell.boxes.empty()) << shell.boxes.front();
            EXPECT_EQ(app.boxes.size(), 1u) << app.boxes.back().text.toStdString();
            EXPECT_EQ(read(), before) << "the drive synchronises as it did before the run";
            transfers = formSession->GetTransferSet();
        }
    }
    EXPECT_FALSE(BridgeOn());
}

// The session's notices go to the application's boxes, as in the program.
class AutoCommConfirmInTheProgram : public AutoCommConfirmProtocol16 {
protected:
    AutoCommConfirmInTheProgram()
    {
        recorded.environment.notify = [this](const drive::SessionNotice& notice) { app.ShowSessionNotice(notice); };
    }
};

// The drive stops answering while the motor turns: one box says that the run ended, what the
// session found and what the engineer must do, once the drive is found gone.
TEST_F(AutoCommConfirmInTheProgram, ADriveLostMidRunIsOneBoxThatSaysItMayStillBeEnergised)
{
    ASSERT_TRUE(drive_commands::Enable(*session));
    Open();
    app.boxAnswer = QMessageBox::Yes;
    qortest::ModalAnswerer answerer;
    answerer.other = [this](QWidget& modal) {
        if (qobject_cast<CAutoCommProgressDialog*>(&modal) != nullptr) {
            QTimer::singleShot(1000, &modal, [this] { servedMoving.server.Stop(); });
            return;
        }
        if (auto* dialog = qobject_cast<QDialog*>(&modal))
            dialog->accept();
    };
    Start()->click();
    ASSERT_TRUE(answerer.seen.contains(QStringLiteral("jov::setup::qor::CAutoCommProgressDialog")));
    QTest::qWait(500);
    QApplication::processEvents();
    const auto lost = Boxes(QStringLiteral("AutoComm"));
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].rfind("AutoComm exits because it lost connection to drive.", 0), 0u) << lost[0];
    EXPECT_NE(lost[0].find("Failed data exchange. Disconnecting"), std::string::npos)
        << "the session's word on it is in the same box: " << lost[0];
    EXPECT_NE(lost[0].find("The drive may still be energised"), std::string::npos) << lost[0];
    for (const auto& box : app.boxes)
        EXPECT_TRUE(box.title == QStringLiteral("AutoComm") || box.title.startsWith(QStringLiteral("AutoComm: ")))
            << "a box of its own: " << box.title.toStdString() << ": " << box.text.toStdString();
}

// The present column names the synchronisation Advanced Commutation set: none while it is
// switched off, whatever source it would use, else its source.
TEST_F(AutoCommConfirmForm, PresentSyncIsTheSynchronisationInUse)
{
    AdvCommRegistrationEditor advanced(*formSession);
    ASSERT_TRUE(advanced.initialize());
    Editor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    const auto sync = [&] {
        QString text;
        EXPECT_TRUE(editor.getStringParam(Editor::kSyncText, text));
        return text.toStdString();
    };
    ASSERT_TRUE(advanced.setEnumParam(AdvCommRegistrationEditor::kSynchronization, 1));
    for (const auto& [source, shown] : {std::pair{AdvCommRegistrationEditor::kSourceIndex, "Index"},
                                        std::pair{AdvCommRegistrationEditor::kSourceHalls, "Halls"}}) {
        ASSERT_TRUE(advanced.setEnumParam(AdvCommRegistrationEditor::kSource, source));
        EXPECT_EQ(sync(), shown);
    }
    ASSERT_TRUE(advanced.setEnumParam(AdvCommRegistrationEditor::kSource, AdvCommRegistrationEditor::kSourceIndex));
    ASSERT_TRUE(advanced.setEnumParam(AdvCommRegistrationEditor::kSynchronization, 0));
    EXPECT_EQ(sync(), "None");
    // Switched off with the index still named as its source, as the drive leaves the factory.
    auto* sine =
        dynamic_cast<model::electrical::IncrementalSinusoidalCommutation*>(Model(1).GetElectrical().GetCommutation());
    ASSERT_NE(sine, nullptr);
    sine->SetOptionByte(true);
    EXPECT_EQ(sync(), "None");
}

// The axis stands on its negative limit switch (input 1), which the drive's configuration gives the
// user negative limit function: "User Negative Limit" is active, as "Software Disable" is while the
// bridge is off.
drivesim::SimulationSettings OnTheNegativeLimitSwitch()
{
    drivesim::SimulationSettings motion;
    motion.hardware.negativeLimit = 1000;  // counts from where the rotor stands at power-up
    return motion;
}

class AutoCommConfirmOnALimitSwitch : public AutoCommConfirmForm {
protected:
    AutoCommConfirmOnALimitSwitch() : AutoCommConfirmForm(OnTheNegativeLimitSwitch())
    {
        constexpr int kInputConfig = 18;
        constexpr int kNegativeLimitFunction = 3;
        catalogue.Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<std::uint16_t>(kInputConfig, kNegativeLimitFunction, 1u << 0);
        });
    }
};

TEST_F(AutoCommConfirmOnALimitSwitch, BridgeInhibitingEventsRefuseTheRun)
{
    for (const int copy : {0, 1})
        for (const int event : {1, 4})
            Model(copy).GetStatus().eventActions.GetActions()[static_cast<std::size_t>(event)].SetAction(1);
    Open();
    Start()->click();
    ASSERT_FALSE(Boxes(QStringLiteral("AutoComm:Bridge disable")).empty());
    EXPECT_FALSE(BridgeOn());
}

// A sensor error the drive keeps is tried four times, half a second apart, and then given up.
TEST_F(AutoCommConfirmForm, ASensorErrorThatStaysFailsAfterFourTries)
{
    Editor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    std::vector<std::chrono::milliseconds> pauses;
    editor.SetPause([&](std::chrono::milliseconds pause) { pauses.push_back(pause); });
    EXPECT_TRUE(editor.ClearFeedbackSensorError()) << "no error to clear";
    EXPECT_TRUE(pauses.empty());
    SensorError(true);
    EXPECT_FALSE(editor.ClearFeedbackSensorError());
    EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(4, std::chrono::milliseconds(500)));
    SensorError(false);
    EXPECT_TRUE(editor.ClearFeedbackSensorError());
}

class AutoCommConfirmSerialEncoder : public AutoCommConfirmForm {
protected:
    AutoCommConfirmSerialEncoder() : AutoCommConfirmForm(guitest::Wiring(30, 0, 1)) {}
};

// The engineer switched phase detection off (its event action, applied to the drive): a run on the
// absolute encoder is refused before anything moves, since its phase would not be found again.
TEST_F(AutoCommConfirmSerialEncoder, PhaseDetectionSwitchedOffRefusesTheRun)
{
    constexpr std::size_t kPhaseDetectionAction = 11;
    ASSERT_TRUE(Model(1).GetStatus().eventActions.GetActions()[kPhaseDetectionAction].GetDelayActive());
    Model(1).GetStatus().eventActions.GetActions()[kPhaseDetectionAction].SetDelayActive(false);
    ASSERT_TRUE(formSession->GetTransferSet()->TransferToCache(transfer::kEventActionsGroup, false, true));
    ASSERT_TRUE(drive_commands::Enable(*session));
    Open();
    Start()->click();
    ASSERT_EQ(app.boxes.size(), 1u) << "refused before any question";
    EXPECT_EQ(app.boxes.back().text.toStdString(),
              "Phase Detection is disabled.\nPlease enable Phase Detection before starting AutoCommutation.");
    EXPECT_FALSE(view->IsRunDone());
}

// After an absolute encoder's commutation is written the sensor error must clear: one that stays
// fails Apply.
TEST_F(AutoCommConfirmSerialEncoder, ASensorErrorThatStaysFailsApply)
{
    Editor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.IsDigitalAbsolute());
    int pauses = 0;
    editor.SetPause([&](std::chrono::milliseconds) { ++pauses; });
    EXPECT_TRUE(editor.apply());
    SensorError(true);
    EXPECT_FALSE(editor.apply());
    EXPECT_EQ(pauses, 1 + 1 + Editor::kClearingAttempts) << "the wait after writing, then four tries";
}

// The progress and wiring-check windows on their own, against the run's shared state.
class AutoCommConfirmProgress : public ::testing::Test {
protected:
    QApplication& qtApp = qortest::EnsureApplication();
};

TEST_F(AutoCommConfirmProgress, EndsOnTheRunsOutcome)
{
    struct Case {
        const char* name;
        double progress;
        bool connected;
        int result;
    };
    const Case cases[] = {
        {"completed", ConfirmationView::kDoneProgress, true, QDialog::Accepted},
        {"the recording failed", ConfirmationView::kFailedProgress, true, QDialog::Rejected},
        {"the connection is lost", 40, false, CAutoCommProgressDialog::kLostConnection},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::atomic<double> progress{test.progress};
        CAutoCommProgressDialog dialog(
            progress, [&] { return test.connected; }, nullptr);
        EXPECT_EQ(dialog.exec(), test.result);
    }
    // While moving the bar follows the run.
    std::atomic<double> progress{0};
    CAutoCommProgressDialog dialog(
        progress, [] { return true; }, nullptr);
    QTimer::singleShot(0, [&] { progress = 45.6; });
    QTimer::singleShot(1200, [&] {
        EXPECT_EQ(dialog.Progress(), 45);
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST_F(AutoCommConfirmProgress, TheWiringCheckEndsWhenItsFlagIsSet)
{
    std::atomic<bool> done{false};
    CWiringCheckDialog wiring;
    wiring.SetDoneFlag(&done);
    QTimer::singleShot(300, [&] { done = true; });
    EXPECT_EQ(wiring.exec(), 0);
}

// A rightly wired motor: Hall A rises with the torque axis at 0 degrees, so the states' centres sit
// on multiples of 60 degrees of the commanded field.
drivesim::SimulationSettings HallsOnTheGrid()
{
    return guitest::Wiring(30, 0);
}

class AutoCommOnIncrementalConfirmation : public AutoCommConfirmForm {
protected:
    AutoCommOnIncrementalConfirmation() : AutoCommConfirmForm(HallsOnTheGrid()) {}
    model::Device_Feedback_Encoder* Encoder(int copy)
    {
        return dynamic_cast<model::Device_Feedback_Encoder*>(Model(copy).GetDevice(6, model::DriveModel::kDriveLevel));
    }
    model::Device_Simple_CommutationSensor* Halls(int copy)
    {
        model::Device* device = nullptr;
        model::electrical::GetCommutationSource(Model(copy), device);
        return dynamic_cast<model::Device_Simple_CommutationSensor*>(device);
    }
};

TEST_F(AutoCommOnIncrementalConfirmation, FindsTheEncoderLinesAndHallPhasingAndWritesThem)
{
    // The drive holds a wrong line count and 60-degree Halls.
    ASSERT_NE(Encoder(1), nullptr);
    ASSERT_NE(Halls(1), nullptr);
    Encoder(1)->SetResolution(1000);
    Halls(1)->SetMethod(model::electrical::PolePhaseCommutation::kHalls60);
    transfer::TransferSet* transfers = formSession->GetTransferSet();
    ASSERT_TRUE(transfers->TransferToCache(transfer::kFeedbackGroup, false, true));
    ASSERT_TRUE(transfers->TransferToCache(transfer::kPolePhaseSourceGroup, false, true));
    QTemporaryDir logs;
    // An existing report file is written again.
    std::ofstream(std::filesystem::path(logs.path().toStdString()) / "autocommdata.txt");
    motion::host::AutoComm::SetCommutationLogFolder(logs.path().toStdString());

    Open();
    EXPECT_EQ(FindControl<QLabel>(view.get(), ConfirmationView::IdPresentResolution)->text(), QStringLiteral("1000"));
    EXPECT_EQ(FindControl<QLabel>(view.get(), ConfirmationView::IdPresentAngle)->text(), QStringLiteral("60"));
    EXPECT_FALSE(FindControl<QLineEdit>(view.get(), ConfirmationView::IdResolution)->isEnabled())
        << "nothing before a run";
    qortest::ModalAnswerer answerer;
    answerer.other = qortest::ModalAnswerer::AcceptAllBut<CAutoCommProgressDialog>();
    Start()->click();
    motion::host::AutoComm::SetCommutationLogFolder({});
    ASSERT_TRUE(view->IsRunDone()) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_TRUE(answerer.seen.contains(QStringLiteral("jov::setup::qor::COkToContinueDialog")));
    EXPECT_TRUE(answerer.seen.contains(QStringLiteral("jov::setup::qor::CConnectionFailureDialog")));
    ASSERT_FALSE(Boxes(QStringLiteral("AutoComm: Movement Warning")).empty());
    EXPECT_NE(Boxes(QStringLiteral("AutoComm: Movement Warning"))[0].find("rotate 2.25 revolutions"),
              std::string::npos);
    EXPECT_FALSE(BridgeOn());

    const CommutationCheckData& found = view->CheckData();
    EXPECT_NEAR(found.countsPerCycle, 4.0 * motion.hardware.encoderLines / motion.motor.polePairs, 2);
    EXPECT_NEAR(found.indexCounts, 4.0 * motion.hardware.encoderLines, 4);
    EXPECT_EQ(FindControl<QLineEdit>(view.get(), ConfirmationView::IdResolution)->text(),
              QString::number(motion.hardware.encoderLines));
    EXPECT_EQ(FindControl<QComboBox>(view.get(), ConfirmationView::IdAngle)->currentText(), QStringLiteral("120"));
    EXPECT_TRUE(FindControl<QCheckBox>(view.get(), ConfirmationView::IdEncoder)->isChecked());
    EXPECT_TRUE(FindControl<QCheckBox>(view.get(), ConfirmationView::IdHalls)->isChecked());
    EXPECT_TRUE(view->IsMarkedModified());
    const auto differences = Boxes(QStringLiteral("Differences between AutoCommutation data and Motor Data"));
    ASSERT_FALSE(differences.empty());
    // The index the run found is a new sync: the box says so rather than showing nothing.
    EXPECT_NE(differences[0].find("with Sync Index (Motor Data: Sinusoidal with Sync None)"), std::string::npos)
        << differences[0];
    // The found values may be changed; the present column still shows what the drive holds.
    EXPECT_TRUE(FindControl<QLineEdit>(view.get(), ConfirmationView::IdResolution)->isEnabled());
    EXPECT_TRUE(FindControl<QComboBox>(view.get(), ConfirmationView::IdAngle)->isEnabled());
    EXPECT_FALSE(FindControl<QCheckBox>(view.get(), ConfirmationView::IdEncoder)->isEnabled())
        << "a finding, not a choice";
    EXPECT_EQ(FindControl<QLabel>(view.get(), ConfirmationView::IdPresentResolution)->text(), QStringLiteral("1000"));
    EXPECT_EQ(FindControl<QLabel>(view.get(), ConfirmationView::IdPresentAngle)->text(), QStringLiteral("60"));
    // The trace went to the log folder, one row of the four signals a line.
    std::ifstream trace(std::filesystem::path(logs.path().toStdString()) / "AutoCommTrace.txt");
    ASSERT_TRUE(trace.good());
    std::string line;
    std::getline(trace, line);
    EXPECT_EQ(line, "Number of Channels: 4");
    EXPECT_FALSE(std::filesystem::exists("AutoCommTrace.txt")) << "never the working folder";
    std::ifstream report(std::filesystem::path(logs.path().toStdString()) / "autocommdata.txt");
    std::getline(report, line);
    EXPECT_EQ(line.rfind("Encoder: ", 0), 0u) << line;

    view->OnApplyChanges();
    EXPECT_FALSE(view->IsMarkedModified());
    view.reset();
    Reconnect();
    LoadMotorGroups();
    ASSERT_NE(Encoder(0), nullptr);
    EXPECT_EQ(Encoder(0)->GetResolution(), motion.hardware.encoderLines);
    EXPECT_TRUE(Encoder(0)->UsesIndex());
    ASSERT_NE(Halls(0), nullptr);
    EXPECT_EQ(Halls(0)->GetMethod(), model::electrical::PolePhaseCommutation::kHalls120);
}

drivesim::SimulationSettings PhasesReversed()
{
    drivesim::SimulationSettings wiring = HallsOnTheGrid();
    wiring.hardware.phasesReversed = true;
    return wiring;
}

// A motor with two of its phases swapped on the drive's terminals: a positive current turns it
// against its encoder's count.
class AutoCommOnAPhasesReversedMotor : public AutoCommConfirmForm {
protected:
    AutoCommOnAPhasesReversedMotor() : AutoCommConfirmForm(PhasesReversed()) {}
    // The drive's loops run as its velocity loop measures the motor.
    drivesim::DriveSignals Signals()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.Signals(); });
    }
};

// The run finds the commutation polarity inverted, and Apply sends the loops' feedback directions
// it set with it: the velocity and position loops then count the motor as a positive current turns
// it, and a jog forwards runs at its speed. (The directions stayed standard on the drive, and the
// jog ran away backwards to the velocity limit.)
TEST_F(AutoCommOnAPhasesReversedMotor, ApplySendsTheLoopsDirectionsAndAJogRunsAtItsSpeed)
{
    Open();
    qortest::ModalAnswerer answerer;
    answerer.other = qortest::ModalAnswerer::AcceptAllBut<CAutoCommProgressDialog>();
    Start()->click();
    ASSERT_TRUE(view->IsRunDone()) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_EQ(FindControl<QComboBox>(view.get(), ConfirmationView::IdPolarity)->currentText(),
              QStringLiteral("Inverted"));
    view->OnApplyChanges();
    ASSERT_FALSE(view->IsMarkedModified());
    view.reset();

    Reconnect();
    transfer::TransferSet* transfers = formSession->GetTransferSet();
    for (const int group : {transfer::kGainSet0Group, transfer::kGainSet1Group}) {
        transfers->EnsureTransfer(group);
        transfers->TransferFromCache(group, 0);
    }
    for (const model::GainSet* gains : {&Model(0).GetControl().gainSet0, &Model(0).GetControl().gainSet1}) {
        SCOPED_TRACE(gains->setIndex);
        EXPECT_EQ(gains->velocityDirection, 0) << "inverted";
        EXPECT_EQ(gains->positionFeedbackDirection, 0) << "inverted";
    }

    motion::host::control::JogCommander jog(session->GetDriveController());
    // Jog 0 at a turn a second, as the engineer set it up (counts a velocity-loop cycle).
    ASSERT_TRUE(catalogue.Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
        return editor.setValue<double>(motion::drive::config::kJoggingConfig, 0, 0.05) &&
               editor.setValue<double>(motion::drive::config::kJoggingConfig, 1, 0.05) &&
               editor.setValue<double>(motion::drive::config::kJoggingConfig, 2,
                                       4.0 * motion.hardware.encoderLines / 10000);
    }));
    ASSERT_TRUE(jog.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(jog.Start(0, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const drivesim::DriveSignals jogging = Signals();
    jog.Stop();
    jog.GetBridgeController()->SetEnable(false);
    ASSERT_GT(jogging.velocityTarget, 0) << "forwards";
    EXPECT_NEAR(jogging.velocity, jogging.velocityTarget, 0.1 * jogging.velocityTarget);
}

}  // namespace
}  // namespace jov::setup::qor
