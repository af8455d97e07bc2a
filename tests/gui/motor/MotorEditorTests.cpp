// The motor editors and panes on a simulated drive: the motor type table and its resets, the
// permanent-magnet, induction and braking data with their unit conversions and refusals, typed
// into the real widgets where a pane shows them, applied and read back from the drive.

#include "config/cache/ConfigVersion.h"
#include "config/units/UnitIds.h"
#include "control/resources/HostResources.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/motor/MotorACInductionEditor.h"
#include "gui/motor/MotorBrakingEditor.h"
#include "gui/motor/MotorEditor.h"
#include "gui/motor/MotorFields.h"
#include "gui/motor/MotorPMEditor.h"
#include "gui/motor/MotorPanes.h"
#include "gui/motor/MotorSubscribers.h"
#include "model/devices/FeedbackDevices.h"
#include "model/digital/SignalSet.h"
#include "model/status/Events.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferGroups.h"
#include "transfer/UnitCodes.h"

#include "gui/FormDriveFixture.h"

#include <QCheckBox>
#include <QLabel>

#include <cmath>

namespace jov::setup::qor {
namespace {

namespace electrical = motion::drive::model::electrical;
namespace U = motion::drive::config::UnitIds;
using guitest::Choose;
using guitest::Type;
using mfcext::mvc::FindControl;

// Hands back the text the editor left for its last refusal, or an empty string when there is none.
// Tests read it directly after the call they check, so that a message is matched with its own
// cause.
QString Message(mfcext::mvc::JOVDataEditor& editor)
{
    QString text;
    editor.takeMessage(text);
    return text;
}

// The texts in the order the editor offers them, which is also the order of the indices passed to
// setEnumParam.
QStringList EntryTexts(mfcext::mvc::JOVDataEditor& editor, int id)
{
    mfcext::mvc::JOVDataEditor::EnumEntries entries;
    editor.getEnumEntries(id, entries);
    QStringList texts;
    for (const auto& entry : entries)
        texts << entry.text;
    return texts;
}

TEST(MotorTypeTable, RowsLookupsAndModelTypes)
{
    EXPECT_EQ(MotorTypeCount(), 6);
    EXPECT_EQ(MotorTypeName(5)->text, std::string("AC Induction"));
    // The count is 6 and the indices run from 0, so 6 is the first one outside the table and gives
    // null.
    EXPECT_EQ(MotorTypeName(6), nullptr);
    // Pairs of table row and model type. A rotary motor and its linear form share one type, so
    // rows 0 and 1 both give 0 and rows 2 and 3 both give 2. A row beyond the table, here 9, is
    // treated as the last one and gives 5.
    const int expected[][2] = {{0, 0}, {1, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {9, 5}};
    for (const auto& [value, type] : expected)
        EXPECT_EQ(ModelMotorTypeOf(value), type) << value;

    electrical::Motor motor;
    struct Case {
        int type;
        int linear;
        int commutated;
        int index;
    };
    // Type, linear flag and commutated flag on the left, the expected row on the right. The linear
    // flag selects between neighbours, as in type 2 giving row 2 or 3. The linear stepper gives 6,
    // the count of the table, for which there is no name.
    const Case cases[] = {{0, 0, 0, 0}, {0, 1, 0, 1}, {2, 0, 1, 2}, {2, 1, 1, 3},
                          {4, 0, 1, 4}, {5, 0, 1, 5}, {4, 1, 1, 6}};  // a linear stepper matches no row
    for (const Case& c : cases) {
        motor.SetMotorType(c.type);
        motor.linear = c.linear;
        motor.commutated = c.commutated;
        EXPECT_EQ(MotorTypeIndexOf(motor), c.index) << c.type << " " << c.linear;
    }
}

TEST(MotorNotifyListTest, AddsOnceRemovesAllAndNotifiesByReason)
{
    struct Counter : IMotorSubscriber {
        void OnMotorDataChanged() override { ++data; }
        void OnPolePitchUnitsChanged() override { ++pitch; }
        int data = 0;
        int pitch = 0;
    } counter;
    MotorNotifyList list;
    list.Add(&counter);
    // The same subscriber a second time; the list must not grow, or one change would be notified
    // twice.
    list.Add(&counter);
    EXPECT_EQ(list.Entries().size(), 1u);
    list.Notify(MotorNotifyList::kMotorData);
    list.Notify(MotorNotifyList::kPolePitchUnits);
    // A reason that is neither of the two above. It has to reach no one, so both counters stay at
    // 1.
    list.Notify(2);
    EXPECT_EQ(counter.data, 1);
    EXPECT_EQ(counter.pitch, 1);
    list.Remove(&counter);
    EXPECT_TRUE(list.Entries().empty());
}

class MotorEditors : public guitest::DriveFixture {
protected:
    // The motor of the given type, its feedback an encoder on the primary port (as choosing a
    // brushed motor makes it), so that the feedback object ranges poles and windings.
    void UseMotor(int type, int linear)
    {
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        // Ends on the brushed motor, the choice that sets up the encoder. Choosing the brushless
        // one before it makes this a change even if the motor was brushed already.
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 2));
        ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 0));
        // Needed by the assignments and editors that follow. A failure here leaves only this
        // helper, with the test marked as failed, and not the test that called it.
        ASSERT_NE(Model(1).GetElectrical().GetCommutation(), nullptr);
        // Set on the model and not through the editor, so the feedback just made stays while the
        // motor above it becomes the wanted type. Type 0 stands for brushed motors and voice coils
        // alike, and these are the ones without commutation.
        Motor().SetMotorType(type);
        Motor().linear = linear;
        Motor().commutated = type == 0 ? 0 : 1;
    }
};

TEST_F(MotorEditors, MotorTypeChoicesFollowTheProtocolVersion)
{
    // The same form on two protocol versions: the one at index 4 offers five motor types, the one
    // at index 5 adds AC induction as the sixth.
    for (const auto& [index, count] : {std::pair{4, 5}, std::pair{5, 6}}) {
        Connect(index);
        MotorEditor editor(*formSession);
        ASSERT_TRUE(editor.initialize());
        const QStringList types = EntryTexts(editor, MotorEditor::kMotorType);
        EXPECT_EQ(types.size(), count) << index;
        EXPECT_EQ(types.contains(QStringLiteral("AC Induction")), count == 6);
        // Each pass makes its own connection, so the present one is closed before the next
        // Connect.
        Close();
    }
}

TEST_F(MotorEditors, VoiceCoilAfterBrushedResetsTheMotionDependentValues)
{
    Connect();
    MotorEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 0));
    // A value that no voice coil has, planted so that the reset to one pole pair below can be told
    // from a value that was simply never touched.
    Motor().poles = 4.0;
    ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 1));
    int value = -1;
    ASSERT_TRUE(editor.getEnumParam(MotorEditor::kMotorType, value));
    EXPECT_EQ(value, 1);
    // The voice coil has no model type of its own: it is a brushed motor with the linear flag set.
    // The row read back as 1 is worked out from both.
    EXPECT_EQ(Motor().GetMotorType(), electrical::MotorType::Brushed);
    EXPECT_EQ(Motor().linear, 1);
    EXPECT_EQ(Motor().commutated, 0);
    EXPECT_DOUBLE_EQ(motorfields::PolePairs(Motor()), 1.0);
    EXPECT_EQ(motorfields::PositionUnit(Motor()), U::Millimetre);
    EXPECT_DOUBLE_EQ(Motor().maxSpeed, 100.0);
    namespace units = motion::drive::transfer::units;
    // Asserted first because the next comparison looks through the pointer.
    ASSERT_NE(motorfields::SpeedUnit(Motor()), nullptr);
    // Compares the units themselves and not the pointers. The linear motor has its speed in metres
    // per second, while its position is in millimetres.
    EXPECT_TRUE(*motorfields::SpeedUnit(Motor()) ==
                units::CatalogueUnit(U::Metre).Divide(units::CatalogueUnit(U::Second)));
    // The slot of the motor feedback is the primary port, with a device there.
    EXPECT_EQ(Model(1).GetControl().driveConfiguration.GetControlSource(6).GetKind(), 4);
    // The device is looked up for slot 6, the motor feedback, so this shows that the slot not only
    // names the port but also finds something there.
    EXPECT_NE(Model(1).GetDevice(6, motion::drive::model::DriveModel::kDriveLevel), nullptr);
}

TEST_F(MotorEditors, NamesAreLimitedTo32Characters)
{
    Connect();
    MotorEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // Exactly at the limit. The 33rd character is what makes the next calls fail, and a refused
    // name leaves the stored one as it was.
    const QString name32(32, QLatin1Char('A'));
    EXPECT_TRUE(editor.setStringParam(MotorEditor::kManufacturer, name32));
    EXPECT_EQ(Motor().manufacturer, name32.toStdString());
    EXPECT_FALSE(editor.setStringParam(MotorEditor::kManufacturer, name32 + QLatin1Char('B')));
    EXPECT_EQ(Message(editor), QStringLiteral("Manufacturer cannot exceed 32 characters."));
    EXPECT_FALSE(editor.setStringParam(MotorEditor::kModel, name32 + QLatin1Char('B')));
    EXPECT_EQ(Message(editor), QStringLiteral("Model cannot exceed 32 characters."));
    EXPECT_EQ(Motor().manufacturer, name32.toStdString());
}

TEST_F(MotorEditors, RequiredValuesNameEveryZero)
{
    Connect();
    MotorEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    struct Case {
        int type;
        double speed, continuous, peak;
        const char* message;  // null: passes
    };
    // Every value that is zero is named, in the fixed order speed, continuous, peak, joined by a
    // comma with blanks around it. The row for type 5 passes with a continuous current of 0, since
    // an induction motor is not asked for one.
    const Case cases[] = {
        {2, 0, 1, 0, "Max Speed , Peak Current should not be set to 0."},
        {2, 1, 1, 0, "Peak Current should not be set to 0."},
        {2, 0, 0, 0, "Max Speed , Continuous Current , Peak Current should not be set to 0."},
        {5, 1, 0, 1, nullptr},
        {2, 1, 1, 1, nullptr},
    };
    for (const Case& c : cases) {
        // Written straight into the model, so that the zeros get there without an editor's range
        // check standing in the way.
        Motor().SetMotorType(c.type);
        Motor().maxSpeed = c.speed;
        Motor().continuousCurrent = c.continuous;
        Motor().peakCurrent = c.peak;
        EXPECT_EQ(editor.CheckRequiredValues(), c.message == nullptr) << c.type;
        // Reading the message in each pass also empties it, so the rows that pass can expect an
        // empty text after rows that failed.
        EXPECT_EQ(Message(editor), c.message != nullptr ? QString::fromLatin1(c.message) : QString());
    }
}

TEST_F(MotorEditors, PermanentMagnetPolesPitchCurrentsAndKt)
{
    Connect();
    UseMotor(electrical::MotorType::Brushless, 0);
    MotorPMEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());

    // The model counts pole pairs while the editor shows poles, so every number here differs by a
    // factor of two. Less than one pair cannot be shown and appears as 2 poles.
    Motor().poles = 0.4;
    double value = 0.0;
    ASSERT_TRUE(editor.getDoubleParam(MotorPMEditor::kPoles, value));
    EXPECT_DOUBLE_EQ(value, 2.0) << "fewer than one pole pair shows 2 poles";
    EXPECT_FALSE(editor.setDoubleParam(MotorPMEditor::kPoles, 3.0));
    EXPECT_EQ(Message(editor), QStringLiteral("Motor Poles must be an even number."));
    ASSERT_TRUE(editor.setDoubleParam(MotorPMEditor::kPoles, 6.0)) << Message(editor).toStdString();
    // Six poles typed are three pairs stored.
    EXPECT_DOUBLE_EQ(Motor().poles, 3.0);

    // Kt keeps its shown number across a unit change and is stored in base units.
    int unit = -1;
    ASSERT_TRUE(editor.getEnumParam(MotorPMEditor::kKt, unit));
    ASSERT_TRUE(editor.setDoubleParam(MotorPMEditor::kKt, 2.0));
    ASSERT_TRUE(editor.setEnumParam(MotorPMEditor::kKt, 2));
    // The factor from the shown unit to the base unit. Changing the unit leaves the shown 2 alone
    // and so changes the stored constant to 2 * 0.0070615518 = 0.0141231.
    EXPECT_NEAR(editor.GetKtUnitFactor(), 0.0070615518, 1e-9);
    ASSERT_TRUE(editor.getDoubleParam(MotorPMEditor::kKt, value));
    EXPECT_NEAR(value, 2.0, 1e-9);
    // A cast to a reference throws when the motor has other dynamics, so a wrong motor type ends
    // the test here and not with false values later.
    auto& magnet = dynamic_cast<electrical::MotorMagnetDynamics&>(Motor().GetDynamics());
    EXPECT_NEAR(magnet.torqueConstant, 2 * 0.0070615518, 1e-9);
    EXPECT_EQ(magnet.torqueUnit, "oz-in/A");
    // The factors hang together: entry 1 is 16 times entry 2, and entry 3 is 12 times entry 1.
    for (const auto& [index, factor] : {std::pair{1, 0.112984829}, std::pair{3, 1.3558179}}) {
        ASSERT_TRUE(editor.setEnumParam(MotorPMEditor::kKt, index));
        EXPECT_NEAR(editor.GetKtUnitFactor(), factor, 1e-6) << index;
    }

    // A lower peak current takes the continuous current down with it.
    ASSERT_TRUE(editor.setDoubleParam(MotorPMEditor::kPeakCurrent, 5.0)) << Message(editor).toStdString();
    // The peak has to be set first, as it is the upper limit of the continuous current. With a
    // peak of 5 the 4 is accepted.
    ASSERT_TRUE(editor.setDoubleParam(MotorPMEditor::kContinuousCurrent, 4.0)) << Message(editor).toStdString();
    // The continuous 4 would now lie above the peak of 3 and is lowered to it; the order
    // continuous <= peak holds after every change.
    ASSERT_TRUE(editor.setDoubleParam(MotorPMEditor::kPeakCurrent, 3.0));
    EXPECT_DOUBLE_EQ(Motor().continuousCurrent, 3.0);
    EXPECT_FALSE(editor.setDoubleParam(MotorPMEditor::kContinuousCurrent, 3.5)) << "above the peak current";
    EXPECT_TRUE(Message(editor).startsWith(QStringLiteral("Allowed range is")));

    // An unknown Ke unit text becomes the motion's default on first reading.
    magnet.backEmfUnit = "furlongs";
    ASSERT_TRUE(editor.getEnumParam(MotorPMEditor::kKe, unit));
    EXPECT_EQ(unit, 0);
    // Reading alone has changed the model: the text is replaced by the unit of entry 0, not just
    // shown as such.
    EXPECT_EQ(magnet.backEmfUnit, "V/Krpm");
}

TEST_F(MotorEditors, LinearPolePitchIsShownInTheUnitChosen)
{
    Connect();
    UseMotor(electrical::MotorType::Brushless, 1);
    MotorPMEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setEnumParam(MotorPMEditor::kPoles, 0));  // in/e.c
    ASSERT_TRUE(editor.setDoubleParam(MotorPMEditor::kPoles, 1.0)) << Message(editor).toStdString();
    // For a linear motor the field holds electrical cycles per millimetre, the inverse of the
    // pitch. One inch per cycle is 25.4 mm, so 1 / 25.4 = 0.03937 is stored.
    EXPECT_NEAR(Motor().poles, 1.0 / 25.4, 1e-12);
    double shown = 0.0;
    ASSERT_TRUE(editor.getDoubleParam(MotorPMEditor::kPoles, shown));
    EXPECT_NEAR(shown, 1.0, 1e-12);
    // 0.01 in is 0.254 mm, below the limit of 0.33 mm. The limit is in millimetres whatever unit
    // is shown, and the refusal leaves the stored pitch alone.
    EXPECT_FALSE(editor.setDoubleParam(MotorPMEditor::kPoles, 0.01));
    EXPECT_EQ(Message(editor), QStringLiteral("Motor PolePitch must be greater than 0.33 mm/EC and smaller than 1000"));
    EXPECT_NEAR(Motor().poles, 1.0 / 25.4, 1e-12);
    ASSERT_TRUE(editor.setEnumParam(MotorPMEditor::kPoles, 1));  // mm/e.c
    ASSERT_TRUE(editor.getDoubleParam(MotorPMEditor::kPoles, shown));
    // Unlike Kt, the pitch keeps its stored value when the unit changes, and the shown number is
    // converted: 1 in becomes 25.4 mm.
    EXPECT_NEAR(shown, 25.4, 1e-9);
    QString label;
    ASSERT_TRUE(editor.getLabel(MotorPMEditor::kPoles, label));
    EXPECT_EQ(label, QStringLiteral("Pole Pitch"));
    // A linear motor has a force constant in place of a torque constant, so the same control
    // offers units of force per ampere.
    EXPECT_EQ(EntryTexts(editor, MotorPMEditor::kKt), (QStringList{"N/A", "Lb/A", "Oz/A"}));
}

TEST_F(MotorEditors, InductionCurrentsAreRmsAndPolesEven)
{
    Connect();
    UseMotor(electrical::MotorType::ACInduction, 0);
    MotorACInductionEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    // Set before the rated current, which it limits.
    ASSERT_TRUE(editor.setDoubleParam(MotorACInductionEditor::kPeakCurrent, 20.0)) << Message(editor).toStdString();
    ASSERT_TRUE(editor.setDoubleParam(MotorACInductionEditor::kRatedCurrent, 10.0)) << Message(editor).toStdString();
    auto& induction = dynamic_cast<electrical::MotorInductionDynamics&>(Motor().GetDynamics());
    // The rated current is typed as RMS and stored as a peak amplitude: 10 * 1.41421 = 14.142.
    // Reading it back divides by the same factor.
    EXPECT_NEAR(motorfields::RatedCurrent(induction), 14.142, 1e-3);
    double shown = 0.0;
    ASSERT_TRUE(editor.getDoubleParam(MotorACInductionEditor::kRatedCurrent, shown));
    EXPECT_NEAR(shown, 10.0, 1e-9);
    // A peak current below the rated current's peak amplitude lowers it.
    ASSERT_TRUE(editor.setDoubleParam(MotorACInductionEditor::kPeakCurrent, 12.0));
    // The peak current is stored as typed. At 12 A it falls below the stored 14.142 A, so the
    // rated current is lowered to an amplitude of 12 A, which the editor would show as about 8.49
    // A RMS.
    EXPECT_DOUBLE_EQ(motorfields::RatedCurrent(induction), 12.0);
    EXPECT_FALSE(editor.setDoubleParam(MotorACInductionEditor::kPoles, 3.0));
    EXPECT_EQ(Message(editor), QStringLiteral("Motor Poles must be an even number."));
    ASSERT_TRUE(editor.setDoubleParam(MotorACInductionEditor::kPoles, 4.0)) << Message(editor).toStdString();
    // Pole pairs again: four poles typed are two stored.
    EXPECT_DOUBLE_EQ(Motor().poles, 2.0);
    // "W" then "hp": the power number stays.
    induction.power = 750.0;
    ASSERT_TRUE(editor.setEnumParam(MotorACInductionEditor::kPowerUnit, 1));
    EXPECT_EQ(induction.powerUnit, "W");
    ASSERT_TRUE(editor.setEnumParam(MotorACInductionEditor::kPowerUnit, 0));
    EXPECT_EQ(induction.powerUnit, "hp");
    // Only the unit text changes. The number is not converted, so 750 W turns into 750 hp until
    // the user enters another value.
    EXPECT_DOUBLE_EQ(induction.power, 750.0);
    editor.ResetInductionData();
    EXPECT_DOUBLE_EQ(motorfields::RatedCurrent(induction), 0.0);
    // The reset clears the values that belong to the induction dynamics. The peak current belongs
    // to the motor itself and stays.
    EXPECT_DOUBLE_EQ(Motor().peakCurrent, 12.0);
}

TEST_F(MotorEditors, LinearInductionPitchIsReadAsItIsWritten)
{
    Connect();
    UseMotor(electrical::MotorType::ACInduction, 1);
    MotorACInductionEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setEnumParam(MotorACInductionEditor::kPolePitchUnit, 1));  // mm/e.c
    ASSERT_TRUE(editor.setDoubleParam(MotorACInductionEditor::kPoles, 32.0)) << Message(editor).toStdString();
    // Stored as the inverse, 1 / 32 = 0.03125 cycles per millimetre. Reading has to invert it
    // again, or 0.03125 would be shown where 32 was typed.
    EXPECT_NEAR(Motor().poles, 1.0 / 32.0, 1e-12);
    double shown = 0.0;
    ASSERT_TRUE(editor.getDoubleParam(MotorACInductionEditor::kPoles, shown));
    EXPECT_NEAR(shown, 32.0, 1e-9);
}

TEST_F(MotorEditors, APoleEntryWithoutAMotorFeedbackDeviceIsRangedByTheFirstEncodersObject)
{
    Connect();
    // Without a feedback-port device the motor group keeps the poles in the first encoder's
    // object: the entry is ranged and taken there, not put back without a word.
    Motor().SetMotorType(electrical::MotorType::Brushless);
    // The fields are set directly and not through UseMotor, because that helper would bring the
    // very feedback device this test has to do without.
    Motor().linear = 0;
    Motor().commutated = 1;
    QWidget frame;
    // The frame owns the pane and deletes it at the end of the test. The flag is true for
    // brushless motors.
    auto* pane = new CMotorPMPane(*formSession, true, &frame);
    (new QVBoxLayout(&frame))->addWidget(pane);
    pane->InitializePane();
    qortest::ShowActive(frame);
    auto* poles = FindControl<QLineEdit>(pane, CMotorPMPane::IdPoles);
    // Makes sure that typing 8 is a change; otherwise the checks below could pass without anything
    // having been stored.
    ASSERT_NE(poles->text(), QStringLiteral("8"));
    Type(poles, QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(Motor().poles, 4.0);
    EXPECT_EQ(poles->text().trimmed(), QStringLiteral("8"));
    // Beyond the object's range (2 to 128 poles) the range is said and the value kept.
    Type(poles, QStringLiteral("300"));
    // 300 poles are 150 pairs, beyond what the object holds, so both the model and the field go
    // back to the last good entry.
    EXPECT_DOUBLE_EQ(Motor().poles, 4.0);
    EXPECT_EQ(poles->text().trimmed(), QStringLiteral("8"));
}

TEST_F(MotorEditors, BrakeControlRewritesTheEventActions)
{
    Connect();
    QWidget frame;
    auto* pane = new CMotorBrakingPane(*formSession, &frame);
    (new QVBoxLayout(&frame))->addWidget(pane);
    pane->InitializePane();
    qortest::ShowActive(frame);
    namespace Code = motion::drive::model::EventActionCode;
    // A reference to the edited model's own list, so the checks further down see what the pane has
    // done without fetching it again.
    auto& actions = Model(1).GetStatus().eventActions.GetActions();
    // Event 0 allows every action, event 1 only the "AND" variants, event 2 no brake variant.
    actions[0].SetAllowedActions(motion::drive::model::EventAction::kAllActions);
    // Bit n of the mask allows the action with code n.
    actions[1].SetAllowedActions((1 << Code::DisableBridge) | (1 << Code::DynamicBrake) |
                                 (1 << Code::BrakeAndDisableBridge) | (1 << Code::BrakeAndDynamicBrake));
    actions[2].SetAllowedActions((1 << Code::DisableBridge) | (1 << Code::DynamicBrake));
    actions[3].SetAllowedActions(motion::drive::model::EventAction::kAllActions);
    // Asserted because the starting action has to be among the allowed ones of its event; if one
    // were refused, the expectations below would start from something else.
    ASSERT_TRUE(actions[0].SetAction(Code::DisableBridge));
    ASSERT_TRUE(actions[1].SetAction(Code::DynamicBrake));
    ASSERT_TRUE(actions[2].SetAction(Code::DisableBridge));
    ASSERT_TRUE(actions[3].SetAction(Code::DynamicBrake));
    // Cleared by hand so that finding it set after the click shows that the pane did it.
    Model(1).GetStatus().eventActions.SetSwitchFlag(false);
    // The actions were changed behind the pane's back after it was initialised, so it is told to
    // take the model's data anew before anything is clicked.
    pane->OnMotorChanged(IMotorChangeSubscriber::kTakenFromDatabase);
    auto* brake = FindControl<QCheckBox>(pane, CMotorBrakingPane::IdBrake);
    auto* applyDelay = FindControl<QLineEdit>(pane, CMotorBrakingPane::IdApplyDelay);
    ASSERT_NE(brake, nullptr);
    // The delays mean something only with a brake, so the fields are closed until it is ticked.
    EXPECT_FALSE(applyDelay->isEnabled());

    // No leaves everything as it was.
    app.boxAnswer = QMessageBox::No;
    // The box is ticked by the click, the question is answered with No, and the pane has to take
    // the tick back without touching an action.
    brake->click();
    EXPECT_FALSE(brake->isChecked());
    EXPECT_EQ(actions[0].GetAction(), Code::DisableBridge);

    app.boxAnswer = QMessageBox::Yes;
    brake->click();
    EXPECT_TRUE(brake->isChecked());
    EXPECT_TRUE(Model(1).GetStatus().eventActions.GetSwitchFlag());
    // Each action turns into its variant with the brake, and the "then" form is preferred where
    // the event allows it. Event 1 allows only the "and" form and gets that; event 2 allows
    // neither and keeps its plain action.
    EXPECT_EQ(actions[0].GetAction(), Code::BrakeThenDisableBridge);
    EXPECT_EQ(actions[1].GetAction(), Code::BrakeAndDynamicBrake);
    EXPECT_EQ(actions[2].GetAction(), Code::DisableBridge);
    EXPECT_EQ(actions[3].GetAction(), Code::BrakeThenDynamicBrake);
    ASSERT_TRUE(applyDelay->isEnabled());
    Type(applyDelay, QStringLiteral("120"));
    Type(FindControl<QLineEdit>(pane, CMotorBrakingPane::IdReleaseDelay), QStringLiteral("80"));
    EXPECT_EQ(Model(1).GetControl().brakeControl.applyDelay, 120);
    EXPECT_EQ(Model(1).GetControl().brakeControl.releaseDelay, 80);

    // The way back takes the brake out of either variant, so BrakeThenDisableBridge and
    // BrakeAndDynamicBrake become DisableBridge and DynamicBrake again. The delays go to zero in
    // the model as well as in the fields, so nothing of the 120 and 80 is left behind.
    brake->click();
    EXPECT_FALSE(brake->isChecked());
    EXPECT_EQ(actions[0].GetAction(), Code::DisableBridge);
    EXPECT_EQ(actions[1].GetAction(), Code::DynamicBrake);
    EXPECT_EQ(actions[3].GetAction(), Code::DynamicBrake);
    EXPECT_EQ(Model(1).GetControl().brakeControl.applyDelay, 0);
    EXPECT_EQ(Model(1).GetControl().brakeControl.releaseDelay, 0);
    EXPECT_EQ(applyDelay->text(), QStringLiteral("0"));
    EXPECT_FALSE(applyDelay->isEnabled());
}

TEST_F(MotorEditors, PermanentMagnetPaneShowsTheMotorsControls)
{
    Connect();
    struct Case {
        int type;
        int linear;
        int commutated;
        bool poles;
        const char* label;
        bool pitchUnit;
    };
    // Type, linear and commutated flags, then what has to be shown: the pole field, its label and
    // the pitch unit. A null label means the label is not checked, since the field it belongs to
    // is hidden.
    const Case cases[] = {
        {0, 0, 0, false, nullptr, false},        // brushed
        {0, 1, 0, false, nullptr, false},        // voice coil
        {4, 0, 1, true, "Motor Poles:", false},  // stepper
        {2, 1, 1, true, "Pole Pitch:", true},    // linear brushless
    };
    for (const Case& c : cases) {
        Motor().SetMotorType(c.type);
        Motor().linear = c.linear;
        Motor().commutated = c.commutated;
        // A new frame in each pass, destroyed together with its pane before the motor is changed
        // for the next one.
        QWidget frame;
        auto* pane = new CMotorPMPane(*formSession, c.type == 2, &frame);
        (new QVBoxLayout(&frame))->addWidget(pane);
        pane->InitializePane();
        qortest::ShowActive(frame);
        // Asks whether the pane itself has hidden the control, which does not depend on what the
        // window system does with the frame.
        EXPECT_EQ(!FindControl<QLineEdit>(pane, CMotorPMPane::IdPoles)->isHidden(), c.poles) << c.type;
        if (c.label != nullptr) {
            EXPECT_EQ(FindControl<QLabel>(pane, CMotorPMPane::IdPolesLabel)->text(), QString::fromLatin1(c.label));
        }
        EXPECT_EQ(!FindControl<QComboBox>(pane, CMotorPMPane::IdPolePitchUnit)->isHidden(), c.pitchUnit) << c.type;
    }
}

}  // namespace
}  // namespace jov::setup::qor

namespace jov::setup::qor {
namespace {

// The groups stored into the value cache, in order.
class StoreRecorder : public motion::drive::transfer::ITransferSubscriber {
public:
    bool OnTransferChanged(int) override { return true; }
    // Appends and never removes, so the vector also gives the order in which the groups were
    // stored. A test that looks at a second apply clears it first.
    bool OnTransferredToCache(int group) override
    {
        stored.push_back(group);
        return true;
    }
    bool OnTransferredFromCache(int) override { return true; }
    std::vector<int> stored;
};

TEST_F(MotorEditors, PermanentMagnetValuesReachTheDriveAndReadBack)
{
    Connect();
    UseMotor(electrical::MotorType::Brushless, 0);
    QWidget frame;
    auto* pane = new CMotorPMPane(*formSession, true, &frame);
    (new QVBoxLayout(&frame))->addWidget(pane);
    pane->InitializePane();
    qortest::ShowActive(frame);
    // The peak current comes before the continuous one because it limits it; the other way round,
    // 3.25 would be measured against whatever peak the motor had before.
    const std::pair<int, const char*> typed[] = {
        {CMotorPMPane::IdPeakCurrent, "6.5"}, {CMotorPMPane::IdContinuousCurrent, "3.25"},
        {CMotorPMPane::IdMaxSpeed, "4500"},   {CMotorPMPane::IdKe, "52"},
        {CMotorPMPane::IdKt, "0.75"},         {CMotorPMPane::IdMaxTemperature, "120"}};
    for (const auto& [control, text] : typed)
        Type(FindControl<QLineEdit>(pane, control), QString::fromLatin1(text));
    EXPECT_DOUBLE_EQ(Motor().peakCurrent, 6.5);
    // Put into the model directly, as this pane has no field for the name. It travels with the
    // same motor group.
    Motor().manufacturer = "Acme";
    ASSERT_TRUE(pane->Validate());
    ASSERT_TRUE(pane->Apply());
    // The pane was built on the present form session, so it goes before the reconnect. Qt takes a
    // deleted child off its parent, so the frame does not delete it again.
    delete pane;

    Reconnect();
    formSession->GetTransferSet()->EnsureTransfer(motion::drive::transfer::kMotorGroup);
    // Model 0 is the reference as read from the drive, whereas the edits above went to model 1.
    // Values found here have really been to the drive and back.
    const auto& motor = Motor(0);
    EXPECT_EQ(motor.manufacturer, "Acme");
    // Compared with a tolerance because the values are converted for storage in the drive's
    // objects and back again.
    EXPECT_NEAR(motor.peakCurrent, 6.5, 1e-4);
    EXPECT_NEAR(motor.continuousCurrent, 3.25, 1e-4);
    EXPECT_NEAR(motor.maxSpeed, 4500.0, 1e-2);
    // The function takes a motor it may change; the cast is only for reading here.
    EXPECT_NEAR(motorfields::MaxTemperature(const_cast<electrical::Motor&>(motor)), 120.0, 1e-3);
    const auto& magnet = dynamic_cast<const electrical::MotorMagnetDynamics&>(motor.GetDynamics());
    EXPECT_NEAR(magnet.backEmfConstant, 52.0, 1e-3);
    EXPECT_NEAR(magnet.torqueConstant, 0.75, 1e-4);
}

TEST_F(MotorEditors, LinearMotorStoresItsFeedbackAfterTheMotorAndNotWhenTheMotorFails)
{
    Connect();
    UseMotor(electrical::MotorType::Brushless, 1);
    MotorPMEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    StoreRecorder recorder;
    const int groups[] = {motion::drive::transfer::kMotorGroup, motion::drive::transfer::kFeedbackGroup};
    // The transfer set keeps a pointer to the local recorder, so the test unsubscribes it before
    // it goes out of scope.
    formSession->GetTransferSet()->Subscribe(&recorder, groups);
    ASSERT_TRUE(editor.setDoubleParam(MotorPMEditor::kPoles, 32.0)) << Message(editor).toStdString();
    EXPECT_TRUE(editor.apply()) << Message(editor).toStdString();
    // Group 30 is the motor and 23 the feedback. The comparison covers the order too, and that
    // nothing else was recorded for the two groups.
    EXPECT_EQ(recorder.stored, (std::vector<int>{30, 23}));

    // A motor group that cannot be stored (a winding resistance its object cannot hold): the
    // feedback group is not stored after it.
    recorder.stored.clear();
    // Assigned through the reference the function returns, past the editor's range check, so that
    // the value fails only when the group is stored.
    motorfields::Resistance(Motor().GetDynamics()) = 1e12;
    EXPECT_FALSE(editor.apply());
    EXPECT_EQ(Message(editor), QStringLiteral("Failed to store Motor properties."));
    EXPECT_EQ(std::count(recorder.stored.begin(), recorder.stored.end(), 23), 0);
    formSession->GetTransferSet()->Unsubscribe(&recorder);
}

TEST_F(MotorEditors, ANewEncoderWarnsOnlyWhenItChangesAnotherSourceOnThePrimaryPort)
{
    Connect();
    MotorEditor editor(*formSession);  // its groups bring the drive's signals
    ASSERT_TRUE(editor.initialize());
    namespace model = motion::drive::model;
    using model::control::ControlSource;
    namespace Kind = model::control::SourceKind;
    const ControlSource port0(Kind::Encoder, 0);
    const ControlSource port1(Kind::Encoder, 1);
    const ControlSource analog(Kind::AnalogInput, 0);
    const auto* version = motion::host::HostResources::Find(formSession->GetDriveController())->GetConfigVersion();
    // The model's device on the primary port: an incremental or a BiSS encoder.
    const auto putEncoder = [&](model::DriveModel& m, bool absolute) {
        std::unique_ptr<model::Device_Feedback> device;
        if (absolute)
            device = std::make_unique<model::Device_Feedback_DigitalAbsoluteEncoder_Biss>(version->GetProtocol());
        else
            device = std::make_unique<model::Device_Feedback_Encoder>();
        // Tied to the signal of encoder input 0, the primary port; without it the device would not
        // belong to the port this test is about.
        device->SetPrimarySignal(
            m.GetDigital().GetSignalSet().FindSharedSignal(model::digital::SignalKind::EncoderInput, 0));
        m.GetElectrical().GetDeviceSet().AddDevice(std::move(device), model::DriveModel::kDriveLevel);
    };
    // The reference has the motor feedback (6) on the primary port with an incremental encoder
    // and the loop feedbacks (3, 4) on `loops`; the edited model puts `source` at `slot`.
    struct Case {
        const char* what;
        int slot;
        ControlSource source;
        bool absolute;
        ControlSource loops;
        bool warns;
    };
    // A warning needs both a different encoder on the primary port and another source that reads
    // from that port. The first row lacks the change, the third the other source, and in the
    // fourth the edited slot itself leaves the port. In the last row it is the motor feedback that
    // is affected by an edit of slot 4.
    const Case cases[] = {
        {"the encoder the loops on the port have", 6, port0, false, port0, false},
        {"another encoder on the port the loops use", 6, port0, true, port0, true},
        {"another encoder, the loops elsewhere", 6, port0, true, analog, false},
        {"the motor feedback off the primary port", 6, port1, true, port0, false},
        {"a velocity loop encoder that changes the motor feedback's", 4, port0, true, analog, true},
    };
    // The two models are carried from row to row. The reference gets slots 3, 4 and 6 set afresh
    // each time, the edited model only the slot of the row.
    for (const Case& c : cases) {
        model::DriveModel& reference = Model(0);
        model::DriveModel& edited = Model(1);
        for (int slot : {3, 4})
            reference.GetControl().driveConfiguration.SetControlSource(slot, c.loops);
        reference.GetControl().driveConfiguration.SetControlSource(kMotorFeedbackSlot, port0);
        // The reference always has the incremental encoder, so the row's flag alone decides
        // whether the edited device differs.
        putEncoder(reference, false);
        edited.GetControl().driveConfiguration.SetControlSource(c.slot, c.source);
        putEncoder(edited, c.absolute);
        EXPECT_EQ(PortChangeAffectsOtherSources(edited, reference, c.slot), c.warns) << c.what;
    }
}

TEST_F(MotorEditors, ApplyingTheMotorForgetsTheAutoTuneResults)
{
    Connect();
    UseMotor(electrical::MotorType::Brushless, 0);
    const auto tuned = std::make_shared<motion::host::AutoTune::AutoTuneResults>();
    session->StoreAutoTuneResults(1, tuned);
    MotorEditor editor(*formSession);
    ASSERT_TRUE(editor.initialize());
    ASSERT_TRUE(editor.setEnumParam(MotorEditor::kMotorType, 2));
    // Compares the pointers, so it is the very same record that is still there and not an equal
    // one.
    EXPECT_EQ(session->FindAutoTuneResults(1), tuned) << "an edit alone keeps them";
    EXPECT_TRUE(editor.apply()) << Message(editor).toStdString();
    // Applying, and not editing, is the moment the drive gets another motor, so only now are the
    // stored results dropped.
    EXPECT_EQ(session->FindAutoTuneResults(1), nullptr);
}

}  // namespace
}  // namespace jov::setup::qor
