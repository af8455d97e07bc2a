// The simulated drive as it leaves the factory, started as the drivesim program starts it with no
// options (its motor, a 16384-line incremental encoder with index and Halls, a typical control
// board), served on UDP and opened through a drive session: the forms an engineer opens first
// find the encoder as the loops' feedback, the loops it serves, and units that follow it.

#include "channel/EthernetChannel.h"
#include "drivesim/RestartingDrive.h"
#include "drivesim/RunningDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "gui/driveconfig/commandsource/CCommandSourceView.h"
#include "gui/driveconfig/homing/CHomingParametersPage.h"
#include "gui/driveconfig/limits/LimitEditors.h"
#include "gui/driveconfig/limits/LimitViews.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "gui/driveconfig/units/UserUnitsEditor.h"
#include "gui/motor/CFeedbackView.h"
#include "gui/motor/MotorEditor.h"
#include "gui/motor/CMotorView.h"
#include "gui/motor/CommutationPane.h"
#include "gui/motor/MotorPanes.h"
#include "app/ModalAnswerer.h"
#include "app/session/SessionMonitors.h"
#include "model/DriveModel.h"
#include "model/electrical/Calibration.h"
#include "model/units/WorkingUnits.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/status/SignalsTransfer.h"

#include "gui/FormDriveFixture.h"
#include "InductionMotorEntries.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace jov::setup::qor {
namespace {

namespace drivesim = motion::drivesim;
namespace transfer = motion::drive::transfer;
namespace model = motion::drive::model;
using mfcext::mvc::FindControl;

// The encoder's counts a turn: 16384 lines, four edges a line.
constexpr double kEncoderCounts = 65536;
constexpr const char* kEncoder = "FB1 - Incremental";

// The drive as drivesim serves it: the fixture's session connects to it in place of a plain one.
class DefaultDrive : public guitest::DriveFixture {
protected:
    explicit DefaultDrive(int protocolIndex = 42)
        : drive{Settings(protocolIndex), drivesim::SimulationSettings{}, clock, log}
    {}
    void SetUp() override
    {
        transfer::TransferSet::SetEnvironment(&transferHost, &transferFactory);
        channel.SetAddress(0x7F000001);
        channel.SetPort(running.server.Port());
        ConnectSession();
    }
    void TearDown() override
    {
        delete frame;
        DriveFixture::TearDown();
    }
    motion::fieldbus::Channel& DriveChannel() override { return channel; }
    static drivesim::CatalogueDriveSettings Settings(int protocolIndex)
    {
        drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = protocolIndex;
        settings.identity = drivesim::TypicalDriveIdentity();
        return settings;
    }
    template <class Form>
    Form* Open()
    {
        delete frame;
        frame = new QWidget;
        auto* form = new Form(formSession.get());
        (new QVBoxLayout(frame))->addWidget(form);
        form->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return form;
    }
    // The Motor form names the motor the drive leaves the factory with.
    void ExpectTheShippedMotorsName()
    {
        MotorEditor motor(*formSession);
        ASSERT_TRUE(motor.initialize());
        QString text;
        ASSERT_TRUE(motor.getStringParam(MotorEditor::kManufacturer, text));
        EXPECT_EQ(text.toStdString(), "DRIVESIM");
        ASSERT_TRUE(motor.getStringParam(MotorEditor::kModel, text));
        EXPECT_EQ(text.toStdString(), "DRIVESIM default");
    }
    std::string Boxes() const
    {
        std::string texts;
        for (const auto& box : app.boxes)
            texts += box.text.toStdString() + "\n";
        return texts;
    }

    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::RestartingDrive drive;
    drivesim::RunningUdpDrive running{drive, "127.0.0.1", 0};
    motion::fieldbus::EthernetChannel channel;
    QWidget* frame = nullptr;
};

TEST_F(DefaultDrive, TheEncoderIsTheLoopsFeedbackAndTheUnitsFollowItsCounts)
{
    // Loop Feedback: the encoder is offered and chosen for both loops, without an error.
    auto* feedback = Open<CFeedbackView>();
    EXPECT_TRUE(app.boxes.empty()) << Boxes();
    for (const int control : {CFeedbackView::IdVelocitySource, CFeedbackView::IdPositionSource}) {
        auto* source = FindControl<QComboBox>(feedback, control);
        EXPECT_TRUE(source->isEnabled());
        EXPECT_GE(source->findText(QString::fromLatin1(kEncoder)), 0);
        EXPECT_EQ(source->currentText().toStdString(), kEncoder);
    }
    EXPECT_NE(feedback->SidePane(CFeedbackView::kVelocity), nullptr);

    // Motor: the encoder is the motor's feedback.
    MotorEditor motor(*formSession);
    ASSERT_TRUE(motor.initialize());
    int capability = -1;
    ASSERT_TRUE(motor.getEnumParam(MotorEditor::kCommutationFeedback, capability));
    QString text;
    ASSERT_TRUE(motor.getEnumText(MotorEditor::kCommutationFeedback, text));
    EXPECT_EQ(text.toStdString(), kEncoder);

    // User Units: positions in revolutions of the encoder's counts.
    formSession->GetTransferSet()->EnsureTransfer(transfer::kWorkingUnitsGroup);
    UserUnitsEditor units(*formSession);
    ASSERT_TRUE(units.initialize());
    ASSERT_TRUE(units.getEnumText(UserUnitsEditor::FeedbackPositionUnit, text));
    EXPECT_EQ(text.toStdString(), "rev");
    const model::DriveModel* working = formSession->GetDriveModel1().get();
    EXPECT_EQ(UnitLabel(working, 0).toStdString(), "rev");
    // The drive's counts calibrated: the encoder's counts are one revolution.
    const auto* counts = WorkingUnitsOf(working)->GetCalibration(0);
    ASSERT_NE(counts, nullptr);
    EXPECT_DOUBLE_EQ(counts->Apply(kEncoderCounts, false), 1.0);
    EXPECT_DOUBLE_EQ(counts->Apply(0.5, true), kEncoderCounts / 2);

    // Home: the encoder's index can be homed to.
    app.boxes.clear();
    auto* home = Open<CHomingParametersPage>();
    EXPECT_TRUE(app.boxes.empty()) << Boxes();
    EXPECT_TRUE(FindControl<QCheckBox>(home, CHomingParametersPage::IdIndex)->isEnabled());

    // Configure Command Source: the velocity loop and the position loops are taken.
    auto* command = Open<CCommandSource0View>();
    auto* loops = FindControl<QComboBox>(command, CCommandSourceView::IdLoopConfiguration);
    for (const char* loop : {"Velocity", "Position Around Velocity", "Position Around Current"}) {
        app.boxes.clear();
        guitest::Choose(loops, QString::fromLatin1(loop));
        EXPECT_TRUE(app.boxes.empty()) << loop << ": " << Boxes();
        EXPECT_EQ(loops->currentText().toStdString(), loop);
    }
}

TEST_F(DefaultDrive, ThePowerBoardReportsItsBusVoltageAndRatings)
{
    // The voltage limits form: a nominal bus voltage between the board's trips is taken.
    VoltageLimitsEditor voltages(*formSession);
    ASSERT_TRUE(voltages.initialize());
    const auto& board = formSession->GetDriveModel1()->GetElectrical().GetPowerBoard();
    EXPECT_DOUBLE_EQ(board.ratedBusVoltage, 48.0);
    EXPECT_DOUBLE_EQ(board.ratedPeakCurrent, 20.0);
    EXPECT_DOUBLE_EQ(board.ratedContinuousCurrent, 10.0);
    EXPECT_LT(board.hardwareUnderVoltage, board.ratedBusVoltage);
    EXPECT_GT(board.hardwareOverVoltage, board.ratedBusVoltage);
    EXPECT_DOUBLE_EQ(board.GetDefaultPwmFrequency(), 20000.0);
    EXPECT_TRUE(voltages.setDoubleParam(0, 48.0));
    EXPECT_FALSE(voltages.setDoubleParam(0, board.hardwareOverVoltage + 1)) << "above the board's trip";
}

// The limits the drive leaves the factory with suit its motor (3900 rpm, 65 rps; the encoder's
// counts a turn) and open in the forms without a change to save: the loops count the feedback
// "Standard", Limits > Velocity stops short of the motor's speed, Limits > Position has windows
// of a hundredth of a turn and trips a turn behind, Home searches at a twentieth and a hundredth
// of the speed, Limits > Current holds the peak for 2 s and folds back over 1 s.
TEST_F(DefaultDrive, ItsLimitsWindowsAndHomingSpeedsSuitItsMotor)
{
    const auto shown = [](QWidget* form, int control) {
        auto* edit = FindControl<QLineEdit>(form, control);
        return edit != nullptr ? edit->text().trimmed().toDouble() : -1.0;
    };
    struct Expected {
        int control;
        double value;
    };
    const auto expectShown = [&](QWidget* form, std::initializer_list<Expected> values, double tolerance) {
        EXPECT_TRUE(app.boxes.empty()) << Boxes();
        for (const Expected& e : values)
            EXPECT_NEAR(shown(form, e.control), e.value, tolerance) << e.control;
    };

    auto* feedback = Open<CFeedbackView>();
    for (const int control : {CFeedbackView::IdVelocityDirection, CFeedbackView::IdPositionDirection})
        EXPECT_EQ(FindControl<QComboBox>(feedback, control)->currentText().toStdString(), "Standard") << control;

    using VV = CDriveConfVelocityLimitsView;
    auto* velocity = Open<VV>();
    expectShown(velocity,
                {{VV::IdOverSpeed, 65.0},
                 {VV::IdPositive, 58.5},
                 {VV::IdNegative, 58.5},
                 {VV::IdFollowingError, 32.5},
                 {VV::IdZeroWindow, 0.325},
                 {VV::IdAtWindow, 0.65}},
                1e-3);
    EXPECT_FALSE(velocity->Editor()->isModified()) << "loading changed the drive's velocity limits";

    using PV = CDriveConfPositionLimitsView;
    auto* position = Open<PV>();
    expectShown(position, {{PV::IdInHome, 0.01}, {PV::IdInPosition, 0.01}, {PV::IdFollowing, 1.0}}, 1e-4);
    EXPECT_GT(shown(position, PV::IdMaxMeasured), 1000.0);
    EXPECT_LT(shown(position, PV::IdMinMeasured), -1000.0);

    using HP = CHomingParametersPage;
    auto* home = Open<HP>();
    expectShown(home, {{HP::IdFastVelocity, 3.25}, {HP::IdSlowVelocity, 0.65}, {HP::IdAcceleration, 65.0}}, 1e-3);

    using CV = CDriveConfCurrentLimitsView;
    auto* current = Open<CV>();
    expectShown(current, {{CV::IdPeakTime, 2.0}, {CV::IdFoldback, 1.0}}, 1e-6);

    // Limits > Stop brings the motor from its speed to rest in a tenth of a second; Limits >
    // Voltage works on the board's 48 V between its trips at 12 V and 60 V.
    using SV = CDriveConfStopView;
    auto* stop = Open<SV>();
    expectShown(stop, {{SV::IdPositionMode, 650.0}, {SV::IdVelocityMode, 650.0}}, 0.01);
    using BV = CDriveConfVoltageLimitsView;
    auto* voltage = Open<BV>();
    expectShown(voltage, {{BV::IdNominal, 48.0}, {BV::IdUnderVoltage, 12.0}, {BV::IdOverVoltage, 60.0}}, 0.05);
}

// Motor Parameters: an AC induction motor typed into the form is applied, stored and read back
// from the drive as typed, each value in the unit shown beside it; a rated speed the poles and
// base frequency do not allow is refused with the rule.
TEST_F(DefaultDrive, AnACInductionMotorIsWrittenAndReadBackAsTyped)
{
    using Pane = CMotorACInductionPane;
    auto* view = Open<CMotorView>();
    app.boxAnswer = QMessageBox::Yes;
    guitest::Choose(FindControl<QComboBox>(view, CMotorView::IdMotorType), QStringLiteral("AC Induction"));
    ASSERT_NE(view->InductionPane(), nullptr);
    const auto& typed = guitest::kInductionMotorEntries;
    const auto apply = [&] {
        app.boxes.clear();
        qortest::ModalAnswerer answerer;
        answerer.other = [](QWidget& window) {
            if (auto* dialog = qobject_cast<QDialog*>(&window))
                dialog->reject();
        };
        app.boxAnswer = QMessageBox::Ok;
        view->OnApplyChanges();
    };
    // The new motor's rated speed is 0 until it is typed: the form says what it must be.
    for (const auto& [control, text] : typed) {
        if (control != Pane::IdRatedSpeed)
            guitest::Type(FindControl<QLineEdit>(view->InductionPane(), control), QString::fromLatin1(text));
    }
    apply();
    EXPECT_FALSE(view->LastApplySucceeded());
    EXPECT_NE(Boxes().find("The rated speed may not exceed the synchronous speed, base frequency \u00d7 120 / "
                           "motor poles (50 Hz, 4 poles).\nAllowed range is 0.5 <= Rated Speed <= 1500 rpm."),
              std::string::npos)
        << Boxes();
    // Typed above the synchronous speed, the balloon names what bounds it.
    guitest::Type(FindControl<QLineEdit>(view->InductionPane(), Pane::IdRatedSpeed), QStringLiteral("1600"));
    EXPECT_EQ(view->InductionPane()->Controls().LastBalloon().text.toStdString(),
              "The rated speed may not exceed the synchronous speed, base frequency \u00d7 120 / motor poles (50 Hz, "
              "4 poles).\nAllowed range is 0.5 <= Rated Speed <= 1500 rpm.");
    guitest::Type(FindControl<QLineEdit>(view->InductionPane(), Pane::IdRatedSpeed), QStringLiteral("1450"));
    apply();
    EXPECT_TRUE(view->LastApplySucceeded()) << Boxes();
    EXPECT_EQ(Boxes().find("Failed"), std::string::npos) << Boxes();

    delete frame;
    frame = nullptr;
    Reconnect();
    view = Open<CMotorView>();
    auto* pane = view->InductionPane();
    ASSERT_NE(pane, nullptr);
    for (const auto& [control, text] : typed)
        EXPECT_EQ(FindControl<QLineEdit>(pane, control)->text().trimmed().toStdString(), text) << control;
    EXPECT_EQ(FindControl<QComboBox>(pane, Pane::IdRatedSpeedUnit)->currentText().toStdString(), "rpm");
    EXPECT_FALSE(FindControl<QLabel>(pane, Pane::IdBaseFrequencyUnits)->isHidden());
    EXPECT_EQ(FindControl<QLabel>(pane, Pane::IdBaseFrequencyUnits)->text().toStdString(), "Hz");
}

// An AC induction motor of 1 Arms no-load and 5 Arms rated current (1.41 A and 7.07 A peak):
// Limits > Current then offers a continuous current up to the rated current and takes one
// between the two; below the no-load or above the rated current is refused, naming each.
TEST_F(DefaultDrive, AnACInductionMotorsContinuousCurrentLiesBetweenItsNoLoadAndRatedCurrent)
{
    using Pane = CMotorACInductionPane;
    // The program's monitors pull the limits within the new motor's ratings.
    drive::testing::RecordingShell shell;
    SessionMonitors monitors(*session, shell);
    auto* view = Open<CMotorView>();
    app.boxAnswer = QMessageBox::Yes;
    guitest::Choose(FindControl<QComboBox>(view, CMotorView::IdMotorType), QStringLiteral("AC Induction"));
    ASSERT_NE(view->InductionPane(), nullptr);
    for (const auto& [control, text] : guitest::kInductionMotorEntries) {
        const QString typed = control == Pane::IdNoLoadCurrent ? QStringLiteral("1") : QString::fromLatin1(text);
        guitest::Type(FindControl<QLineEdit>(view->InductionPane(), control), typed);
    }
    {
        app.boxes.clear();
        qortest::ModalAnswerer answerer;
        answerer.other = [](QWidget& window) {
            if (auto* dialog = qobject_cast<QDialog*>(&window))
                dialog->reject();
        };
        app.boxAnswer = QMessageBox::Ok;
        view->OnApplyChanges();
    }
    ASSERT_TRUE(view->LastApplySucceeded()) << Boxes();

    using CV = CDriveConfCurrentLimitsView;
    auto* current = Open<CV>();
    const auto shown = [&](int control) { return FindControl<QLineEdit>(current, control)->text().trimmed(); };
    const auto maximum = [&](int control) { return FindControl<QLabel>(current, control)->text().toDouble(); };
    EXPECT_NEAR(maximum(CV::IdContinuousMax), 7.07, 0.01);
    EXPECT_LE(shown(CV::IdContinuous).toDouble(), maximum(CV::IdContinuousMax) + 0.05) << "above its own maximum";

    guitest::Type(FindControl<QLineEdit>(current, CV::IdContinuous), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(shown(CV::IdContinuous).toDouble(), 5.0) << current->Controls().LastBalloon().text.toStdString();
    struct Refused {
        const char* typed;
        const char* message;
    };
    for (const Refused& c : {Refused{"10", "Continuous Current must be less than the motor's Rated Line Current "
                                           "(7.07 A)."},
                             Refused{"1", "Continuous Current must be greater than the motor's No-Load Current "
                                          "(1.41 A)."}}) {
        guitest::Type(FindControl<QLineEdit>(current, CV::IdContinuous), QString::fromLatin1(c.typed));
        EXPECT_EQ(current->Controls().LastBalloon().text.toStdString(), c.message) << c.typed;
        EXPECT_DOUBLE_EQ(shown(CV::IdContinuous).toDouble(), 5.0) << c.typed;
    }
}

// Back to a brushless motor after an AC induction one: the Commutation box is there again with
// the Halls commutating the motor as the drive left the factory, also once applied and read again.
TEST_F(DefaultDrive, ABrushlessMotorChosenAfterAnACInductionMotorCommutatesOnItsHallsAgain)
{
    auto* view = Open<CMotorView>();
    const auto halls = [&] { return FindControl<QCheckBox>(view->CommutationPane(), CCommutationPane::IdHalls); };
    ASSERT_TRUE(halls()->isVisible());
    ASSERT_TRUE(halls()->isChecked()) << "the factory's motor commutates on its Halls";
    const auto apply = [&] {
        app.boxes.clear();
        qortest::ModalAnswerer answerer;
        answerer.other = [](QWidget& window) {
            if (auto* dialog = qobject_cast<QDialog*>(&window))
                dialog->reject();
        };
        app.boxAnswer = QMessageBox::Ok;
        view->OnApplyChanges();
        return view->LastApplySucceeded();
    };
    app.boxAnswer = QMessageBox::Yes;
    guitest::Choose(FindControl<QComboBox>(view, CMotorView::IdMotorType), QStringLiteral("AC Induction"));
    ASSERT_NE(view->InductionPane(), nullptr);
    for (const auto& [control, text] : guitest::kInductionMotorEntries)
        guitest::Type(FindControl<QLineEdit>(view->InductionPane(), control), QString::fromLatin1(text));
    ASSERT_TRUE(apply()) << Boxes();
    EXPECT_FALSE(halls()->isVisible()) << "an induction motor has no Halls to commutate on";

    // Another form in between; the Motor form opened again on the induction motor.
    Open<CDriveConfCurrentLimitsView>();
    view = Open<CMotorView>();
    app.boxAnswer = QMessageBox::Yes;
    guitest::Choose(FindControl<QComboBox>(view, CMotorView::IdMotorType), QStringLiteral("Brushless"));
    ASSERT_EQ(view->InductionPane(), nullptr);
    EXPECT_TRUE(halls()->isVisible());
    EXPECT_TRUE(halls()->isEnabled());
    EXPECT_TRUE(halls()->isChecked());
    ASSERT_TRUE(apply()) << Boxes();

    delete frame;
    frame = nullptr;
    Reconnect();
    view = Open<CMotorView>();
    EXPECT_TRUE(halls()->isVisible());
    EXPECT_TRUE(halls()->isChecked()) << "the drive commutates on the Halls again";
}

// The drive comes with the data of its motor in its shared-data file, as a drive sold with its
// motor does: the Motor form shows the motor's maker, name, ratings and constants (0.1 Nm/A, not a
// record's defaults), and the current limits, which loading keeps within the motor's ratings,
// open as the drive holds them (20 A peak, 10 A continuous), with nothing to save.
TEST_F(DefaultDrive, TheMotorsDataComesWithTheDriveAndItsCurrentLimitsOpenUnchanged)
{
    ExpectTheShippedMotorsName();
    const auto& data = formSession->GetDriveModel1()->GetElectrical().GetMotor();
    EXPECT_DOUBLE_EQ(data.peakCurrent, 20.0);
    EXPECT_DOUBLE_EQ(data.continuousCurrent, 10.0);
    EXPECT_DOUBLE_EQ(data.maxSpeed, 3900.0);
    const auto* magnet = dynamic_cast<const model::electrical::MotorMagnetDynamics*>(&data.GetDynamics());
    ASSERT_NE(magnet, nullptr);
    EXPECT_NEAR(magnet->torqueConstant, 0.1, 1e-6);
    EXPECT_NEAR(magnet->backEmfConstant, 12.092, 1e-3);
    EXPECT_EQ(magnet->torqueUnit, "N-m/A");

    CurrentLimitsEditor limits(*formSession);
    ASSERT_TRUE(limits.initialize());
    double peak = 0.0;
    double continuous = 0.0;
    ASSERT_TRUE(limits.getDoubleParam(1, peak));
    ASSERT_TRUE(limits.getDoubleParam(3, continuous));
    EXPECT_NEAR(peak, 20.0, 0.01);
    EXPECT_NEAR(continuous, 10.0, 0.01);
    EXPECT_TRUE(formSession->GetDriveModel1()->GetStatus().currentIndication ==
                formSession->GetDriveModel0()->GetStatus().currentIndication)
        << "loading changed the drive's limits";
}

// A drive before protocol index 26 keeps its motor's data in the user record of its storage: the
// record it leaves the factory with is read on connecting without a word, and names its motor.
class DefaultDriveWithAUserRecord : public DefaultDrive {
protected:
    DefaultDriveWithAUserRecord() : DefaultDrive(16) {}
};

TEST_F(DefaultDriveWithAUserRecord, ItsMotorIsNamedAndItsRecordReadWithoutAWarning)
{
    for (const std::string& notice : recorded.Texts()) {
        EXPECT_EQ(notice.find("File_Transfer_Manager"), std::string::npos) << notice;
        EXPECT_EQ(notice.find("Invalid File Key"), std::string::npos) << notice;
    }
    ExpectTheShippedMotorsName();
    EXPECT_DOUBLE_EQ(formSession->GetDriveModel1()->GetElectrical().GetMotor().peakCurrent, 20.0);
}

// The signals a filter stage records take the unit of the place the stage filters, whatever unit
// the calibration of the encoder put in the table's unit column: a stage in the velocity loop
// converts as the measured velocity, one in the position loop as the measured position, one at
// the current loop's input as the current; signals 4, 14 and 23 (the filtered places) as those.
TEST_F(DefaultDrive, AFilterStagesSignalConvertsAsThePlaceItFilters)
{
    namespace status = transfer::status;
    auto& signals =
        dynamic_cast<status::SignalsTransfer&>(*formSession->GetTransferSet()->GetTransfer(transfer::kSignalsGroup));
    constexpr int kFirstStage = 107;
    struct Case {
        int location;  // of stage 0 in the active configuration
        int kind;      // 4 current, 8 position, 9 velocity
        int likeSignal;
    };
    for (const Case c : {Case{5, 9, 15}, Case{6, 8, 5}, Case{4, 4, 25}, Case{2, 8, 5}, Case{1, 9, 15}}) {
        for (const auto& model : {formSession->GetDriveModel0(), formSession->GetDriveModel1()})
            model->GetControl().driveConfiguration.GetConfiguration(0).SetFilterLocation(0, c.location);
        formSession->GetTransferSet()->TransferFromCache(transfer::kSignalsGroup, 0);
        EXPECT_EQ(signals.UnitKindOf(kFirstStage), c.kind) << c.location;
        EXPECT_DOUBLE_EQ(signals.ConvertToUserUnits(kFirstStage, 1000.0),
                         signals.ConvertToUserUnits(c.likeSignal, 1000.0))
            << c.location;
        EXPECT_NE(signals.ConvertToUserUnits(kFirstStage, 1000.0), 1000.0) << c.location << ": taken as it is";
    }
    EXPECT_EQ(signals.UnitKindOf(4), 8);
    EXPECT_EQ(signals.UnitKindOf(14), 9);
    EXPECT_EQ(signals.UnitKindOf(23), 4);
}

}  // namespace
}  // namespace jov::setup::qor
