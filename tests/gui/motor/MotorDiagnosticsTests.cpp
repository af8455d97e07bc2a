// The "MotorDiagnostics" form on a simulated drive with a motor that runs in real time, reached
// over UDP through a drive session: the hold at a phase angle, its end by "Stop" and by itself,
// a drive that refuses the commutation mode, and the form's ranges and enabling.

#include "app/FormSession.h"
#include "app/frame/DriveCommands.h"
#include "app/session/SessionMonitors.h"
#include "app/session/SessionTestSupport.h"
#include "channel/EthernetChannel.h"
#include "control/TunedDrive.h"
#include "control/commanders/commutation/CommutationCommander.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "framework/ControlId.h"
#include "framework/FormTestSupport.h"
#include "app/CWaitDialog.h"
#include "gui/motor/CMotorDiagnosticsView.h"
#include "gui/motor/EncoderPanes.h"
#include "gui/motor/MotorDiagnosticsEditor.h"
#include "gui/motor/MotorEditor.h"
#include "gui/motor/MotorPMEditor.h"
#include "model/DriveModel.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include "WaitUntil.h"
#include "gui/FormDriveFixture.h"

#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cmath>
#include <numbers>

namespace jov::setup::qor {
namespace {

namespace drivesim = motion::drivesim;
namespace transfer = motion::drive::transfer;
using mfcext::mvc::FindControl;
using std::chrono::steady_clock;

using motion::drive::config::kActiveModeControl;

// In front of the drive: refuses the selection of a supervisor while asked to.
class ModeRefusingStore : public drivesim::ObjectStoreDecorator {
public:
    ModeRefusingStore(drivesim::IObjectStore& next, drivesim::CatalogueDictionary& dictionary)
        : ObjectStoreDecorator(next), dictionary_(dictionary)
    {}
    // Looks the address up in the dictionary first, so the refusal goes by object and not by a
    // fixed address. An address without a target, and every write while refuse is false, goes on
    // to the next store, which gives its own answer.
    drivesim::StoreResult Write(drivesim::ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        const drivesim::EntryTarget* target = drivesim::EntryTargetOf(dictionary_, address, true);
        if (refuse && target != nullptr && target->objectId == kActiveModeControl)
            return {drivesim::StoreStatus::Refused, 5};
        return Next().Write(address, data);
    }
    // Atomic because the test switches it while the drive is already being served over UDP.
    std::atomic<bool> refuse{false};

private:
    // Held by reference, so the catalogue drive that owns the dictionary has to outlive this
    // store; the fixture declares the catalogue first for that.
    drivesim::CatalogueDictionary& dictionary_;
};

// Builds a whole drive for each test: the simulation at the bottom, the refusing store in front of
// it, a UDP server on top, and a real session that connects to that server. The tests act on the
// form's widgets and then look straight into the simulation, so what the form claims is checked
// against what the drive does.
class MotorDiagnosticsForm : public ::testing::Test {
protected:
    // The settings have to arrive through the constructor because the catalogue and the moving
    // drive are built from them as members. A derived fixture that changed them in its own
    // constructor body or in SetUp would be too late.
    explicit MotorDiagnosticsForm(drivesim::SimulationSettings settings = {}) : motion(std::move(settings)) {}
    // The steps depend on each other, and a failed ASSERT returns from here at once with the later
    // pointers still null. Google Test then skips the test body but still runs TearDown.
    void SetUp() override
    {
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        channel.SetAddress(0x7F000001);
        // The server was given port 0 and so got a free port from the system; the real number has
        // to be asked from it.
        channel.SetPort(served.server.Port());
        session = std::make_unique<drive::HostDriveSession>(recorded.environment);
        session->InitPresence();
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(channel, 1, error)) << error;
        ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadWrite));
        ASSERT_TRUE(session->UploadFromDrive());
        formSession = std::make_unique<FormSession>(*session);
        app.SetCurrentFormSession(formSession.get());
        // With a serial encoder the drive keeps the motor data it was uploaded with. Going on
        // would choose a motor type and put other feedback in place of the encoder these tests are
        // about.
        if (motion.hardware.serialEncoder != 0)
            return;
        // A brushless motor on an incremental encoder, as the drive's motor is.
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        // Entry 0 is the brushed motor and entry 2 the rotary brushless one. Passing through 0
        // makes the second choice a real change of type, whatever type the upload brought.
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 0));
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 2));
    }
    // Takes things down against the order of SetUp: the view uses the form session, the app holds
    // a plain pointer to it, and the form session refers to the session. The transfer set is
    // removed while the session can still name its drive controller, and the environment is
    // cleared last.
    void TearDown() override
    {
        view.reset();
        app.SetCurrentFormSession(nullptr);
        formSession.reset();
        // Also runs after a SetUp that ended early, so the session may not be there.
        if (session != nullptr) {
            transfer::TransferSet::Remove(session->GetDriveController());
            session->Disconnect();
        }
        transfer::TransferSet::SetEnvironment(nullptr, nullptr);
    }
    // Needs the form session of SetUp. A test that opens the form twice resets the view first, as
    // the assignment alone would destroy the old view only after the new one had been built.
    void Open()
    {
        view = std::make_unique<CMotorDiagnosticsView>(formSession.get());
        // Called by hand, since no frame window does it here, and before the form is shown, so
        // that the controls are filled when the test reaches them.
        view->OnInitialUpdate();
        qortest::ShowActive(*view);
    }
    QPushButton* Button() { return FindControl<QPushButton>(view.get(), CMotorDiagnosticsView::IdStartStop); }
    QLineEdit* Edit(int id) { return FindControl<QLineEdit>(view.get(), id); }
    template <typename Access>
    auto Simulation(Access access)
    {
        // The plain auto return type hands the result out by value, so no reference into the
        // running simulation escapes. The motor moves on between two calls, so values that belong
        // together must be read within one access.
        return moving.Motion().With(access);
    }
    // Read from the simulated motor and not through the session, so a current the form merely
    // believes to be off would still show up.
    double FieldCurrent()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.FieldCurrent(); });
    }
    bool BridgeOn()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
    }
    bool Commutating()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.Commander().Active(); });
    }
    // Degrees from b to a, in -180 to 180.
    static double Apart(double a, double b)
    {
        // The remainder takes the short way round the circle. For a = 3.1 and b = -3.1 the
        // difference of 6.2 rad becomes 6.2 - 6.283 = -0.083 rad, which is about -4.8 degrees and
        // not 355.
        return std::remainder(a - b, 2 * std::numbers::pi) * 180.0 / std::numbers::pi;
    }

    QApplication& qtApp = qortest::EnsureApplication();
    // Members are built in the order they are declared and destroyed in reverse. The settings
    // therefore stand before the drive made from them, the stores before the server that uses
    // them, and the folder before the environment that takes its path.
    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::WallClock clock;
    drivesim::CatalogueDrive catalogue{motion::testing::TunedFor(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    // Sits between the server and the moving drive's store, so that every write arriving over UDP
    // passes through it.
    ModeRefusingStore refusing{moving.Store(), catalogue.Dictionary()};
    drivesim::RunningUdpDrive served{refusing, "127.0.0.1", 0};
    motion::fieldbus::EthernetChannel channel;
    motion::host::DriveTransferHost transferHost;
    transfer::DriveTransferFactory transferFactory;
    drive::testing::TemporaryFolder folder{"qor-gui-diagnostics"};
    drive::testing::RecordedEnvironment recorded{folder.Path()};
    std::unique_ptr<drive::HostDriveSession> session;
    std::unique_ptr<FormSession> formSession;
    // Stands in for the program's message boxes: it keeps each request in boxes and replies with
    // boxAnswer, so a test has to set the answer before the click that asks.
    qortest::RecordingApp app;
    std::unique_ptr<CMotorDiagnosticsView> view;
};

TEST_F(MotorDiagnosticsForm, HoldsTheRotorAtTheAngleUntilStop)
{
    Open();
    ASSERT_TRUE(Button()->isEnabled());
    guitest::Type(Edit(CMotorDiagnosticsView::IdPhaseAngle), QStringLiteral("90"));
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingCurrent), QStringLiteral("3"));
    // Far longer than the test should last, so that the hold can only end through the Stop click.
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingTime), QStringLiteral("60"));
    // A current outside the rating would not stay as typed, and the 2.5 A awaited further down
    // would then mean nothing.
    ASSERT_EQ(Edit(CMotorDiagnosticsView::IdHoldingCurrent)->text(), QStringLiteral("3")) << "within the rating";
    // The hold's values are not part of the drive's configuration, so typing them leaves nothing
    // to save.
    EXPECT_FALSE(view->IsMarkedModified());
    Button()->click();
    ASSERT_TRUE(view->IsRunning()) << ::testing::PrintToString(app.boxes.size());
    EXPECT_EQ(Button()->text(), QStringLiteral("&Stop"));
    EXPECT_FALSE(Edit(CMotorDiagnosticsView::IdHoldingCurrent)->isEnabled()) << "not changed while it is applied";

    // The rotor settles on the field at 90 electrical degrees.
    ASSERT_TRUE(qortest::WaitUntil([&] {
        // The form shares this thread, so without processing events its timers would stand still
        // while the test waits.
        QApplication::processEvents();
        // Both angles come from one access, so they belong to the same moment of the simulation.
        const auto [rotor, field] = Simulation([](drivesim::MotionSimulation& drive) {
            return std::pair{drive.Signals().electricalAngle, drive.Signals().commandedAngle};
        });
        // Three conditions together: most of the 3 A flows, the rotor is within 2 degrees of the
        // field, and the field is within half a degree of pi/2, the 90 degrees typed. The angle
        // alone could match by chance before any current flows.
        return FieldCurrent() > 2.5 && std::fabs(Apart(rotor, field)) < 2.0 &&
               std::fabs(Apart(field, std::numbers::pi / 2)) < 0.5;
    }));

    const auto stopAsked = steady_clock::now();
    Button()->click();
    // The click itself does the stopping, so the time it takes to return is the time the stop
    // takes.
    EXPECT_LT(steady_clock::now() - stopAsked, std::chrono::seconds(5)) << "the hold ends at once";
    EXPECT_FALSE(view->IsRunning());
    EXPECT_EQ(Button()->text(), QStringLiteral("&Start"));
    EXPECT_FALSE(Commutating());
    // The hold switches the bridge on for itself; afterwards the bridge has to be back in the
    // state it was found in.
    EXPECT_FALSE(BridgeOn()) << "it was off before";
    EXPECT_TRUE(app.boxes.empty());
}

TEST_F(MotorDiagnosticsForm, TheHoldEndsByItselfAfterItsTime)
{
    Open();
    // The hold time is left untouched here, so this default is what the limits below rest on.
    EXPECT_EQ(Edit(CMotorDiagnosticsView::IdHoldingTime)->text(), QStringLiteral("5"));
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingCurrent), QStringLiteral("2"));
    // Taken before the click, so the measured time includes putting the drive into its mode. It
    // can therefore only be longer than the hold, which makes 5 s a firm lower limit, while the
    // upper one leaves ten seconds for the start and the end.
    const auto started = steady_clock::now();
    Button()->click();
    ASSERT_TRUE(view->IsRunning());
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return !view->IsRunning();
    }));
    const auto took = steady_clock::now() - started;
    EXPECT_GE(took, std::chrono::seconds(5));
    EXPECT_LT(took, std::chrono::seconds(15));
    EXPECT_EQ(Button()->text(), QStringLiteral("&Start"));
    EXPECT_FALSE(Commutating());
    EXPECT_TRUE(app.boxes.empty());
}

// With the program's monitors, whose drive-configuration check turns a bridge that is on off: the
// form says why the bridge goes off and enables it again after the hold, as it was before.
TEST_F(MotorDiagnosticsForm, ABridgeThatWasOnIsOnAgainAfterTheHold)
{
    drive::testing::RecordingShell shell;
    // Declared after the shell it reports to and local to the test, so it is gone before the shell
    // and before TearDown disconnects the session.
    SessionMonitors monitors(*session, shell);
    ASSERT_TRUE(drive_commands::Enable(*session));
    // The enable command returns before the bridge is necessarily on. Starting the hold earlier
    // could find it off, and then there would be nothing to restore.
    ASSERT_TRUE(qortest::WaitUntil([&] { return BridgeOn(); }));
    Open();
    app.boxAnswer = QMessageBox::Ok;
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingCurrent), QStringLiteral("2"));
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingTime), QStringLiteral("1"));
    Button()->click();
    ASSERT_TRUE(view->IsRunning()) << ::testing::PrintToString(app.boxes.size());
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return !view->IsRunning();
    }));
    EXPECT_FALSE(Commutating());
    // Waited for and not just checked, as the drive takes a moment to switch the bridge on again
    // after the hold.
    EXPECT_TRUE(qortest::WaitUntil([&] { return BridgeOn(); })) << "it was on before";
    // The streamed text is evaluated only when the expectation fails, so boxes[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(shell.boxes.empty()) << shell.boxes[0];
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text.toStdString(),
              "The bridge is disabled while the drive is put into its commutation mode for the motor diagnostics, "
              "and enabled again when the hold ends.");
}

TEST_F(MotorDiagnosticsForm, ARefusedCommutationModeAppliesNothing)
{
    Open();
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingCurrent), QStringLiteral("3"));
    // Set only after the form is open and filled, so that the mode selection made by the Start
    // click is the one refused.
    refusing.refuse = true;
    Button()->click();
    // The refusal may come back after the click has returned, so the form gets time to leave its
    // running state by itself.
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return !view->IsRunning();
    }));
    ASSERT_EQ(app.boxes.size(), 1u);
    // Only the opening is compared; what follows it is the detail of the failure.
    EXPECT_TRUE(app.boxes[0].text.startsWith(QStringLiteral("The following error was encountered: \n")))
        << app.boxes[0].text.toStdString();
    EXPECT_FALSE(Commutating());
    // A small tolerance, as the current is a simulated quantity. It is far below the 3 A that was
    // typed.
    EXPECT_NEAR(FieldCurrent(), 0.0, 0.05) << "no current was applied";
    EXPECT_FALSE(BridgeOn()) << "as it was";
}

TEST_F(MotorDiagnosticsForm, RangesAndEnabling)
{
    Open();
    MotorDiagnosticsEditor& editor = *view->Editor();
    struct Case {
        int control;
        const char* typed;
        const char* shown;
    };
    // Taken from the editor because the limit depends on the drive that is connected.
    const double rating = editor.MaxHoldingCurrent();
    ASSERT_GT(rating, 1.0);
    // The rows run in order on one form. 360 is itself allowed; 360.5 ends as 360, which is also
    // what the row before left, and 0 ends as 5, which is also the default. Reordering the rows
    // can therefore change what they show.
    const Case cases[] = {
        {CMotorDiagnosticsView::IdPhaseAngle, "360", "360"},
        {CMotorDiagnosticsView::IdPhaseAngle, "360.5", "360"},
        {CMotorDiagnosticsView::IdHoldingTime, "0", "5"},
        {CMotorDiagnosticsView::IdHoldingTime, "60", "60"},
    };
    for (const Case& c : cases) {
        guitest::Type(Edit(c.control), QString::fromLatin1(c.typed));
        EXPECT_EQ(Edit(c.control)->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
    // One ampere above the limit, whatever the limit is. The test asks only that the stored value
    // stays within the rating, not which value it becomes.
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingCurrent), QString::number(rating + 1));
    double current = -1;
    editor.getDoubleParam(MotorDiagnosticsEditor::kHoldingCurrent, current);
    EXPECT_LE(current, rating);
    EXPECT_FALSE(view->IsMarkedModified());

    // An AC induction motor cannot be held this way.
    view.reset();
    MotorEditor motor(*formSession);
    ASSERT_TRUE(motor.initialize());
    // Entry 5 is the AC induction motor. The editor changes the shared form session, so the form
    // opened next sees the new type without anything being written to the drive.
    ASSERT_TRUE(motor.setEnumParam(MotorEditor::kMotorType, 5));
    Open();
    for (int id : {CMotorDiagnosticsView::IdHoldingCurrent, CMotorDiagnosticsView::IdHoldingTime,
                   CMotorDiagnosticsView::IdPhaseAngle, CMotorDiagnosticsView::IdStartStop})
        EXPECT_FALSE(FindControl<QWidget>(view.get(), id)->isEnabled()) << id;
}

// The drive can drive more current than the motor takes: a holding current above the motor's peak
// current is asked about before anything is applied.
TEST_F(MotorDiagnosticsForm, AHoldingCurrentAboveTheMotorsPeakIsAskedAboutFirst)
{
    // A 2 A motor, given on the motor form and written to the drive.
    MotorPMEditor motor(*formSession);
    ASSERT_TRUE(motor.initialize());
    ASSERT_TRUE(motor.setDoubleParam(MotorPMEditor::kPeakCurrent, 2.0));
    // Writes the motor group on to the drive, so that the drive and the edited model agree on the
    // 2 A motor before the form opens.
    ASSERT_TRUE(formSession->GetTransferSet()->TransferToCache(transfer::kMotorGroup, true, true));
    Open();
    const double peak = formSession->GetDriveModel1()->GetElectrical().GetMotor().peakCurrent;
    const double above = 5.0;
    ASSERT_GT(peak, 0.0);
    // The typed 5 A has to lie between the motor's peak of 2 A and what the drive can give. Above
    // the latter the entry itself would be corrected and the question would not come up.
    ASSERT_LE(above, view->Editor()->MaxHoldingCurrent());
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingCurrent), QString::number(above));
    app.boxAnswer = QMessageBox::No;
    Button()->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    // The numbers go in by position, the typed current for %1 and the motor's peak for %2, which
    // gives 5 A and 2 A here.
    EXPECT_EQ(app.boxes[0].text, QStringLiteral("The holding current of %1 A is above the motor's peak current of %2 "
                                                "A.\nHold the motor at this current?")
                                     .arg(above)
                                     .arg(peak));
    EXPECT_FALSE(view->IsRunning());
    EXPECT_FALSE(Commutating());
    EXPECT_NEAR(FieldCurrent(), 0.0, 0.05);
}

TEST_F(MotorDiagnosticsForm, ADriveThatIsOnlyDisabledIsAskedAboutFirst)
{
    Open();
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingCurrent), QStringLiteral("2"));
    ASSERT_TRUE(drive_commands::Disable(*session));
    // Fetches the events anew, so the list read next already contains the disable.
    ASSERT_TRUE(drive_commands::RefreshEvents(*session));
    std::vector<std::int32_t> events;
    formSession->GetDriveModel0()->GetStatus().ListEnabledEvents(events);
    // The question is about a drive whose sole obstacle is the software disable. Any other active
    // event would make this a different case, so the starting point is checked first.
    ASSERT_EQ(events, std::vector<std::int32_t>{1}) << "the software disable alone";

    app.boxAnswer = QMessageBox::Cancel;
    Button()->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].title, QStringLiteral("Motor Diagnostics:Required changes"));
    EXPECT_EQ(app.boxes[0].text,
              QStringLiteral("The Drive is Disabled. The Drive must be Enabled for Motor Diagnostics.\nClick OK to "
                             "Enable the Drive and to proceed with Motor Diagnostics."));
    EXPECT_FALSE(view->IsRunning()) << "Cancel leaves the form idle";
    EXPECT_FALSE(Commutating());

    app.boxAnswer = QMessageBox::Ok;
    Button()->click();
    EXPECT_TRUE(view->IsRunning());
    // Follows at once, well inside the default hold time of 5 s, so this click finds the hold
    // running and stops it.
    Button()->click();
    EXPECT_FALSE(view->IsRunning());
    // One question for each of the two starts and none for the stop.
    EXPECT_EQ(app.boxes.size(), 2u);
}

// A drive whose motor turns an EnDat 2.2 encoder.
drivesim::SimulationSettings EndatMotor()
{
    drivesim::SimulationSettings settings;
    settings.hardware.serialEncoder = 2;
    return settings;
}

class EndatEncoderReset : public MotorDiagnosticsForm {
protected:
    // Passes the settings to the base so that the drive is built with the encoder; the same value
    // makes SetUp leave the motor type alone.
    EndatEncoderReset() : MotorDiagnosticsForm(EndatMotor()) {}
    // The Reset button of the motor feedback's EnDat pane, the pane shown in `frame`.
    QPushButton* ResetButton(QWidget& frame)
    {
        // The pane becomes a child of the frame and is deleted with it. The tests keep the frame
        // as a local variable, so the pane is gone before TearDown destroys the form session.
        // Without a pane the result is null, which each caller asserts against.
        CSerialEncoderPane* pane = SerialEncoderPane(*formSession, false, CSerialEncoderPane::kEndat22, 6, &frame);
        if (pane == nullptr)
            return nullptr;
        (new QVBoxLayout(&frame))->addWidget(pane);
        pane->InitializePane();
        return FindControl<QPushButton>(pane, CSerialEncoderPane::IdMemoryReset);
    }
};

TEST_F(EndatEncoderReset, TheMemoryResetClearsTheMultiTurnCount)
{
    // Three turns and a little of the encoder's counts.
    const std::int64_t turn = std::int64_t{1} << motion.hardware.serialBits;
    // Places the rotor at 3 * turn + 100 counts. Clearing the turns has to leave 100, so a reset
    // that did nothing and one that also zeroed the place within the turn would both be noticed.
    Simulation([turn](drivesim::MotionSimulation& drive) { drive.PresetPosition(3 * turn + 100); });
    QWidget frame;
    QPushButton* reset = ResetButton(frame);
    ASSERT_NE(reset, nullptr);
    ASSERT_FALSE(reset->isHidden());
    app.boxAnswer = QMessageBox::Ok;
    reset->click();
    ASSERT_FALSE(app.boxes.empty());
    // The first box is the question and the last the result; whatever is reported between them is
    // not looked at.
    EXPECT_EQ(app.boxes.front().text, QStringLiteral("Are you sure that you would like to Reset Encoder Memory?"))
        << app.boxes.front().text.toStdString();
    EXPECT_EQ(app.boxes.back().text, QStringLiteral("Successful Reset Encoder Memory operation.\n"))
        << app.boxes.back().text.toStdString();
    EXPECT_EQ(Simulation([](drivesim::MotionSimulation& drive) { return drive.Signals().position; }), 100)
        << "only the place within the turn is left";
}

// The reset runs behind a window of its own, modal while the drive is in the middle of the
// sequence: what it is doing is shown there, and the form behind takes no click, so a second
// reset (or a disconnect) cannot start while one runs.
TEST_F(EndatEncoderReset, TheResetRunsBehindAModalWindowAndASecondClickStartsNothing)
{
    QWidget frame;
    QPushButton* reset = ResetButton(frame);
    ASSERT_NE(reset, nullptr);
    qortest::ShowActive(frame);
    app.boxAnswer = QMessageBox::Ok;
    QStringList modalTitles;
    QStringList messages;
    // The click below returns only when the reset is over, so the window can be observed only from
    // a timer that fires while the reset processes events.
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr)
            return;
        // The timer ticks every millisecond and meets the same window many times, so a title or
        // message is noted only once.
        if (!modalTitles.contains(modal->windowTitle()))
            modalTitles << modal->windowTitle();
        if (auto* message = FindControl<QLabel>(modal, CWaitDialog::IdMessage);
            message != nullptr && !messages.contains(message->text()))
            messages << message->text();
        // A mouse event, since calling click() would activate the enabled button no matter which
        // window is modal.
        QTest::mouseClick(reset, Qt::LeftButton);
    });
    watch.start();
    reset->click();
    watch.stop();
    // Exactly one title: the questions go to the recording app and open no window, so the wait
    // window is the one modal window there is.
    EXPECT_EQ(modalTitles, QStringList{QStringLiteral("Reset Encoder Memory")});
    EXPECT_FALSE(messages.isEmpty());
    QStringList asked;
    for (const auto& box : app.boxes)
        asked << box.text;
    // A second reset would have asked again, so a single question shows that the clicks of the
    // timer started nothing.
    EXPECT_EQ(asked.count(QStringLiteral("Are you sure that you would like to Reset Encoder Memory?")), 1)
        << asked.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.back().text, QStringLiteral("Successful Reset Encoder Memory operation.\n"));
}

TEST_F(EndatEncoderReset, ClosingTheFormFindsTheMotorsPhaseAgain)
{
    ASSERT_TRUE(drive_commands::Enable(*session));
    ASSERT_TRUE(qortest::WaitUntil([&] { return BridgeOn(); }));
    Open();
    ASSERT_TRUE(Button()->isEnabled());
    guitest::Type(Edit(CMotorDiagnosticsView::IdPhaseAngle), QStringLiteral("90"));
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingCurrent), QStringLiteral("3"));
    guitest::Type(Edit(CMotorDiagnosticsView::IdHoldingTime), QStringLiteral("60"));
    // The user lets the bridge go off for the hold (and holds above the motor's peak when asked).
    app.SetMessageBoxHook([this](const mfcext::mvc::MessageBoxRequest& request) {
        // The hook records the request itself, because the tests below still read it from boxes.
        app.boxes.push_back(request);
        // Two kinds of question can come. The one about the peak current offers Yes, the one about
        // the bridge does not and gets Ok.
        return request.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
    });
    Button()->click();
    ASSERT_TRUE(view->IsRunning());
    // (A holding current above the motor's peak current is asked about first.)
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.back().title, QStringLiteral("Disable Bridge Confirmation"));
    // Emptied so that the check after closing sees only what closing brought up.
    app.boxes.clear();
    const auto rotor = [&] {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.Signals().electricalAngle; });
    };
    // The hold has to be in effect on the motor, with the rotor at 90 degrees, before the form is
    // closed in the middle of it.
    ASSERT_TRUE(qortest::WaitUntil([&] {
        QApplication::processEvents();
        return std::fabs(Apart(rotor(), std::numbers::pi / 2)) < 2.0;
    }));

    // Closing ends the hold; the drive then finds the motor's phase, which its event history keeps.
    EXPECT_TRUE(view->FinishOnClose()) << (app.boxes.empty() ? std::string() : app.boxes.back().text.toStdString());
    EXPECT_FALSE(view->IsRunning());
    EXPECT_TRUE(app.boxes.empty());
    ASSERT_TRUE(drive_commands::RefreshEvents(*session));
    // The detection may be over by the time it is looked at, so the history is checked and not the
    // present state of the event.
    const auto& events = formSession->GetDriveModel0()->GetStatus().events;
    constexpr std::size_t kPhaseDetectDone = 15, kPhaseDetectError = 53;
    EXPECT_TRUE(events.At(kPhaseDetectDone).inHistory);
    EXPECT_FALSE(events.At(kPhaseDetectError).inHistory);
}

TEST_F(EndatEncoderReset, TheResetWantsAConnectedDriveWithItsBridgeOff)
{
    QWidget frame;
    QPushButton* reset = ResetButton(frame);
    ASSERT_NE(reset, nullptr);
    const QString refused =
        QStringLiteral("To Reset Encoder Memory: Drive needs to be connected and bridge should be disabled.\n");

    ASSERT_TRUE(drive_commands::Enable(*session));
    ASSERT_TRUE(qortest::WaitUntil([&] { return BridgeOn(); }));
    reset->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, refused) << "bridge on";

    // The bridge is disabled before the session disconnects, which leaves the missing connection
    // as the reason under test. TearDown later calls Disconnect on the session a second time.
    ASSERT_TRUE(drive_commands::Disable(*session));
    session->Disconnect();
    app.boxes.clear();
    reset->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, refused) << "not connected";
}

}  // namespace
}  // namespace jov::setup::qor
