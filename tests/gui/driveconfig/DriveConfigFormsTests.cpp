// The "User Units", "Programmable Limit Switch" and "Analog Outputs" forms, the limit and shunt
// panes and the preset dialog, offscreen with real widgets on the simulated drive over UDP; the
// user units and a velocity limit applied end to end and read back from the drive.

#include "DriveConfigTestSupport.h"
#include "WaitUntil.h"

#include "app/session/CUserUnitsTranslation.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "framework/ControlId.h"
#include "gui/driveconfig/io/AnalogOutputs.h"
#include "gui/driveconfig/io/PLSConfigView.h"
#include "gui/driveconfig/io/PLSEditors.h"
#include "gui/driveconfig/limits/LimitEditors.h"
#include "gui/driveconfig/limits/LimitPanes.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/driveconfig/units/CUserUnitsView.h"
#include "gui/driveconfig/units/UserUnitsEditor.h"
#include "model/digital/Functionality.h"
#include "model/digital/SignalSet.h"
#include "model/electrical/PowerBoard.h"
#include "transfer/ITransferSubscriber.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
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
using UU = UserUnitsEditor;

// Drives the forms through their widgets as a user would. Type and Choose are static and return
// void because the ASSERT macros return from the enclosing function; a failed ASSERT therefore
// leaves only the helper, and the calling test carries on.
class DriveConfigForms : public testing::ServedFormSession {
protected:
    // Types into a tracked edit and leaves it with Return, as a user does.
    static void Type(QWidget* owner, int control, const QString& text)
    {
        // Looked up by control id and widget type; the ASSERT keeps a missing control from being
        // dereferenced below.
        auto* edit = FindControl<QLineEdit>(owner, control);
        ASSERT_NE(edit, nullptr) << control;
        // Focus comes first and its events are run before any key is sent, so the edit's focus
        // handling is done by then. Focus needs an active window, which is why tests call
        // ShowActive before they type.
        edit->setFocus();
        QApplication::processEvents();
        // Selecting everything makes the typed keys replace the old text instead of adding to it.
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static void Choose(QWidget* owner, int control, const QString& text)
    {
        auto* combo = FindControl<QComboBox>(owner, control);
        ASSERT_NE(combo, nullptr) << control;
        // findText gives -1 when the text is not in the list, so the ASSERT catches a missing
        // choice before an index is set.
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // it is emitted by hand for the handlers that listen to it.
        Q_EMIT combo->activated(index);
    }
};

TEST_F(DriveConfigForms, UserUnitsSwitchedToLinearMillimetresAreWhatTheDriveHoldsAfterAFreshUpload)
{
    QWidget frame;
    // The layout makes frame the parent of the view, so the view is deleted with frame and must
    // not be deleted here.
    auto* view = new CUserUnitsView(formSession.get());
    (new QVBoxLayout(&frame))->addWidget(view);
    view->OnInitialUpdate();
    qortest::ShowActive(frame);
    EXPECT_EQ(view->windowTitle().toStdString(), "User Units");

    // The system is chosen before the units, so that "mm" and "mm/s" are looked up in the lists as
    // they stand for a linear system.
    Choose(view, CUserUnitsView::IdUnitSystem, QStringLiteral("Linear"));
    Choose(view, CUserUnitsView::IdLoadPositionUnit, QStringLiteral("mm"));
    Choose(view, CUserUnitsView::IdLoadVelocityUnit, QStringLiteral("mm/s"));
    Type(view, CUserUnitsView::IdLoadPositionAmount, QStringLiteral("5"));
    EXPECT_TRUE(view->IsMarkedModified());
    view->OnApplyChanges();
    // The message quotes the last box the form raised, and guards against there being none.
    EXPECT_TRUE(view->LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.back().text.toStdString());

    FreshSession fresh(*this);
    // The working units have to be uploaded into the new session before the editor is initialised
    // on it.
    fresh.forms.GetTransferSet()->EnsureTransfer(groups::kWorkingUnitsGroup);
    UserUnitsEditor reread(fresh.forms);
    ASSERT_TRUE(reread.initialize());
    QString text;
    ASSERT_TRUE(reread.getEnumText(UU::UnitSystem, text));
    EXPECT_EQ(text.toStdString(), "Linear");
    ASSERT_TRUE(reread.getEnumText(UU::LoadPositionUnit, text));
    EXPECT_EQ(text.toStdString(), "mm");
    ASSERT_TRUE(reread.getEnumText(UU::LoadVelocityUnit, text));
    EXPECT_EQ(text.toStdString(), "mm/s");
    double load = 0.0;
    ASSERT_TRUE(reread.getDoubleParam(UU::LoadPositionAmount, load));
    EXPECT_DOUBLE_EQ(load, 5.0);
}

// The save question's No throws the form's edits away: the editor of an edit view reads what the
// drive's configuration holds again, and a form opened afterwards shows that, not the edits.
TEST_F(DriveConfigForms, DiscardingTheUserUnitsFormPutsTheEditedUnitsBack)
{
    QWidget frame;
    auto* view = new CUserUnitsView(formSession.get());
    (new QVBoxLayout(&frame))->addWidget(view);
    view->OnInitialUpdate();
    qortest::ShowActive(frame);
    QString before;
    // The starting system is read from the view's own editor. The ASSERT that follows makes sure
    // that choosing "Linear" is a real change; otherwise the discard would have nothing to undo.
    ASSERT_TRUE(static_cast<UserUnitsEditor*>(view->GetEditor())->getEnumText(UU::UnitSystem, before));
    ASSERT_NE(before, QStringLiteral("Linear"));
    Choose(view, CUserUnitsView::IdUnitSystem, QStringLiteral("Linear"));
    ASSERT_TRUE(view->IsMarkedModified());
    view->DiscardChanges();
    EXPECT_FALSE(view->IsMarkedModified());

    // A second editor on the same session, not a fresh one: it shows that the session's data went
    // back, and not just the widgets of the first form.
    UserUnitsEditor again(*formSession);
    ASSERT_TRUE(again.initialize());
    QString text;
    ASSERT_TRUE(again.getEnumText(UU::UnitSystem, text));
    EXPECT_EQ(text, before);
}

TEST_F(DriveConfigForms, CustomUnitsShowTheirPaneAndAZeroRatioTermPutsTheRatioBack)
{
    CUserUnitsView view(formSession.get());
    view.OnInitialUpdate();
    qortest::ShowActive(view);
    // The custom pane exists only while the box is ticked: null before the first click, present
    // after it, and null again once the box is clicked off.
    EXPECT_EQ(view.CustomPane(), nullptr);
    FindControl<QCheckBox>(&view, CUserUnitsView::IdCustomUnits)->click();
    ASSERT_NE(view.CustomPane(), nullptr);
    EXPECT_FALSE(view.CustomPane()->isHidden());

    const QString before = FindControl<QLineEdit>(&view, CUserUnitsView::IdLoadPositionAmount)->text();
    // Zero is refused on leaving the field, which then shows the previous ratio again; the reason
    // comes as a balloon and not as a message box.
    Type(&view, CUserUnitsView::IdLoadPositionAmount, QStringLiteral("0"));
    EXPECT_EQ(FindControl<QLineEdit>(&view, CUserUnitsView::IdLoadPositionAmount)->text(), before)
        << "the field shows the ratio in force";
    EXPECT_EQ(view.Controls().LastBalloon().text.toStdString(), "A ratio term cannot be zero.");

    // The text has 17 characters, one more than the limit of 16. The pane keeps its own Controls,
    // so the balloon is looked for there and not on the view.
    Type(view.CustomPane(), CCustomLoadUnitPane::IdPositionLabel, QStringLiteral("seventeen-chars-x"));
    EXPECT_EQ(view.CustomPane()->Controls().LastBalloon().text.toStdString(), "Label cannot exceed 16 characters.");

    FindControl<QCheckBox>(&view, CUserUnitsView::IdCustomUnits)->click();
    EXPECT_EQ(view.CustomPane(), nullptr);
}

TEST_F(DriveConfigForms, ALimitSwitchWithoutSourceDisablesItsPatterns)
{
    // Both copies of the model get source 0, so the form starts without a source in either of
    // them.
    for (model::DriveModel* copy : {&Reference(), &Working()})
        copy->GetDigital().GetLimitSwitches().SetEnabled(0);
    PLSConfigView view(formSession.get());
    view.OnInitialUpdate();
    EXPECT_EQ(view.windowTitle().toStdString(), "Programmable Limit Switch");
    auto* source = FindControl<QComboBox>(&view, PLSConfigView::IdSource);
    // Entry 0 stands for no source; the two entries after it are the measured and the demanded
    // position. The count is asserted first so that the item texts below exist.
    ASSERT_EQ(source->count(), 3);
    EXPECT_EQ(source->itemText(1).toStdString(), "Position Measured");
    EXPECT_EQ(source->itemText(2).toStdString(), "Position Demand");
    EXPECT_FALSE(FindControl<QWidget>(&view, PLSConfigView::IdRollover)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(&view, PLSConfigView::IdDistance)->isEnabled());
    for (int pattern : {0, 1})
        for (int control : {PLSPatternPane::IdEnable, PLSPatternPane::IdLower, PLSPatternPane::IdRepeats})
            EXPECT_FALSE(FindControl<QWidget>(view.Pattern(pattern), control)->isEnabled()) << control;

    // Controls open up in two stages: a source enables the rollover and each pattern's own enable
    // box, and only ticking that box enables the pattern's edges.
    Choose(&view, PLSConfigView::IdSource, QStringLiteral("Position Measured"));
    EXPECT_TRUE(FindControl<QWidget>(&view, PLSConfigView::IdRollover)->isEnabled());
    EXPECT_TRUE(FindControl<QWidget>(view.Pattern(0), PLSPatternPane::IdEnable)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(view.Pattern(0), PLSPatternPane::IdLower)->isEnabled()) << "not enabled yet";
    FindControl<QCheckBox>(view.Pattern(0), PLSPatternPane::IdEnable)->click();
    EXPECT_TRUE(FindControl<QWidget>(view.Pattern(0), PLSPatternPane::IdLower)->isEnabled());
    EXPECT_TRUE(view.IsMarkedModified());
}

// Edges typed between two counts are taken as the drive can hold them: the fields show what is
// stored, and the repeat delta is checked against the edges as shown.
TEST_F(DriveConfigForms, FractionalEdgesAreShownValidatedAndAppliedAsTheDriveHoldsThem)
{
    PLSConfigView view(formSession.get());
    view.OnInitialUpdate();
    qortest::ShowActive(view);
    Choose(&view, PLSConfigView::IdSource, QStringLiteral("Position Measured"));
    // click() toggles, so it is sent only when the box is ticked; the test then runs with rollover
    // off in either case.
    if (FindControl<QCheckBox>(&view, PLSConfigView::IdRollover)->isChecked())
        FindControl<QCheckBox>(&view, PLSConfigView::IdRollover)->click();
    PLSPatternPane* pane = view.Pattern(0);
    FindControl<QCheckBox>(pane, PLSPatternPane::IdEnable)->click();
    PLSPatternEditor& editor = *pane->Editor();
    // The size of one drive count in the units the pane displays. Every typed value and every
    // tolerance below is a multiple of it, so the test holds whatever units are in force.
    const double count =
        editor.toDisplayUnits(PLSPatternEditor::Lower, Reference().GetSourceScale(3, model::DriveModel::kDriveLevel));
    // A count of zero would turn all the typed edges into 0 and leave std::remainder without a
    // divisor.
    ASSERT_GT(count, 0.0);

    // A reference into the working model, not a copy: it follows the edits made below and still
    // serves for the comparison with the fresh session at the end.
    const auto& pattern = Working().GetDigital().GetLimitSwitches().GetPulseGenerator(0);
    // Reads the field anew at each call, so the result is the text after the latest adjustment.
    const auto shown = [&](int control) { return FindControl<QLineEdit>(pane, control)->text().toDouble(); };
    // An edge between two counts is told, as the form's other adjustments are, with the value kept.
    for (const auto& [control, typed] :
         {std::pair{PLSPatternPane::IdUpper, 2.75}, std::pair{PLSPatternPane::IdLower, 0.5}}) {
        // Both values lie between two counts, so both must be adjusted. Whichever neighbour is
        // taken, the upper edge ends at 2 or 3 counts and the lower at 0 or 1, so the lower one
        // stays below the upper.
        SCOPED_TRACE(control);
        Type(pane, control, QString::number(typed * count));
        const auto& balloon = pane->Controls().LastBalloon();
        EXPECT_EQ(balloon.title.toStdString(), "Data Modified");
        ASSERT_TRUE(balloon.text.startsWith(QStringLiteral("The value was rounded to "))) << balloon.text.toStdString();
        // The fixed part of the sentence is 25 characters long including its last space, and
        // chopped(1) drops the closing full stop. "The value was rounded to 3." thus gives 3.
        const double told = balloon.text.mid(25).chopped(1).toDouble();
        EXPECT_NEAR(told, shown(control), 1e-7) << balloon.text.toStdString();
        // The user reads it before moving on (leaving at once brings the balloon's field back).
        QTest::qWait(260);
    }
    // Built after both edges were typed, because the positions are copied into the array at this
    // point.
    const std::pair<int, double> held[] = {{PLSPatternPane::IdLower, pattern.GetLowerPosition()},
                                           {PLSPatternPane::IdUpper, pattern.GetUpperPosition()},
                                           {PLSPatternPane::IdDelta, pattern.GetRepeatDelta()}};
    for (const auto& [control, value] : held) {
        SCOPED_TRACE(control);
        // The one conversion, that of the lower edge, serves the upper edge and the repeat delta
        // too.
        const double user = editor.toDisplayUnits(PLSPatternEditor::Lower, value);
        EXPECT_NEAR(shown(control), user, 1e-9 * count) << "what is shown is what is held";
        // std::remainder measures the distance to the nearest multiple, so a value a hair below a
        // whole count gives a tiny negative number; fmod would give almost a full count. With a
        // count of 1, 2.9999999 gives about -0.0000001.
        EXPECT_NEAR(std::remainder(user, count), 0.0, 1e-9 * count) << "a whole number of counts";
    }

    // The smallest delta the form allows is the window as shown plus one count.
    const double window = shown(PLSPatternPane::IdUpper) - shown(PLSPatternPane::IdLower);
    // With edges shown at 3 and 1 counts, for instance, the window is 2 and the delta typed is 3.
    // QString::number writes six significant digits, so the text can miss the whole count
    // slightly; the field must show the whole count all the same.
    Type(pane, PLSPatternPane::IdDelta, QString::number(window + count));
    EXPECT_NEAR(shown(PLSPatternPane::IdDelta), window + count, 1e-9 * count);
    // Checked apart from the apply, so that a refusal by the validation can be told from a failed
    // write.
    EXPECT_TRUE(view.Validate()) << (app.boxes.empty() ? "" : app.boxes.back().text.toStdString());
    view.OnApplyChanges();
    EXPECT_TRUE(view.LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.back().text.toStdString());

    FreshSession fresh(*this);
    fresh.forms.GetTransferSet()->EnsureTransfer(groups::kProgLimitSwitchGroup);
    // Compared in the model's own units, without the display conversion, so rounding of the shown
    // text plays no part.
    const auto& stored = fresh.forms.GetDriveModel1()->GetDigital().GetLimitSwitches().GetPulseGenerator(0);
    EXPECT_NEAR(stored.GetLowerPosition(), pattern.GetLowerPosition(), 1e-9);
    EXPECT_NEAR(stored.GetUpperPosition(), pattern.GetUpperPosition(), 1e-9);
    EXPECT_NEAR(stored.GetRepeatDelta(), pattern.GetRepeatDelta(), 1e-9);
}

TEST_F(DriveConfigForms, ADriveWithoutAnalogOutputsSaysSo)
{
    CIOConfAnalogOuputsView view(formSession.get());
    view.OnInitialUpdate();
    // isHidden tells whether a widget was hidden explicitly, so it works here although the view is
    // never shown; isVisible would be false for everything in it.
    EXPECT_FALSE(FindControl<QLabel>(&view, CIOConfAnalogOuputsView::IdNoOutputs)->isHidden());
    EXPECT_EQ(FindControl<QLabel>(&view, CIOConfAnalogOuputsView::IdNoOutputs)->text().toStdString(),
              "No Analog Outputs on this model.");
    EXPECT_TRUE(FindControl<QWidget>(&view, CIOConfAnalogOuputsView::IdGroup1)->isHidden());
    EXPECT_EQ(view.Pane(0), nullptr);
}

// The same forms on a drive given two analog outputs through the PrepareDrive hook.
class TwoOutputForms : public DriveConfigForms {
protected:
    void PrepareDrive() override { SetAnalogOutputs(2); }
};

TEST_F(TwoOutputForms, AnOutputRoutesASignalAndShowsItsUnits)
{
    CIOConfAnalogOuputsView view(formSession.get());
    view.OnInitialUpdate();
    qortest::ShowActive(view);
    EXPECT_TRUE(FindControl<QLabel>(&view, CIOConfAnalogOuputsView::IdNoOutputs)->isHidden());
    ASSERT_NE(view.Pane(0), nullptr);
    ASSERT_NE(view.Pane(1), nullptr);
    EXPECT_TRUE(view.IsTimerRunning()) << "the drive is connected";
    CConfAOPane* pane = view.Pane(0);

    // Signal 0 means no signal: the button reads "Unassigned" and the scale is hidden, as there is
    // nothing to scale.
    pane->ChooseSignal(0);
    EXPECT_EQ(FindControl<QPushButton>(pane, CConfAOPane::IdSignal)->text().toStdString(), "Unassigned");
    EXPECT_TRUE(FindControl<QWidget>(pane, CConfAOPane::IdScale)->isHidden());

    // A real signal brings the scale back, with the signal's unit over the output's: volts of bus
    // voltage per volt.
    pane->ChooseSignal(44);
    EXPECT_EQ(FindControl<QPushButton>(pane, CConfAOPane::IdSignal)->text().toStdString(), "DC Bus Voltage");
    EXPECT_FALSE(FindControl<QWidget>(pane, CConfAOPane::IdScale)->isHidden());
    EXPECT_EQ(FindControl<QLabel>(pane, CConfAOPane::IdScaleUnits)->text().toStdString(), "V / V");
    // A zero scale is turned down with a balloon on the pane's own Controls.
    Type(pane, CConfAOPane::IdScale, QStringLiteral("0"));
    EXPECT_EQ(pane->Controls().LastBalloon().text.toStdString(), "Scale cannot be zero.");
    EXPECT_TRUE(view.IsMarkedModified());
    EXPECT_FALSE(view.SignalMenu()->isEmpty());
}

// A drive served as the drivesim program serves one: its inputs, outputs and supported features.
class TypicalDriveForms : public DriveConfigForms {
protected:
    // The identity is filled in before the base SetUp runs, so that the drive is served with it
    // from the start.
    void SetUp() override
    {
        settings.identity.analogInputs = 2;
        settings.identity.analogOutputs = 1;
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
        settings.identity.supportedAlgorithms = 0x800025FAu;
        DriveConfigForms::SetUp();
    }
};

TEST_F(TypicalDriveForms, ItsInputsOutputsAndLimitSwitchReachTheSession)
{
    // Signal counts and features are read from the reference model, so their two groups have to be
    // transferred before the checks.
    Transfers().EnsureTransfer(groups::kControlBoardGroup);
    Transfers().EnsureTransfer(groups::kControlBoardFirmwareGroup);
    const auto& signals = Reference().GetDigital().GetSignalSet();
    EXPECT_EQ(signals.GetSignalCount(model::SignalSet::AnalogInputs), 2);
    EXPECT_EQ(signals.GetSignalCount(model::SignalSet::AnalogOutputs), 1);
    EXPECT_EQ(signals.GetSignalCount(model::SignalSet::DigitalInputs), 8);
    EXPECT_EQ(signals.GetSignalCount(model::SignalSet::DigitalOutputs), 4);
    const auto& features = Reference().GetDigital().GetFunctionality();
    EXPECT_FALSE(features.IsDisabled(13)) << "the programmable limit switch is offered";
    EXPECT_FALSE(features.IsDisabled(0)) << "the velocity loop";
    EXPECT_TRUE(features.IsDisabled(12)) << "no motion engine";

    CIOConfAnalogOuputsView view(formSession.get());
    view.OnInitialUpdate();
    EXPECT_TRUE(FindControl<QLabel>(&view, CIOConfAnalogOuputsView::IdNoOutputs)->isHidden());
    // With a single analog output the first pane exists and the second stays null, between the
    // cases of none and two tested above.
    EXPECT_NE(view.Pane(0), nullptr);
    EXPECT_EQ(view.Pane(1), nullptr);
}

TEST_F(DriveConfigForms, AVelocityLimitAppliedFromItsPaneIsWhatTheDriveHolds)
{
    Transfers().EnsureTransfer(groups::kVelocityIndicationGroup);
    // The over speed caps the directional limits, so it is set above the 600 typed below;
    // otherwise the entry could be lowered.
    Working().GetStatus().velocityIndication.overSpeedLimit = 1000.0;
    VelocityLimitsPane pane(*formSession);
    pane.InitializePane();
    qortest::ShowActive(pane);
    // An apply with no edits counts as a success, so callers need not ask IsEdited first.
    EXPECT_TRUE(pane.Apply()) << "nothing edited: nothing written";
    Type(&pane, VelocityLimitsPane::IdPositive, QStringLiteral("600"));
    EXPECT_TRUE(pane.IsEdited());
    ASSERT_TRUE(pane.Apply());

    // The limit is read back through a new session, so the value comes from the drive and not from
    // the pane's working copy.
    FreshSession fresh(*this);
    VelocityLimitsEditor reread(fresh.forms);
    ASSERT_TRUE(reread.initialize());
    double positive = 0.0;
    ASSERT_TRUE(reread.getDoubleParam(VelocityLimitsEditor::Positive, positive));
    EXPECT_NEAR(positive, 600.0, 1.0);
}

// Refuses every store of one group into the cache, as a monitor does that does not let a change
// stand.
class GroupRefusal : public motion::drive::transfer::ITransferSubscriber {
public:
    GroupRefusal(motion::drive::transfer::TransferSet& transfers, int group) : group_(group)
    {
        // Subscribe takes a list of groups, so the single group is wrapped in an array.
        const int groups[] = {group};
        transfers.Subscribe(this, groups);
    }
    // Unsubscribing here keeps the transfer set from calling an object that no longer exists.
    ~GroupRefusal() override { motion::drive::transfer::TransferSet::UnsubscribeEverywhere(this); }
    bool OnTransferChanged(int) override { return true; }
    // Returning false is the refusal. Other groups get true, so only the chosen group's store
    // fails.
    bool OnTransferredToCache(int group) override { return group != group_; }
    bool OnTransferredFromCache(int) override { return true; }

private:
    int group_;
};

TEST_F(DriveConfigForms, AReviewNamesThePaneThatFailedAndStillCloses)
{
    for (int group :
         {groups::kVelocityIndicationGroup, groups::kCurrentIndicationGroup, groups::kPositionIndicationGroup})
        Transfers().EnsureTransfer(group);
    Working().GetStatus().velocityIndication.overSpeedLimit = 1000.0;
    Working().GetStatus().velocityIndication.positiveVelocityLimit = 800.0;
    // These limits must reach the cache before the refusal is set up on the next line, because it
    // would turn this transfer down as well.
    ASSERT_TRUE(Transfers().TransferToCache(groups::kVelocityIndicationGroup, true, true));
    GroupRefusal refusal(Transfers(), groups::kVelocityIndicationGroup);
    // Declared after the refusal and so destroyed before it; the group stays refused for the whole
    // life of the dialog.
    LimitsReviewDlg review(*formSession);
    qortest::ShowActive(review);
    Type(review.VelocityPane(), VelocityLimitsPane::IdPositive, QStringLiteral("600"));
    // Boxes raised earlier are dropped so that the count of one belongs to the click on Apply
    // alone.
    app.boxes.clear();
    FindControl<QPushButton>(&review, LimitsReviewDlg::IdApply)->click();
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text, QStringLiteral("Failed to Apply Velocity Limits."));
    // The failed pane is reported, but the dialog is still accepted and does not stay open for
    // another try.
    EXPECT_EQ(review.result(), QDialog::Accepted);
}

TEST_F(DriveConfigForms, LoweringTheOverSpeedInThePaneLowersThePositiveLimit)
{
    Transfers().EnsureTransfer(groups::kVelocityIndicationGroup);
    auto& limits = Working().GetStatus().velocityIndication;
    // Lowering the over speed from 1000 to 500 catches the positive limit of 800, which drops to
    // 500. The negative limit of 100 already lies below and must stay as it is.
    limits.overSpeedLimit = 1000.0;
    limits.positiveVelocityLimit = 800.0;
    limits.negativeVelocityLimit = 100.0;
    // A motor fast enough for every limit here (its speed bounds the over speed).
    Reference().GetElectrical().GetMotor().maxSpeed = 120000.0;
    VelocityLimitsPane pane(*formSession);
    pane.InitializePane();
    qortest::ShowActive(pane);
    Type(&pane, VelocityLimitsPane::IdOverSpeed, QStringLiteral("500"));
    EXPECT_NEAR(FindControl<QLineEdit>(&pane, VelocityLimitsPane::IdPositive)->text().toDouble(), 500.0, 1.0);
    EXPECT_NEAR(FindControl<QLineEdit>(&pane, VelocityLimitsPane::IdNegative)->text().toDouble(), 100.0, 1.0);
    // The change to the other field is told in a balloon, since the user did not type it.
    EXPECT_EQ(pane.Controls().LastBalloon().text.toStdString(),
              "Directional Limit(s) were lowered to comply\nwith Motor Over Speed.");
}

// A drive whose limits lie above its motor's maximum speed: the pane marks those yellow and says
// under the limits what the colour means, only while one is marked.
TEST_F(DriveConfigForms, TheVelocityPaneSaysWhatItsYellowMarks)
{
    Transfers().EnsureTransfer(groups::kVelocityIndicationGroup);
    auto& limits = Working().GetStatus().velocityIndication;
    limits.overSpeedLimit = 1000.0;
    limits.positiveVelocityLimit = 800.0;
    limits.negativeVelocityLimit = 50.0;
    // The limits go into the cache as well as into the working copy before the pane is built on
    // them.
    ASSERT_TRUE(Transfers().TransferToCache(groups::kVelocityIndicationGroup, true, true));
    // 6000 rpm: 100 rps.
    Reference().GetElectrical().GetMotor().maxSpeed = 6000.0;
    VelocityLimitsPane pane(*formSession);
    pane.InitializePane();
    qortest::ShowActive(pane);
    // The motor allows 100 rps: 1000 and 800 lie above it and are marked, 50 lies below and is
    // not.
    ASSERT_TRUE(pane.IsMarked(VelocityLimitsPane::IdOverSpeed));
    EXPECT_TRUE(pane.IsMarked(VelocityLimitsPane::IdPositive));
    EXPECT_FALSE(pane.IsMarked(VelocityLimitsPane::IdNegative));
    EXPECT_FALSE(pane.IsMarked(VelocityLimitsPane::IdNegative));
    // isVisible is true only when the window itself is shown, which ShowActive has seen to.
    EXPECT_TRUE(pane.MarkNote()->isVisible());
    const QString note = QStringLiteral("Yellow: above the motor's Max Speed of 100 rps.");
    EXPECT_EQ(pane.MarkNote()->text(), note);
    // A marked field repeats the note as its tooltip; an unmarked one has no tooltip.
    EXPECT_EQ(FindControl<QLineEdit>(&pane, VelocityLimitsPane::IdOverSpeed)->toolTip(), note);
    EXPECT_TRUE(FindControl<QLineEdit>(&pane, VelocityLimitsPane::IdNegative)->toolTip().isEmpty());

    // 90 is below the motor's 100 rps, so the over speed loses its mark. The positive limit is
    // pulled down from 800 with it and loses its mark too; with no mark left the note goes away.
    Type(&pane, VelocityLimitsPane::IdOverSpeed, QStringLiteral("90"));
    EXPECT_FALSE(pane.IsMarked(VelocityLimitsPane::IdOverSpeed)) << pane.Controls().LastBalloon().text.toStdString();
    EXPECT_FALSE(pane.IsMarked(VelocityLimitsPane::IdPositive)) << "lowered with the over speed";
    EXPECT_FALSE(pane.MarkNote()->isVisible());
}

TEST_F(DriveConfigForms, AShuntPaneWithoutAnInternalShuntDisablesItsControls)
{
    Transfers().EnsureTransfer(groups::kPowerBoardGroup);
    Transfers().EnsureTransfer(groups::kVoltageIndicationGroup);
    // With an external shunt only, the use box and the resistance of the internal one are disabled
    // while the external pair stays open for editing.
    Working().GetElectrical().GetPowerBoard().SetShuntType(model::electrical::ShuntType::External);
    CDriveConfShuntPane pane(*formSession);
    pane.InitializePane();
    EXPECT_FALSE(FindControl<QWidget>(&pane, CDriveConfShuntPane::IdUseInternal)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(&pane, CDriveConfShuntPane::IdInternalResistance)->isEnabled());
    EXPECT_TRUE(FindControl<QWidget>(&pane, CDriveConfShuntPane::IdUseExternal)->isEnabled());
    EXPECT_TRUE(FindControl<QWidget>(&pane, CDriveConfShuntPane::IdExternalResistance)->isEnabled());
}

TEST_F(DriveConfigForms, UserUnitsAreLockedWhileTheDrivesSupervisorIsModeOne)
{
    CUserUnitsView view(formSession.get());
    view.OnInitialUpdate();
    qortest::ShowActive(view);
    // Writes the mode straight into the simulated drive's dictionary, behind the session's back,
    // so the form can learn of it only by asking the drive.
    const auto setSupervisor = [this](std::uint16_t mode) {
        served->Catalogue().Dictionary().WithEditor([mode](motion::drive::config::CacheEditor& editor) {
            return editor.setValue<std::uint16_t>(motion::drive::config::kActiveModeState, 1, mode);
        });
    };
    const int controls[] = {CUserUnitsView::IdUnitSystem, CUserUnitsView::IdLoadPositionAmount,
                            CUserUnitsView::IdTorqueUnit, CUserUnitsView::IdCustomUnits};
    // True only when every listed control is in the wanted state. allEnabled(false) therefore
    // means that all of them are disabled, not merely that one is.
    const auto allEnabled = [&](bool on) {
        return std::all_of(std::begin(controls), std::end(controls),
                           [&](int id) { return FindControl<QWidget>(&view, id)->isEnabled() == on; });
    };
    // The form's own timer notices the supervisor.
    const auto timerMakes = [&](bool on) {
        // The events are processed inside the polled condition, because the form's timer fires
        // only while the event loop runs.
        return qortest::WaitUntil([&] {
            QApplication::processEvents();
            return allEnabled(on);
        });
    };
    // Establishes the unlocked start; without it the first lock check could pass on a form that
    // was never enabled.
    ASSERT_TRUE(allEnabled(true));

    setSupervisor(1);
    EXPECT_TRUE(timerMakes(false));
    // A refresh works out the enabled states again and must take the lock into account, or it
    // would open the form until the next timer tick.
    view.UpdateTitleAndControls();
    EXPECT_TRUE(allEnabled(false)) << "a refresh keeps the form locked";
    setSupervisor(0);
    EXPECT_TRUE(timerMakes(true));

    // An edit made while unlocked is not applied once the supervisor locks, even before the
    // timer has looked again.
    Choose(&view, CUserUnitsView::IdUnitSystem, QStringLiteral("Linear"));
    ASSERT_TRUE(view.CanApplyChanges());
    setSupervisor(1);
    // No events run between the mode change and this call, so the apply has to look at the
    // supervisor itself. It keeps the edit pending and locks the controls at once.
    view.OnApplyChanges();
    EXPECT_TRUE(view.IsMarkedModified());
    EXPECT_TRUE(allEnabled(false));
    EXPECT_FALSE(view.CanApplyChanges());
    setSupervisor(0);
    // After the unlock the pending edit is still there, and a second apply writes it without the
    // user choosing it again.
    EXPECT_TRUE(timerMakes(true));
    view.OnApplyChanges();
    EXPECT_TRUE(view.LastApplySucceeded()) << (app.boxes.empty() ? "" : app.boxes.back().text.toStdString());
    EXPECT_FALSE(view.IsMarkedModified());
}

// A power board for 10 to 90 V whose DC bus reads in volts (its per-unit voltage is 100 V); its
// voltages are in tenths of a volt.
class ShuntForms : public DriveConfigForms {
protected:
    void PrepareDrive() override
    {
        served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            // Index and value pairs in tenths of a volt: 100 is 10 V, 900 is 90 V and 1000 is the
            // per-unit 100 V.
            const std::pair<int, unsigned short> board[] = {{53, 100}, {54, 900}, {55, 1000}};
            return std::all_of(std::begin(board), std::end(board), [&](const auto& value) {
                return editor.setValue<unsigned short>(motion::drive::config::kPowerBoardConfig, value.first,
                                                       value.second);
            });
        });
    }
};

TEST_F(ShuntForms, TheShuntPaneAsksBeforeATurnOnVoltageBelowThePresentBus)
{
    Transfers().EnsureTransfer(groups::kPowerBoardGroup);
    Transfers().EnsureTransfer(groups::kVoltageIndicationGroup);
    // Both kinds of shunt are allowed, so that the internal shunt's box can be ticked and cleared
    // by the cases below.
    Working().GetElectrical().GetPowerBoard().SetShuntType(model::electrical::ShuntType::Both);
    // The drive's DC bus reads 48 V (the object holds it per unit of the board's voltage).
    const double perUnit = Reference().GetElectrical().GetPowerBoard().perUnitVoltage;
    // Asserted because the bus value written next is divided by it: 48 V / 100 V is stored as
    // 0.48, which the pane's question must turn back into 48 V.
    ASSERT_DOUBLE_EQ(perUnit, 100.0);
    ASSERT_TRUE(served->Catalogue().Dictionary().WithEditor([perUnit](motion::drive::config::CacheEditor& editor) {
        return editor.setValue<double>(motion::drive::config::kPowerBridgeState, 0, 48.0 / perUnit);
    }));
    CDriveConfShuntPane pane(*formSession);
    pane.InitializePane();
    qortest::ShowActive(pane);
    const QString question =
        QStringLiteral("The Threshold Voltage is below the present bus voltage (48 V).\n\n Do you wish to continue?");
    struct Case {
        const char* turnOn;
        bool internalInUse;
        QMessageBox::StandardButton answer;
        bool asks;
        bool accepted;
    };
    // The question needs both a shunt in use and a threshold below the 48 V bus. The first two
    // cases answer No, so a question asked there by mistake would also make Validate refuse.
    const Case cases[] = {
        {"60", true, QMessageBox::No, false, true},   // above the bus
        {"40", false, QMessageBox::No, false, true},  // no shunt in use
        {"40", true, QMessageBox::No, true, false},
        {"40", true, QMessageBox::Yes, true, true},
    };
    auto* internal = FindControl<QCheckBox>(&pane, CDriveConfShuntPane::IdUseInternal);
    for (const Case& c : cases) {
        const std::string what = std::string(c.turnOn) + (c.internalInUse ? " V, internal shunt" : " V, no shunt");
        // The box keeps its state from one case to the next, so it is clicked only when it differs
        // from what the case wants.
        if (internal->isChecked() != c.internalInUse)
            internal->click();
        Type(&pane, CDriveConfShuntPane::IdTurnOn, QString::fromLatin1(c.turnOn));
        app.boxes.clear();
        // The answer is set before Validate, which raises the box and takes the reply within the
        // same call.
        app.boxAnswer = c.answer;
        EXPECT_EQ(pane.Validate(), c.accepted) << what;
        // Asserted and not just expected, so that boxes[0] exists when its text is read.
        ASSERT_EQ(app.boxes.size(), c.asks ? 1u : 0u) << what;
        if (c.asks) {
            EXPECT_EQ(app.boxes[0].text, question);
            EXPECT_EQ(app.boxes[0].title, QStringLiteral("Shunt Configuration"));
        }
    }
}

TEST(CustomPresetOptions, OffersThePresetsDefaultsOnlyWhenItHasStoredSettings)
{
    // A plain TEST has no fixture to set up Qt, and widgets cannot be created without an
    // application object.
    qortest::EnsureApplication();
    // The callback tells the dialog which presets have stored settings; here that is preset 3
    // alone.
    CCustomPresetOptions dialog([](int preset) { return preset == 3; });
    dialog.SetPreset(QStringLiteral("Tuning"), 2);
    EXPECT_FALSE(dialog.IsDefaultsOffered());
    // The same dialog is given another preset, so the offer has to be worked out at each SetPreset
    // and not only once.
    dialog.SetPreset(QStringLiteral("Tuning"), 3);
    EXPECT_TRUE(dialog.IsDefaultsOffered());
    EXPECT_TRUE(FindControl<QRadioButton>(&dialog, CCustomPresetOptions::IdLoadPreset)->isChecked());

    FindControl<QRadioButton>(&dialog, CCustomPresetOptions::IdSaveLayout)->setChecked(true);
    FindControl<QLineEdit>(&dialog, CCustomPresetOptions::IdName)->setText(QStringLiteral("Slow axis"));
    // The action and the name are read after the dialog has been accepted, as a caller does once
    // it has closed.
    dialog.accept();
    EXPECT_EQ(dialog.GetAction(), CCustomPresetOptions::SaveLayout);
    EXPECT_EQ(dialog.GetName().toStdString(), "Slow axis");
}

}  // namespace
}  // namespace jov::setup::qor
