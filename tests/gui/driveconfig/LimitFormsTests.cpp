// The "Current", "Position", "Velocity", "Voltage", "Stop" and "Power-up" forms with the current
// monitor, with real widgets on Qt's offscreen platform against the simulated drive over UDP: what
// each shows by protocol version, the current monitor's level rules, refusals, and applies that a
// fresh session reads back from the drive.

#include "DriveConfigTestSupport.h"

#include "control/controller/DriveController.h"
#include "framework/NumberFormatter.h"
#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/limits/CDriveConfStartUpView.h"
#include "gui/driveconfig/limits/CurrentMonitor.h"
#include "gui/driveconfig/limits/LimitEditors.h"
#include "gui/driveconfig/limits/LimitPanes.h"
#include "gui/driveconfig/limits/LimitViews.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "app/session/CUserUnitsTranslation.h"
#include "drivesim/motion/MotorParameters.h"
#include "drivesim/motion/MovingDrive.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using mfcext::mvc::FindControl;
using CV = CDriveConfCurrentLimitsView;
using CMP = CurrentMonitorConfPane;
using CME = CurrentMonitorConfEditor;

// Opens a limit form with real widgets on a served drive whose power board has been rated. A test
// types into the controls, reads the text shown or the last balloon, applies, and then looks at
// the drive through a `FreshSession`. Refused entries show up as balloon text, and failed applies
// as message boxes collected in `app.boxes`.
template <class View>
class LimitFormFixture : public testing::FormViewFixture<View> {
protected:
    // The rating is given to the served drive and not to a model, so every session that uploads
    // from it sees the same board. Fixtures that need another board override this.
    void PrepareDrive() override { testing::RateBoard(*this->served); }
    QString Text(int id) { return this->view->Controls().GetControlText(id); }
    QString Balloon() const { return this->view->Controls().LastBalloon().text; }
};

// The current limits of a drive whose board has a rated peak current, so that the monitor's levels
// (fractions of it in the drive) are amperes.
class CurrentForm : public LimitFormFixture<CV>, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        // The protocol index has to be in the settings before the base set-up, which starts the
        // drive from them.
        settings.protocolIndex = GetParam();
        LimitFormFixture::SetUp();
        // Making a transfer loads its part of the working model, so all four are made before the
        // values below are written, or loading would replace them.
        for (int group : {groups::kCurrentIndicationGroup, groups::kCurrentMonitorGroup, groups::kMotorGroup,
                          groups::kPowerBoardGroup})
            Transfers().EnsureTransfer(group);
        // Both copies get the same figures, so the working model does not differ from the
        // reference before the user has changed anything.
        for (model::DriveModel* copy : {&Reference(), &Working()}) {
            auto& motor = copy->GetElectrical().GetMotor();
            // A motor of 1000 A keeps its own limits out of the way. What bounds the entries is
            // the board and the limits set here.
            motor.peakCurrent = 1000.0;
            motor.continuousCurrent = 1000.0;
            // This peak is also the upper bound of the monitor's high level, which is why 11 A is
            // refused in the tests below.
            copy->GetStatus().currentIndication.peakLimit = 10.0;
            copy->GetStatus().currentIndication.continuousLimit = 5.0;
        }
    }
    // Both indicators on with the levels given (recovery, sustained, high) and a delay of 1 s.
    void SetLevels(double recovery, double sustained, double high)
    {
        auto& monitor = Working().GetControl().currentMonitor;
        // The value 3 switches both indicators on. A test that wants them off writes 0 after
        // calling this function.
        monitor.configuration = 3;
        monitor.warningDisableLevel = recovery;
        monitor.warningEnableLevel = sustained;
        monitor.faultEnableLevel = high;
        monitor.warningDelay = 1.0;
    }
    // Null on a protocol version without the monitor, so tests check it before use and
    // `MonitorEdit` needs a pane to search.
    CMP* Monitor() { return view->MonitorPane(); }
    QLineEdit* MonitorEdit(int id) { return FindControl<QLineEdit>(Monitor(), id); }
};

TEST_P(CurrentForm, TheCurrentMonitorIsShownAbove22Only)
{
    // Shows that the rating given to the served drive has come through the upload into the
    // reference model.
    ASSERT_DOUBLE_EQ(Reference().GetElectrical().GetPowerBoard().ratedPeakCurrent, 20.0);
    Open();
    const bool newer = GetParam() > CV::kLastVersionWithoutMonitor;
    EXPECT_EQ(view->MonitorPane() != nullptr, newer);
    EXPECT_EQ(Find<QWidget>(CV::IdMonitorFrame)->isVisible(), newer);
    // The limits themselves do not depend on the monitor: these fields can be edited on both
    // versions.
    for (int control : {CV::IdPeak, CV::IdPeakTime, CV::IdContinuous, CV::IdFoldback})
        EXPECT_TRUE(Find<QLineEdit>(control)->isEnabled()) << control;
    EXPECT_EQ(Find<QComboBox>(CV::IdScalingSource)->currentText(), QStringLiteral("None"));
}

TEST_P(CurrentForm, TheContinuousUnitsFollowBitOneOfTheAlgorithmWord)
{
    // 2 is binary 10 and 3 is binary 11, both with bit one set, so both give Arms. 0 gives Adc.
    // The pair 2 and 3 also shows that bit zero has no say.
    for (const auto& [word, units] : {std::pair{2u, "Arms"}, std::pair{0u, "Adc"}, std::pair{3u, "Arms"}}) {
        Working().GetStatus().currentIndication.limitingControl = static_cast<std::uint16_t>(word);
        // The form is opened once, after the first word is in the model. Later rounds change the
        // word under the open form and only refresh it.
        if (view == nullptr)
            Open();
        view->UpdateTitleAndControls();
        EXPECT_EQ(Text(CV::IdContinuousUnits).toStdString(), units) << word;
    }
}

TEST_P(CurrentForm, APeakCurrentAppliedIsWhatAFreshSessionReads)
{
    Open();
    // 8 A is below the board's rated 20 A and above the continuous 5 A, so neither limit
    // interferes with the entry.
    guitest::Type(Find<QLineEdit>(CV::IdPeak), QStringLiteral("8"));
    EXPECT_DOUBLE_EQ(Shown(CV::IdPeak), 8.0);
    EXPECT_TRUE(view->IsMarkedModified());
    Apply();
    EXPECT_FALSE(view->IsMarkedModified());
    FreshSession fresh(*this);
    // The fresh session's model holds the group only once its transfer is made, so this comes
    // before the read.
    fresh.forms.GetTransferSet()->EnsureTransfer(groups::kCurrentIndicationGroup);
    // The margin of 0.05 A allows for the conversion to the drive's own units and back.
    EXPECT_NEAR(fresh.forms.GetDriveModel0()->GetStatus().currentIndication.peakLimit, 8.0, 0.05);
}

TEST_P(CurrentForm, AScalingSourceTheDriveRefusesSaysSo)
{
    Open();
    // Choosing a source creates its own pane below the box. With "None" chosen there is no pane to
    // configure.
    guitest::Choose(Find<QComboBox>(CV::IdScalingSource), QStringLiteral("Interface Input"));
    ASSERT_NE(view->ScalingPane(), nullptr);
    EXPECT_EQ(view->ScalingPane()->GetTemplateId(), CCSInterfaceInputDialog::kTemplateId);
    EXPECT_TRUE(view->IsMarkedModified());
    // The cast checks nothing itself. The template id compared above is what tells that this is
    // the interface input pane.
    auto* inputs = static_cast<CCSInterfaceInputDialog*>(view->ScalingPane());
    ASSERT_GT(inputs->List()->count(), 0);
    // The source needs an input chosen in its list, so the first one is ticked as a user would do
    // it.
    inputs->List()->item(0)->setCheckState(Qt::Checked);
    // The tick reaches the model through queued events. Both calls run them, so the assertion
    // below sees the new source.
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    ASSERT_EQ(Working().GetControl().driveConfiguration.GetControlSource(1).GetKind(),
              model::control::SourceKind::InterfaceInput);

    // Only writes to the control object are refused, and only from here on, so the session could
    // connect and upload as usual. The scaling source belongs to what is refused.
    served->Front().RefuseWrites([](int object) { return object == motion::drive::config::kConfigObject_Control; });
    view->OnApplyChanges();
    // A failed apply leaves the form marked, so the user's change is not taken for stored and can
    // be applied again.
    EXPECT_FALSE(view->LastApplySucceeded());
    EXPECT_TRUE(view->IsMarkedModified());
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.back().text.toStdString(), "Failed to apply Current Limit.");
}

// The simulated drive has no velocity feedback: the drive-level sources are the drive's all the same.
TEST_P(CurrentForm, AScalingSourceAppliedAndStoredIsShownAfterAReconnect)
{
    Open();
    guitest::Choose(Find<QComboBox>(CV::IdScalingSource), QStringLiteral("Interface Input"));
    auto* inputs = static_cast<CCSInterfaceInputDialog*>(view->ScalingPane());
    ASSERT_NE(inputs, nullptr);
    ASSERT_GT(inputs->List()->count(), 0);
    inputs->List()->item(0)->setCheckState(Qt::Checked);
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    Apply();
    // Applying changes the running drive and storing is a separate step. Both are done before the
    // second session connects.
    ASSERT_TRUE(session->GetDriveController()->StoreConfiguration());

    FreshSession fresh(*this);
    fresh.forms.GetTransferSet()->EnsureTransfer(groups::kDriveConfigurationGroup);
    EXPECT_EQ(fresh.forms.GetDriveModel0()->GetControl().driveConfiguration.GetControlSource(1).GetKind(),
              model::control::SourceKind::InterfaceInput);
    // This view has no frame to start it, so the initial update is called by hand. It must pick
    // both the source in the box and its pane from the model it finds.
    CV again(&fresh.forms);
    again.OnInitialUpdate();
    EXPECT_EQ(FindControl<QComboBox>(&again, CV::IdScalingSource)->currentText(), QStringLiteral("Interface Input"));
    EXPECT_NE(again.ScalingPane(), nullptr);
}

TEST_P(CurrentForm, DiscardPutsTheScalingSourceAndLimitsBack)
{
    Open();
    // Remembered before any edit, since this is the value that discarding has to bring back.
    const double peak = Shown(CV::IdPeak);
    guitest::Type(Find<QLineEdit>(CV::IdPeak), QStringLiteral("7"));
    guitest::Choose(Find<QComboBox>(CV::IdScalingSource), QStringLiteral("Interface Input"));
    // The source is also written into the working model directly. Discarding therefore has to
    // restore the model as well as the controls.
    Working().GetControl().driveConfiguration.SetControlSource(1, {model::control::SourceKind::InterfaceInput, 0});
    view->DiscardChanges();
    view->UpdateTitleAndControls();
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_DOUBLE_EQ(Shown(CV::IdPeak), peak);
    // Kind 0 is no source, which the box shows as "None".
    EXPECT_EQ(Working().GetControl().driveConfiguration.GetControlSource(1).GetKind(), 0);
    EXPECT_EQ(Find<QComboBox>(CV::IdScalingSource)->currentText(), QStringLiteral("None"));
}

// One version on each side of the monitor's introduction: 22 has no monitor pane, 42 has one.
INSTANTIATE_TEST_SUITE_P(ProtocolIndex, CurrentForm, ::testing::Values(22, 42));

// A fixture of its own, so that these tests can run on 42 alone. On 22 there is no monitor pane to
// test.
class CurrentMonitorForm : public CurrentForm {};

TEST_P(CurrentMonitorForm, BothIndicatorsOffHideTheLevelsAndAreAlwaysValid)
{
    // Recovery 3, sustained 2 and high 1 are in exactly the wrong order. With both indicators off
    // that must not matter.
    SetLevels(3.0, 2.0, 1.0);
    Working().GetControl().currentMonitor.configuration = 0;
    Open();
    ASSERT_NE(Monitor(), nullptr);
    EXPECT_FALSE(Monitor()->DetailsShown());
    EXPECT_TRUE(Monitor()->Editor()->isValid());

    // Switching one indicator on brings the levels back into force: they appear, the same values
    // are now invalid, and the recovery level is marked.
    FindControl<QCheckBox>(Monitor(), CMP::IdSustainedEnabled)->click();
    EXPECT_TRUE(Monitor()->DetailsShown());
    EXPECT_FALSE(Monitor()->Editor()->isValid());
    EXPECT_TRUE(Monitor()->IsMarked(CMP::IdRecovery));
}

// On protocol index 42 the levels must be strictly ordered; what is refused names its neighbour.
TEST_P(CurrentMonitorForm, LevelsOutOfOrderAreRefusedNamingTheirNeighbour)
{
    SetLevels(1.0, 2.0, 4.0);
    Open();
    ASSERT_NE(Monitor(), nullptr);
    // Runs what opening the form has queued, so a mark set late would be caught by the next
    // assertion.
    QApplication::sendPostedEvents();
    ASSERT_FALSE(view->IsMarkedModified());
    // 4 equals the high level, and on this version equality is already too much. The field and the
    // model both go back to 2.
    guitest::Type(MonitorEdit(CMP::IdSustained), QStringLiteral("4"));
    EXPECT_EQ(Monitor()->Controls().LastBalloon().text.toStdString(),
              "Sustained Current Indicator (4.00) must be less than High Current Indicator (4.00) in firmware KALMIR "
              "3.8.5.");
    EXPECT_DOUBLE_EQ(MonitorEdit(CMP::IdSustained)->text().toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(Working().GetControl().currentMonitor.warningEnableLevel, 2.0);
    EXPECT_FALSE(Monitor()->IsEdited());

    struct Case {
        int id;
        double value;
        const char* message;
    };
    // The rows sit at or just past a bound. Recovery at 0 and sustained at 1 equal their lower
    // neighbours, 11 exceeds the peak of 10, and 61 exceeds the longest delay of 60 s.
    const Case cases[] = {
        {CME::Recovery, 0.0,
         "Sustained Current Indicator Recovery (0.00) must be greater than Zero (0.00) in firmware KALMIR 3.8.5."},
        {CME::Sustained, 1.0,
         "Sustained Current Indicator (1.00) must be greater than Sustained Current Indicator Recovery (1.00) in "
         "firmware KALMIR 3.8.5."},
        {CME::HighCurrent, 11.0,
         "High Current Indicator (11.00) must be less or equal to Peak Current (10.00) in firmware KALMIR 3.8.5."},
        {CME::Delay, 61.0,
         "Sustained Current Indicator Turn - on Delay must be less or equal to 60 sec and greater or equal to 0 sec."},
    };
    CurrentMonitorConfEditor& editor = *Monitor()->Editor();
    for (const Case& c : cases) {
        // Asked of the editor directly, without the widgets, so the full message of each refusal
        // can be compared. A refused value is not stored, so the rows do not affect one another.
        EXPECT_FALSE(editor.setDoubleParam(c.id, c.value)) << c.id;
        EXPECT_EQ(testing::MessageOf(editor), c.message);
    }
    // 3 lies strictly between recovery 1 and high 4, so it is taken and the pane counts as edited.
    guitest::Type(MonitorEdit(CMP::IdSustained), QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(Working().GetControl().currentMonitor.warningEnableLevel, 3.0);
    EXPECT_TRUE(Monitor()->IsEdited());

    // The levels' signs say they are strict here; the delay's bound is taken all the same.
    EXPECT_EQ(Monitor()->Controls().GetControlText(CMP::IdSustainedAtMost).toStdString(), "<");
    EXPECT_EQ(Monitor()->Controls().GetControlText(CMP::IdDelayAtMost).toStdString(), "\u2264");
    // Lets events run for about a quarter of a second, since a refused edit keeps the focus for a
    // moment.
    QTest::qWait(260);
    // The bound itself is accepted, while 61 was refused above.
    guitest::Type(MonitorEdit(CMP::IdDelay), QStringLiteral("60"));
    EXPECT_DOUBLE_EQ(Working().GetControl().currentMonitor.warningDelay, 60.0);
}

TEST_P(CurrentMonitorForm, LoweringThePeakCurrentMarksTheLevelsAboveIt)
{
    SetLevels(1.0, 2.0, 4.0);
    Open();
    ASSERT_NE(Monitor(), nullptr);
    EXPECT_FALSE(Monitor()->IsMarked(CMP::IdHighCurrent));
    guitest::Type(Find<QLineEdit>(CV::IdPeak), QStringLiteral("3"));
    // The monitor learns of the new peak through a queued event. Without this call the marks would
    // still be those for 10 A.
    QApplication::sendPostedEvents();
    // With the peak at 3 A the high level of 4 is too high and is marked. The sustained level of 2
    // still fits and is not.
    EXPECT_TRUE(Monitor()->IsMarked(CMP::IdHighCurrent));
    EXPECT_FALSE(Monitor()->IsMarked(CMP::IdSustained));
    // A page whose levels no longer fit is not applied.
    view->OnApplyChanges();
    EXPECT_FALSE(view->LastApplySucceeded());
}

TEST_P(CurrentMonitorForm, LevelsAppliedAreWhatAFreshSessionReads)
{
    SetLevels(1.0, 2.0, 4.0);
    Open();
    // The order matters when levels are raised. Sustained 5 would be refused while the high level
    // is still 4, and recovery 2 while sustained is still 2, so the top one goes first.
    guitest::Type(MonitorEdit(CMP::IdHighCurrent), QStringLiteral("6"));
    guitest::Type(MonitorEdit(CMP::IdSustained), QStringLiteral("5"));
    guitest::Type(MonitorEdit(CMP::IdRecovery), QStringLiteral("2"));
    guitest::Type(MonitorEdit(CMP::IdDelay), QStringLiteral("2.5"));
    EXPECT_TRUE(Monitor()->IsEdited());
    QApplication::sendPostedEvents();
    EXPECT_TRUE(view->IsMarkedModified());
    Apply();
    FreshSession fresh(*this);
    fresh.forms.GetTransferSet()->EnsureTransfer(groups::kCurrentMonitorGroup);
    const auto& read = fresh.forms.GetDriveModel0()->GetControl().currentMonitor;
    // Both indicators are still on: editing the levels has not disturbed the switches that travel
    // with them.
    EXPECT_EQ(read.configuration, 3);
    EXPECT_NEAR(read.faultEnableLevel, 6.0, 0.01);
    EXPECT_NEAR(read.warningEnableLevel, 5.0, 0.01);
    EXPECT_NEAR(read.warningDisableLevel, 2.0, 0.01);
    EXPECT_NEAR(read.warningDelay, 2.5, 0.001);
}

INSTANTIATE_TEST_SUITE_P(ProtocolIndex, CurrentMonitorForm, ::testing::Values(42));

// The level order by protocol version, the newest allowing a level equal to its neighbour.
TEST(CurrentMonitorLevels, EqualNeighboursAreAllowedOnlyFromTheNewestProtocol)
{
    struct Case {
        int id;
        double value;
        double lower;
        double upper;
        int version;
        const char* word;  // null: accepted
    };
    // Pairs of rows differ in the version alone. Sustained 4 under an upper neighbour of 4 is
    // refused on 42 and accepted on 43. The high level may equal its upper bound even on 42, as
    // the row with 10 against 10 shows, but not its lower one.
    const Case cases[] = {
        {CME::Sustained, 4.0, 1.0, 4.0, 42, "less than"},
        {CME::Sustained, 4.0, 1.0, 4.0, 43, nullptr},
        {CME::Sustained, 1.0, 1.0, 4.0, 42, "greater than"},
        {CME::Sustained, 0.5, 1.0, 4.0, 43, "greater or equal to"},
        {CME::Recovery, 0.0, 0.0, 2.0, 42, "greater than"},
        {CME::Recovery, 0.0, 0.0, 2.0, 43, nullptr},
        {CME::HighCurrent, 10.0, 2.0, 10.0, 42, nullptr},
        {CME::HighCurrent, 10.5, 2.0, 10.0, 42, "less or equal to"},
        {CME::HighCurrent, 10.5, 2.0, 10.0, 43, "less or equal to"},
        {CME::HighCurrent, 2.0, 2.0, 10.0, 42, "greater than"},
    };
    for (const Case& c : cases) {
        // A names the level itself, B its lower neighbour and C its upper one. The function is
        // static, so no form or drive is needed.
        const QString message = CME::OrderedLevelMessage(c.id, QStringLiteral("A"), c.value, QStringLiteral("B"),
                                                         c.lower, QStringLiteral("C"), c.upper, c.version);
        if (c.word == nullptr)
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
        else
            EXPECT_TRUE(message.contains(QStringLiteral(" must be %1 ").arg(QString::fromLatin1(c.word))))
                << message.toStdString() << " / " << c.word;
    }
}

// --- the other limit forms: each applied on the drive and read back by a fresh session

class PositionForm : public LimitFormFixture<CDriveConfPositionLimitsView> {
protected:
    struct ReadBack {
        double value = 0;  // of the parameter asked for
        bool disabled = false;
    };
    // What a fresh session reads from the drive: a parameter and whether the limits are disabled.
    ReadBack ReadFromDrive(int parameter)
    {
        // The session lives only inside this function. What is returned are plain values copied
        // from it.
        FreshSession fresh(*this);
        PositionLimitsEditor readBack(fresh.forms);
        // EXPECT is used here because ASSERT returns without a value, which a function with a
        // result cannot do.
        EXPECT_TRUE(readBack.initialize());
        int disabled = 0;
        EXPECT_TRUE(readBack.getEnumParam(9, disabled));
        return {testing::DoubleOf(readBack, parameter), disabled == 1};
    }
};

TEST_F(PositionForm, ALimitBelowItsMinimumIsRefusedAndTheWindowIsKept)
{
    using PV = CDriveConfPositionLimitsView;
    Open();
    guitest::Type(Find<QLineEdit>(PV::IdInPosition), QStringLiteral("100"));
    // The value shown is kept for the comparison, as the field may hold something other than what
    // was typed.
    const double window = Shown(PV::IdInPosition);
    const bool disabled = Find<QCheckBox>(PV::IdDisable)->isChecked();
    Find<QCheckBox>(PV::IdDisable)->click();
    // Refused last: the refused edit keeps the focus for a moment.
    const double minimum = Shown(PV::IdMinMeasured);
    // Lands below the minimum whatever its sign: -1000 gives -2001, 500 gives -1 and 0 gives -1.
    guitest::Type(Find<QLineEdit>(PV::IdMaxMeasured), QString::number(minimum - std::fabs(minimum) - 1.0));
    EXPECT_EQ(Balloon().toStdString(), "Max Measured Position Limit must be greater than Min Measured Position Limit.");
    // The refused limit has gone back, so it does not stop the apply. The window and the switch
    // still reach the drive.
    Apply();
    // Parameter 5 is the in-position window.
    const ReadBack read = ReadFromDrive(5);
    EXPECT_NEAR(read.value, window, 1e-6);
    EXPECT_EQ(read.disabled, !disabled);
}

// The box switching the limits, changed with a limit in either order and applied at once, reaches
// the drive with it: a fresh session reads both. The box is clicked and toggled through the
// accessibility interface (a screen reader's or a test script's toggle), which must act alike.
TEST_F(PositionForm, TheLimitsSwitchedWithANewLimitAreBothApplied)
{
    using PV = CDriveConfPositionLimitsView;
    struct Case {
        bool boxFirst;
        bool accessible;
    };
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        SCOPED_TRACE(std::string(c.boxFirst ? "box first" : "limit first") + (c.accessible ? ", accessible" : ""));
        // Every round opens a new form on the same drive, so it starts from the limit and the
        // switch that the round before has applied.
        Open();
        auto* box = Find<QCheckBox>(PV::IdDisable);
        const bool disabled = box->isChecked();
        // The box is changed either by a click or through its accessible action, which sends no
        // mouse events. An ASSERT in here leaves only the lambda, so the state of the box is
        // asserted again before applying.
        const auto change = [&] {
            if (!c.accessible) {
                box->click();
                return;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
            ASSERT_NE(accessible, nullptr);
            ASSERT_NE(accessible->actionInterface(), nullptr);
            accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QApplication::processEvents();
        };
        // Halving gives every round a value not yet in the drive. Starting from 1000 the limits
        // are 500, 251, 125 and 63, so a write that got lost would be noticed.
        const double limit = std::floor(Shown(PV::IdMaxTarget) / 2) + (c.boxFirst ? 1 : 0);
        if (c.boxFirst)
            change();
        guitest::Type(Find<QLineEdit>(PV::IdMaxTarget), QString::number(limit));
        // Tab takes the focus out of the field as a user would, before the box is changed in the
        // limit-first rounds.
        QTest::keyClick(Find<QLineEdit>(PV::IdMaxTarget), Qt::Key_Tab);
        if (!c.boxFirst)
            change();
        ASSERT_NE(box->isChecked(), disabled);
        Apply();
        const ReadBack read = ReadFromDrive(7);
        EXPECT_NEAR(read.value, limit, 1e-6);
        EXPECT_EQ(read.disabled, !disabled);
        // Closes the form before the next round. The pointer is cleared because it would otherwise
        // refer to a deleted frame.
        delete frame;
        frame = nullptr;
    }
}

// The windows' and the limits' fields stand in one column.
TEST_F(PositionForm, BothGroupsFieldsLineUp)
{
    using PV = CDriveConfPositionLimitsView;
    Open();
    // The fields are measured in the view's coordinates. Their own x is relative to the parent
    // widget, which would hide a shift between two groups.
    const int left = Find<QLineEdit>(PV::IdInHome)->mapTo(view, QPoint(0, 0)).x();
    for (int id :
         {PV::IdInPosition, PV::IdFollowing, PV::IdMaxMeasured, PV::IdMinMeasured, PV::IdMaxTarget, PV::IdMinTarget})
        EXPECT_EQ(Find<QLineEdit>(id)->mapTo(view, QPoint(0, 0)).x(), left) << id;
}

// An entry the parameter cannot hold is stored as the nearest value it can, and the form says so
// as it tells every other adjustment; an entry kept as typed has no word.
TEST_F(PositionForm, ARoundedEntryIsAnnounced)
{
    using PV = CDriveConfPositionLimitsView;
    Open();
    // The window is a whole number of counts.
    guitest::Type(Find<QLineEdit>(PV::IdInPosition), QStringLiteral("7"));
    EXPECT_EQ(Text(PV::IdInPosition).toStdString(), "7");
    EXPECT_TRUE(Balloon().isEmpty()) << Balloon().toStdString();
    struct Case {
        const char* typed;
        const char* stored;
    };
    // 0.5 goes up to 1, 0.01 goes down to 0 and 100.4 down to 100. Even a value rounded to zero is
    // stored and announced.
    for (const Case c : {Case{"0.5", "1"}, Case{"0.01", "0"}, Case{"100.4", "100"}}) {
        guitest::Type(Find<QLineEdit>(PV::IdInPosition), QString::fromLatin1(c.typed));
        EXPECT_EQ(Text(PV::IdInPosition).toStdString(), c.stored) << c.typed;
        EXPECT_EQ(this->view->Controls().LastBalloon().title.toStdString(), "Data Modified") << c.typed;
        EXPECT_EQ(Balloon().toStdString(), QStringLiteral("The value was rounded to %1.").arg(c.stored).toStdString());
    }
}

// A form's fields take no exponent, so a value is shown in plain digits (to the form's eight
// significant digits), as it can be typed back.
TEST_F(PositionForm, LargeLimitsAreShownAsTheyCanBeTyped)
{
    using PV = CDriveConfPositionLimitsView;
    Open();
    struct Case {
        int id;
        const char* typed;
        const char* shown;
    };
    // The cases cover ten digits, a negative sign and an ordinary small number. A general number
    // format could turn the first ones into exponent form.
    const Case cases[] = {{PV::IdMaxMeasured, "1000000000", "1000000000"},
                          {PV::IdMinMeasured, "-1000000000", "-1000000000"},
                          {PV::IdMaxMeasured, "1234567890", "1234567890"},
                          {PV::IdMaxMeasured, "12345", "12345"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        auto* edit = Find<QLineEdit>(c.id);
        guitest::Type(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(Text(c.id).toStdString(), c.shown);
        // What is shown is taken back as it stands.
        QTest::qWait(260);
        // Another value is typed in between, so entering the shown text afterwards is a real
        // change and not a repeat of what the field holds.
        guitest::Type(edit, QStringLiteral("100"));
        guitest::Type(edit, QString::fromLatin1(c.shown));
        EXPECT_NE(Balloon().toStdString(), "Please enter a valid number.");
        EXPECT_EQ(Text(c.id).toStdString(), c.shown);
        QTest::qWait(260);
    }
}

class VelocityForm : public LimitFormFixture<CDriveConfVelocityLimitsView> {};

TEST_F(VelocityForm, ALimitAboveTheOverSpeedIsRefusedAndAWindowIsKept)
{
    using VV = CDriveConfVelocityLimitsView;
    // The group is loaded first, or making its transfer later would overwrite the over speed
    // written next.
    Transfers().EnsureTransfer(groups::kVelocityIndicationGroup);
    Working().GetStatus().velocityIndication.overSpeedLimit = 1000.0;
    Open();
    const double overSpeed = Shown(VV::IdOverSpeed);
    ASSERT_GT(overSpeed, 0.0);
    // Four significant digits make a text that can be typed. The comparison at the end uses the
    // number in this text and not the exact tenth.
    const QString window = QString::number(overSpeed / 10, 'g', 4);
    guitest::Type(Find<QLineEdit>(VV::IdAtWindow), window);
    // Twice the over speed is refused. The window typed before it was accepted and must survive
    // the refusal and the apply.
    guitest::Type(Find<QLineEdit>(VV::IdPositive), QString::number(overSpeed * 2));
    EXPECT_EQ(Balloon().toStdString(), "Positive Velocity Limit must be less than Motor Over Speed.");
    Apply();
    FreshSession fresh(*this);
    VelocityLimitsEditor readBack(fresh.forms);
    ASSERT_TRUE(readBack.initialize());
    EXPECT_NEAR(testing::DoubleOf(readBack, VelocityLimitsEditor::AtWindow), window.toDouble(), overSpeed * 1e-3);
}

// A negative velocity limit, which the drive cannot hold at all, is told the range the over speed
// leaves it, not the drive's far larger bound.
TEST_F(VelocityForm, AWrongDirectionalLimitIsToldTheOverSpeedAsItsBound)
{
    using VV = CDriveConfVelocityLimitsView;
    Open();
    // A small, known over speed makes the upper bound in the message predictable. The empty
    // balloon shows that no directional limit had to be lowered for it.
    guitest::Type(Find<QLineEdit>(VV::IdOverSpeed), QStringLiteral("10"));
    ASSERT_TRUE(Balloon().isEmpty()) << Balloon().toStdString();
    ASSERT_DOUBLE_EQ(Shown(VV::IdOverSpeed), 10.0);
    // The units come from the editor, because the message gives the range in whatever units the
    // user has chosen.
    QString units;
    ASSERT_TRUE(view->Editor()->getUnits(VelocityLimitsEditor::Negative, units));
    guitest::Type(Find<QLineEdit>(VV::IdNegative), QStringLiteral("-5"));
    EXPECT_EQ(Balloon().toStdString(),
              QStringLiteral("Allowed range is 0 <= Negative Velocity Limit <= 10 %1.").arg(units).toStdString());
    EXPECT_EQ(Text(VV::IdNegative).toStdString(), "0");
}

// The motor's maximum speed (1000 rpm on the factory drive) bounds the over speed: a value above
// it is refused with the reason, one below it is kept, whatever the velocity units shown.
TEST_F(VelocityForm, AnOverSpeedAboveTheMotorsMaxSpeedIsRefused)
{
    using VV = CDriveConfVelocityLimitsView;
    Open();
    auto translation = TranslationOf(formSession.get());
    ASSERT_NE(translation, nullptr);
    const auto& motor = Working().GetElectrical().GetMotor();
    // The motor's speed is converted in two steps, from the motor's units to the drive's and from
    // there to the user's. In rps, 1000 rpm comes out as about 16.67.
    const double motorMax = translation->velocityToUser(translation->motorVelocityToDrive(motor.maxSpeed));
    ASSERT_GT(motorMax, 0.0) << "the motor's speed bounds the limits";
    if (translation->getVelocityUnits() == "rps") {
        EXPECT_NEAR(motorMax, motor.maxSpeed / 60.0, 1e-6) << "the motor's speed is in rpm";
    }

    // Three times the maximum is clearly too high, about 50 in rps. The fixed format keeps an
    // exponent out of the typed text.
    const QString above = QString::number(motorMax * 3, 'f', 3);
    guitest::Type(Find<QLineEdit>(VV::IdOverSpeed), above);
    EXPECT_EQ(Balloon().toStdString(), "Motor Over Speed must be less than the Motor's Max Speed");
    EXPECT_NE(Text(VV::IdOverSpeed), above) << "the refused value is not kept";
    // Rounded down to a whole number, so the text typed and the value shown can be compared
    // exactly.
    const QString below = QString::number(std::floor(motorMax * 0.9));
    guitest::Type(Find<QLineEdit>(VV::IdOverSpeed), below);
    EXPECT_DOUBLE_EQ(Shown(VV::IdOverSpeed), below.toDouble());
}

class VoltageForm : public LimitFormFixture<CDriveConfVoltageLimitsView> {};

TEST_F(VoltageForm, LimitsOutOfOrderAreNotAppliedAndInOrderAreKept)
{
    using WV = CDriveConfVoltageLimitsView;
    Transfers().EnsureTransfer(groups::kVoltageIndicationGroup);
    auto& limits = Working().GetStatus().voltageIndication;
    // A valid set to begin with: 20 V, 48 V and 90 V in rising order.
    limits.underVoltageLimit = 20.0;
    limits.overVoltageLimit = 90.0;
    limits.nominalBusVoltage = 48.0;
    Open();
    EXPECT_TRUE(view->RequiresStore());
    EXPECT_FALSE(view->CanStayWithScope());
    const double over = Shown(WV::IdOverVoltage);
    const double under = Shown(WV::IdUnderVoltage);
    ASSERT_LT(under, over);
    // 40 V is above the lower limit but below the nominal 48 V. The field takes it all the same,
    // because the nominal voltage is checked against the limits when the form is applied.
    guitest::Type(Find<QLineEdit>(WV::IdOverVoltage), QStringLiteral("40"));
    ASSERT_DOUBLE_EQ(Shown(WV::IdOverVoltage), 40.0);
    view->OnApplyChanges();
    EXPECT_FALSE(view->LastApplySucceeded());
    ASSERT_FALSE(app.boxes.empty());
    EXPECT_EQ(app.boxes.back().text.toStdString(), "Nominal Bus Voltage must be less or equal to Over Voltage Limit.");
    app.boxes.clear();
    // Halfway between the limits, so with 90 V and 20 V the nominal voltage becomes 55 V. It is
    // sure to lie inside both and differs from the 48 V set before.
    const double nominal = std::round((over + under) / 2.0);
    guitest::Type(Find<QLineEdit>(WV::IdOverVoltage), QString::number(over));
    guitest::Type(Find<QLineEdit>(WV::IdNominal), QString::number(nominal));
    // The store question's answer is the application's business: the form's part is the apply.
    ASSERT_TRUE(view->ValidateAll());
    // The panes are applied directly after validation, which leaves out the question about storing
    // that `OnApplyChanges` leads to.
    view->ApplyPanes();
    EXPECT_TRUE(view->LastApplySucceeded());
    // The writes are let through before the second session reads, so it does not see the drive
    // half updated.
    DrainWrites();
    FreshSession fresh(*this);
    VoltageLimitsEditor readBack(fresh.forms);
    ASSERT_TRUE(readBack.initialize());
    EXPECT_NEAR(testing::DoubleOf(readBack, 0), nominal, 0.5);
}

// The drive as it leaves the factory with its motor: its board has a shunt regulator.
class ShuntedVoltageForm : public LimitFormFixture<CDriveConfVoltageLimitsView> {
protected:
    void SetUp() override
    {
        // The drive's settings are prepared before the base set-up, which starts the drive from
        // them.
        motion::drivesim::MovingDrive::Prepare(settings, motion::drivesim::SimulationSettings{});
        LimitFormFixture::SetUp();
    }
    // Left empty on purpose of this fixture: the board keeps its factory values, where the base
    // class would rate it anew.
    void PrepareDrive() override {}
};

// The shunt turns on below the over-voltage trip or it never conducts before the drive trips: a
// turn-on at or above the limit is refused, and so is a limit lowered to or below the turn-on.
TEST_F(ShuntedVoltageForm, AShuntTurningOnAtOrAboveTheOverVoltageLimitIsRefusedEitherWay)
{
    using WV = CDriveConfVoltageLimitsView;
    using SP = CDriveConfShuntPane;
    Open();
    CDriveConfShuntPane* shunt = view->ShuntPane();
    ASSERT_NE(shunt, nullptr) << "the drive's board has a shunt";
    auto* turnOnEdit = FindControl<QLineEdit>(shunt, SP::IdTurnOn);
    const double over = Shown(WV::IdOverVoltage);
    const double turnOn = turnOnEdit->text().toDouble();
    ASSERT_LT(turnOn, over) << "the factory's shunt turns on below the trip";
    // Builds the expected text from the two voltages, so both directions of the rule are held to
    // the same wording.
    const auto message = [](double shunt, double trip) {
        return QStringLiteral("The shunt's Turn-on Voltage (%1 V) must be below the Over Voltage Limit (%2 V): the "
                              "drive would trip before the shunt turns on.")
            .arg(shunt)
            .arg(trip)
            .toStdString();
    };
    // The second value equals the limit and must be refused as well: the turn-on has to lie
    // strictly below the trip.
    for (const double typed : {over + 2.0, over}) {
        SCOPED_TRACE(typed);
        guitest::Type(turnOnEdit, QString::number(typed));
        EXPECT_EQ(shunt->Controls().LastBalloon().text.toStdString(), message(typed, over));
        EXPECT_DOUBLE_EQ(turnOnEdit->text().toDouble(), turnOn) << "the refused turn-on is not kept";
    }
    // The same rule from the other side. Rounding down puts both values at or below the turn-on
    // voltage. The balloon now belongs to the view and not to the shunt pane, since that is where
    // the entry was made.
    for (const double typed : {std::floor(turnOn) - 5.0, std::floor(turnOn)}) {
        SCOPED_TRACE(typed);
        guitest::Type(Find<QLineEdit>(WV::IdOverVoltage), QString::number(typed));
        EXPECT_EQ(Balloon().toStdString(), message(turnOn, typed));
        EXPECT_DOUBLE_EQ(Shown(WV::IdOverVoltage), over) << "the refused limit is not kept";
    }
    // Four refused entries must leave no trace, so the form is still unmodified.
    EXPECT_FALSE(view->IsMarkedModified());
    // In order, both are taken.
    guitest::Type(turnOnEdit, QString::number(std::floor(over) - 1.0));
    EXPECT_DOUBLE_EQ(turnOnEdit->text().toDouble(), std::floor(over) - 1.0);
    EXPECT_TRUE(view->ValidateAll()) << (app.boxes.empty() ? "" : app.boxes.back().text.toStdString());
}

// A power board that reports no voltage ratings leaves the voltages without a range: an entry is
// refused saying why, and opening the form or a refused entry changes nothing.
class UnratedVoltageForm : public LimitFormFixture<CDriveConfVoltageLimitsView> {
protected:
    // Skips the rating done by the base class, so the board reports no voltages from which a range
    // could be made.
    void PrepareDrive() override {}
};

TEST_F(UnratedVoltageForm, AnEntrySaysTheBoardHasNoVoltageRatings)
{
    using WV = CDriveConfVoltageLimitsView;
    Open();
    QApplication::processEvents();
    EXPECT_FALSE(view->IsMarkedModified()) << "nothing changed by opening it";
    const std::pair<int, const char*> fields[] = {{WV::IdNominal, "Nominal Bus Voltage"},
                                                  {WV::IdOverVoltage, "Over Voltage Limit"},
                                                  {WV::IdUnderVoltage, "Under Voltage Limit"}};
    for (const auto& [id, label] : fields) {
        SCOPED_TRACE(label);
        const QString before = Text(id);
        // Waits for the previous refusal to let go of the focus before the next field is typed
        // into.
        QTest::qWait(260);
        guitest::Type(Find<QLineEdit>(id), QStringLiteral("33"));
        EXPECT_EQ(Balloon(), QStringLiteral("Allowed range is not defined for parameter %1: the drive's power board "
                                            "reports no voltage ratings.")
                                 .arg(QLatin1String(label)));
        // The earlier text is back, so a field without a range cannot pick up a value by accident.
        EXPECT_EQ(Text(id), before);
    }
    EXPECT_FALSE(view->IsMarkedModified());
}

class StopForm : public LimitFormFixture<CDriveConfStopView> {};

TEST_F(StopForm, BothDecelerationsAppliedAreWhatAFreshSessionReads)
{
    using SV = CDriveConfStopView;
    Open();
    EXPECT_FALSE(Text(SV::IdPositionUnits).isEmpty());
    const double position = 1500.0;
    const double velocity = 2500.0;
    guitest::Type(Find<QLineEdit>(SV::IdPositionMode), QString::number(position));
    guitest::Type(Find<QLineEdit>(SV::IdVelocityMode), QString::number(velocity));
    // A word is typed over the accepted 2500. It is refused, the field returns to 2500, and that
    // is what the apply then sends.
    guitest::Type(Find<QLineEdit>(SV::IdVelocityMode), QStringLiteral("fast"));
    EXPECT_EQ(Balloon().toStdString(), "Please enter a valid number.");
    EXPECT_DOUBLE_EQ(Shown(SV::IdVelocityMode), velocity);
    Apply();
    FreshSession fresh(*this);
    QuickStopEditor readBack(fresh.forms);
    ASSERT_TRUE(readBack.initialize());
    // Parameters 2 and 3 are the position and velocity mode decelerations. A thousandth of the
    // value covers the rounding to the drive's steps.
    EXPECT_NEAR(testing::DoubleOf(readBack, 2), position, position * 1e-3);
    EXPECT_NEAR(testing::DoubleOf(readBack, 3), velocity, velocity * 1e-3);
}

// A deceleration is held as a whole number of the drive's steps: the field shows what is held
// (and says so when that is not what was typed), the smallest is the one step the range names, and
// a fresh session reads back what the field showed.
TEST_F(StopForm, ADecelerationIsShownAsTheDriveHoldsIt)
{
    using SV = CDriveConfStopView;
    Open();
    auto* edit = Find<QLineEdit>(SV::IdPositionMode);
    // Zero is below the smallest value allowed, so the refusal states the range, from which the
    // test learns the step.
    guitest::Type(edit, QStringLiteral("0"));
    const QString range = Balloon();
    ASSERT_TRUE(range.startsWith(QStringLiteral("Allowed range is "))) << range.toStdString();
    // The text before the number is 17 characters long, so the number runs from there to the next
    // space. A range starting "Allowed range is 0.5 <=" would give 0.5.
    const QString smallest = range.mid(17, range.indexOf(QLatin1Char(' '), 17) - 17);
    ASSERT_GT(smallest.toDouble(), 0.0) << range.toStdString();
    QTest::qWait(260);
    struct Case {
        QString typed;
        QString shown;
        bool told;
    };
    const double step = smallest.toDouble();
    // The nearest whole number of steps. With a step of 0.5, 12.345 is 24.69 steps, rounds to 25
    // and is shown as 12.5.
    const QString twelve = mfcext::mvc::FormatPlainDigits(std::round(12.345 / step) * step, 6);
    for (const Case& c : {Case{smallest, smallest, false}, Case{QStringLiteral("12.345"), twelve, true}}) {
        SCOPED_TRACE(c.typed.toStdString());
        guitest::Type(edit, c.typed);
        EXPECT_EQ(Text(SV::IdPositionMode), c.shown);
        // The smallest value is exactly one step and is kept as typed, so the rounding message is
        // expected for 12.345 alone.
        if (c.told) {
            EXPECT_EQ(Balloon(), QStringLiteral("The value was rounded to %1.").arg(c.shown));
        }
        QTest::qWait(260);
    }
    Apply();
    FreshSession fresh(*this);
    QuickStopEditor readBack(fresh.forms);
    ASSERT_TRUE(readBack.initialize());
    double held = 0.0;
    ASSERT_TRUE(readBack.getDoubleParam(2, held));
    // Both sides are formatted to six digits, as the field does it, so differences too small to be
    // shown do not count.
    EXPECT_EQ(mfcext::mvc::FormatPlainDigits(held, 6), twelve) << "read back as it was shown";
}

class PowerUpForm : public LimitFormFixture<CDriveConfStartUpView> {};

TEST_F(PowerUpForm, ChoicesMarkTheFormOnlyWhileTheyDifferAndAreKeptByTheDrive)
{
    using UV = CDriveConfStartUpView;
    Open();
    EXPECT_TRUE(Find<QCheckBox>(UV::IdAdvanced)->isVisible());
    EXPECT_FALSE(Find<QWidget>(UV::IdTriggerGroup)->isVisible());
    Find<QCheckBox>(UV::IdAdvanced)->click();
    EXPECT_TRUE(Find<QWidget>(UV::IdTriggerGroup)->isVisible());

    auto* disable = Find<QRadioButton>(UV::IdSoftwareDisable);
    auto* enable = Find<QRadioButton>(UV::IdSoftwareEnable);
    // The two buttons are picked from the state found, so the test does not depend on which choice
    // the drive starts with.
    auto* other = disable->isChecked() ? enable : disable;
    auto* back = disable->isChecked() ? disable : enable;
    other->click();
    EXPECT_TRUE(view->IsMarkedModified());
    // Going back to the first choice clears the mark: the form compares its values with the
    // drive's and does not just remember that something was clicked.
    back->click();
    EXPECT_FALSE(view->IsMarkedModified());

    other->click();
    Find<QRadioButton>(UV::IdPhaseDetectOnEnable)->click();
    Find<QRadioButton>(UV::IdEngineEnable)->click();
    // A copy and not a reference, so it keeps what was chosen even if applying changes the working
    // model.
    const model::StartupOptions wanted = Working().GetControl().startupOptions;
    Apply();
    EXPECT_FALSE(view->IsMarkedModified());
    FreshSession fresh(*this);
    fresh.forms.GetTransferSet()->EnsureTransfer(groups::kStartupOptionsGroup);
    const auto& read = fresh.forms.GetDriveModel0()->GetControl().startupOptions;
    // Compared with the copy, because which of the two choices was made depends on the state at
    // the start. The two fields below have fixed values, set by the buttons clicked above.
    EXPECT_EQ(read.sequenceField0Inverted, wanted.sequenceField0Inverted);
    EXPECT_EQ(read.startupPhaseDetect, 2);
    EXPECT_EQ(read.sequenceField4, 1);
}

}  // namespace
}  // namespace jov::setup::qor
