// The command-source setup panes and the hard-stop pane with real widgets on Qt's offscreen
// platform, in a host widget that records what they tell it, editing a simulated drive over UDP.

#include "DriveConfigTestSupport.h"

#include "app/controls/CSelectableCheckListBox.h"
#include "app/session/CUserUnitsTranslation.h"
#include "framework/views/FormEvents.h"
#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"
#include "gui/driveconfig/homing/HomeHardStopPane.h"
#include "gui/driveconfig/homing/HomingEditors.h"
#include "gui/driveconfig/io/CommandDeviceEditors.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/devices/DeviceSet.h"
#include "transfer/TransferGroups.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>

#include "WaitUntil.h"

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using mfcext::mvc::FindControl;
using model::control::ControlSource;

// The holder of a pane: keeps the form events the pane sends or posts to it.
class RecordingHost : public QWidget {
public:
    // Copies of the two values, since the event object itself does not outlive its delivery.
    struct Heard {
        int type;
        qintptr wParam;
    };
    // In order of arrival, which LastWParam relies on when it searches from the back.
    std::vector<Heard> heard;
    int Count(int type) const
    {
        return static_cast<int>(
            std::count_if(heard.begin(), heard.end(), [type](const Heard& h) { return h.type == type; }));
    }
    // Returns -1 if no event of the type was heard. The tests expect 0 or 1, so a notice that
    // never came fails them.
    qintptr LastWParam(int type) const
    {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->type == type)
                return it->wParam;
        return -1;
    }

protected:
    // The cast is unchecked: an event numbered QEvent::User or higher is taken to be a FormEvent,
    // so nothing else in that range may be sent to this host. The event then goes on to QWidget,
    // and the host otherwise behaves like a plain widget.
    bool event(QEvent* event) override
    {
        if (event->type() >= QEvent::User)
            heard.push_back({event->type(), static_cast<mfcext::mvc::FormEvent*>(event)->WParam()});
        return QWidget::event(event);
    }
};

// Panes are created on the heap as children of host, which outlives them: TearDown deletes the
// panes, while host goes with the fixture object.
class CommandSourcePanes : public testing::ServedFormSession {
protected:
    void SetUp() override
    {
        ServedFormSession::SetUp();
        // Drive() in this fixture hands out the working copy without ensuring the transfer, so it
        // has to be done here once before a test touches the model.
        Transfers().EnsureTransfer(groups::kDriveConfigurationGroup);
        host.resize(500, 400);
    }
    void TearDown() override
    {
        host.hide();
        // Panes refer to the session and must go before it. Only direct children are listed,
        // because deleting a pane deletes its own controls; a recursive list would hold pointers
        // that are already gone.
        qDeleteAll(host.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        ServedFormSession::TearDown();
    }
    model::DriveConfiguration& Drive() { return Working().GetControl().driveConfiguration; }
    model::CommandConfiguration& Command(int index) { return Drive().GetConfiguration(index); }
    // Sets the pane up as the command source form does, in the host.
    template <class Pane>
    Pane* Hold(Pane* pane, int configuration = 0)
    {
        // Both configurations must be set before InitializePane, which already works on them: the
        // PWM pane, for example, has taken ControlSource(5, 0) when Hold returns. The host has no
        // layout, so the pane is sized by hand.
        pane->SetDriveConfiguration(&Drive());
        pane->SetCommandConfiguration(&Command(configuration));
        pane->InitializePane();
        pane->resize(host.size());
        qortest::ShowActive(host);
        return pane;
    }
    // The mode is set before Hold initializes the pane. Only kCommand1 works on configuration 1;
    // the other modes, such as temperature and position feedback, are given configuration 0.
    CCSInterfaceInputDialog* InterfaceInputs(int mode)
    {
        auto* pane = new CCSInterfaceInputDialog(*formSession, &host);
        pane->SetMode(mode);
        return Hold(pane, mode == CCSInterfaceInputDialog::kCommand1 ? 1 : 0);
    }
    // Checks or unchecks a row as the user does, and lets the pane apply it.
    static void SetChecked(CCSInterfaceInputDialog& pane, int row, bool checked)
    {
        // Sets the state on the item directly, so it also works on a row whose flags forbid
        // checking. One test uses this to show that the pane puts such a row back.
        pane.List()->item(row)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        // The pane applies the check after the list's signal, then posts to its holder.
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }
    // Returns the rows together, so a test can see that checking one input has unchecked another.
    static std::vector<Qt::CheckState> CheckStates(const CCSInterfaceInputDialog& pane)
    {
        std::vector<Qt::CheckState> states;
        for (int row = 0; row < pane.List()->count(); ++row)
            states.push_back(pane.List()->item(row)->checkState());
        return states;
    }

    RecordingHost host;
};

// --- hard stop

class HardStopPane : public CommandSourcePanes {
protected:
    // The criteria as the drive holds them, in both copies.
    void DriveCriteria(std::array<std::uint8_t, 6> criteria)
    {
        // Ensured before the assignments, since a transfer coming after them could replace the
        // test's values. With equal copies the pane starts with nothing edited.
        Transfers().EnsureTransfer(groups::kStartupOptionsGroup);
        Reference().GetControl().startupOptions.crashStopDetection = criteria;
        Working().GetControl().startupOptions.crashStopDetection = criteria;
    }
    // Needs no drive or command configuration, unlike Hold: this pane works on the startup
    // options.
    HomeHardStopPane* Open()
    {
        auto* pane = new HomeHardStopPane(*formSession, &host);
        pane->InitializePane();
        pane->resize(host.size());
        qortest::ShowActive(host);
        return pane;
    }
    std::array<std::uint8_t, 6> Written() { return Working().GetControl().startupOptions.crashStopDetection; }
    // Per box in the pane's order: 1 checked, 0 unchecked; and which are enabled.
    static std::string Shown(const HomeHardStopPane& pane)
    {
        // A checked but disabled box would give "x", which no expected string contains, so such a
        // state fails a test.
        std::string text;
        for (int control : HomeHardStopPane::kCriteria) {
            const QCheckBox* box = pane.Criterion(control);
            text += box->isChecked() ? (box->isEnabled() ? "X" : "x") : (box->isEnabled() ? "." : "-");
        }
        return text;
    }
    // One digit per criterion in array order, which matches the box order of Shown: "..XXX-" on
    // screen is "001110" here.
    static std::string AsText(const std::array<std::uint8_t, 6>& criteria)
    {
        std::string text;
        for (auto value : criteria)
            text += value != 0 ? "1" : "0";
        return text;
    }
};

// Shown: X checked, . unchecked, - unchecked and disabled; boxes 4132, 4607, 4608, 4609, 4610, 4611.
TEST_F(HardStopPane, SingleEventsExcludeTheCombinationsAndWhatIsWrittenIsWhatIsShown)
{
    DriveCriteria({0, 0, 1, 1, 1, 0});
    HomeHardStopPane* pane = Open();
    EXPECT_EQ(Shown(*pane), "..XXX-");
    // The steps build on each other, each starting from the boxes the one before left. A click on
    // a disabled box would do nothing, so the box clicked is always one shown as enabled by the
    // previous step.
    struct Step {
        int clicked;
        const char* shown;
        const char* written;
        qintptr anyChecked;
    };
    // Traced from "..XXX-": the first click checks box 0, which clears and disables boxes 2 and 4,
    // while box 3 may stay. Following error then clears box 3. Unchecking box 0 frees box 2 again,
    // but boxes 3 to 5 stay disabled until box 1 is unchecked too. In the last step a click on box
    // 2 replaces the checked box 5.
    const Step steps[] = {
        {HomeHardStopPane::IdSustainedCurrent, "X.-X--", "100100", 1},
        {HomeHardStopPane::IdFollowingError, "XX----", "110000", 1},
        {HomeHardStopPane::IdSustainedCurrent, ".X.---", "010000", 1},
        {HomeHardStopPane::IdFollowingError, "......", "000000", 0},
        {HomeHardStopPane::IdAllThree, ".....X", "000001", 1},
        {HomeHardStopPane::IdZeroVelocityCurrent, "..X..-", "001000", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        // The host's list is never emptied, so each step counts from its own starting point.
        const int before = host.Count(mfcext::mvc::kPaneChangedEvent);
        pane->Criterion(step.clicked)->click();
        QApplication::processEvents();
        EXPECT_EQ(Shown(*pane), step.shown);
        EXPECT_EQ(AsText(Written()), step.written);
        // One click can change several boxes, as the first step does, and still has to send a
        // single notice.
        EXPECT_EQ(host.Count(mfcext::mvc::kPaneChangedEvent), before + 1) << "one notice per click";
        // This notice carries whether any box is left checked, so the fourth step sends 0. The
        // modified notice still carries 1 there, since clearing the last box is an edit as well.
        EXPECT_EQ(host.LastWParam(mfcext::mvc::kPaneChangedEvent), step.anyChecked);
        EXPECT_EQ(host.LastWParam(mfcext::mvc::kDataModifiedEvent), 1);
    }
    EXPECT_EQ(AsText(Reference().GetControl().startupOptions.crashStopDetection), "001110") << "copy 0 untouched";
}

TEST_F(HardStopPane, AppliedCriteriaAreReadBackAndAnUneditedPaneWritesNothing)
{
    HomeHardStopPane* pane = Open();
    // With nothing edited, Apply has to succeed rather than report a failure.
    EXPECT_TRUE(pane->Apply()) << "nothing edited";
    EXPECT_FALSE(pane->IsEdited());
    // These two may be combined: the following error leaves the box of zero velocity enabled, as
    // the steps of the test above show.
    pane->Criterion(HomeHardStopPane::IdFollowingError)->click();
    pane->Criterion(HomeHardStopPane::IdZeroVelocityCurrent)->click();
    ASSERT_TRUE(pane->Apply());
    EXPECT_TRUE(BoxTexts().empty());

    // The queued writes have to reach the drive before it is read again. The second session then
    // reads from the drive, so the result cannot come from this session's working copy.
    DrainWrites();
    FreshSession fresh(*this);
    HomeHardStopEditor readBack(fresh.forms);
    ASSERT_TRUE(readBack.initialize());
    std::string criteria;
    // The parameters 2 to 7 are the six criteria in box order, so the digit at position n belongs
    // to id n + 2. "011000" therefore means that ids 3 and 4 are set.
    for (int id = 2; id < 8; ++id) {
        int value = 0;
        ASSERT_TRUE(readBack.getIntParam(id, value));
        criteria += value != 0 ? "1" : "0";
    }
    EXPECT_EQ(criteria, "011000");
}

TEST_F(HardStopPane, APaneInAFrameOfAFormMarksTheFormModified)
{
    // On the stack, with the group box and the pane as its descendants, so they are all gone
    // before the session is torn down.
    qortest::PanesView form(formSession.get());
    auto* frame = new QGroupBox(QStringLiteral("Hard Stop"), &form);
    form.layout()->addWidget(frame);
    // The pane's parent is the group box, not the form, so its notice has to find its way past the
    // box.
    auto* pane = new HomeHardStopPane(*formSession, frame);
    (new QVBoxLayout(frame))->addWidget(pane);
    pane->InitializePane();
    qortest::ShowActive(form);
    // Initializing and showing the pane must not count as an edit; otherwise the check after the
    // click would prove nothing.
    ASSERT_FALSE(form.IsMarkedModified());
    pane->Criterion(HomeHardStopPane::IdFollowingError)->click();
    QApplication::processEvents();
    EXPECT_TRUE(form.IsMarkedModified());
}

// --- interface input

TEST_F(CommandSourcePanes, PositionFeedbackCannotTakeTheFourthInterfaceInput)
{
    auto* pane = InterfaceInputs(CCSInterfaceInputDialog::kPositionFeedback);
    QListWidget* list = pane->List();
    ASSERT_EQ(list->count(), 4);
    EXPECT_EQ(list->item(3)->text().toStdString(), " Interface Input 4 -- Not allowed.");
    EXPECT_TRUE(CSelectableCheckListBox::IsPlain(*list->item(3)));
    // Rows count from 0 and the labels from 1: row 0 reads "Interface Input 1". The last row stays
    // in the list, but without a check box.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->item(row)->text(), QStringLiteral(" Interface Input %1 -- Unassigned").arg(row + 1));
        EXPECT_TRUE(list->item(row)->flags() & Qt::ItemIsUserCheckable);
    }
    EXPECT_EQ(FindControl<QLabel>(pane, CCSInterfaceInputDialog::IdUnits)->text().toStdString(),
              TranslationOf(formSession.get())->getPositionUnits());
}

TEST_F(CommandSourcePanes, TheSecondConfigurationsInputIsOfferedToTheFirstAndCheckedForTheSecond)
{
    // An input used by the other configuration's command is not blocked: the first pane shows it
    // unchecked and checkable, while an input used by another function of the drive is half
    // checked and locked.
    Command(1).SetSource(0, ControlSource(6, 2));
    auto* first = InterfaceInputs(CCSInterfaceInputDialog::kCommand0);
    EXPECT_EQ(first->List()->item(2)->checkState(), Qt::Unchecked);
    EXPECT_TRUE(first->List()->item(2)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(first->HasSource());
    // Leaves one pane at a time on the host. Deleting it also removes it from the host's children,
    // so TearDown does not meet it again.
    delete first;
    auto* second = InterfaceInputs(CCSInterfaceInputDialog::kCommand1);
    EXPECT_EQ(second->List()->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(second->CheckedInput(), 2);
    EXPECT_TRUE(second->HasSource());
}

TEST_F(CommandSourcePanes, AnInputAnotherFunctionUsesStaysHalfChecked)
{
    Drive().SetControlSource(2, ControlSource(6, 1));  // the motor temperature
    auto* pane = InterfaceInputs(CCSInterfaceInputDialog::kCommand0);
    QListWidgetItem* used = pane->List()->item(1);
    EXPECT_EQ(used->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(used->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(used->text().endsWith(QStringLiteral("Motor Temperature"))) << used->text().toStdString();
    // The row is not checkable for a user, so the check is forced on the item; the pane must
    // restore the half-checked state and leave the command source alone.
    SetChecked(*pane, 1, true);
    EXPECT_EQ(pane->List()->item(1)->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(Command(0).GetSource(0).GetKind(), 0) << "the command source is not taken";
}

TEST_F(CommandSourcePanes, OneInterfaceInputAtMostAndNoneIsRefused)
{
    auto* pane = InterfaceInputs(CCSInterfaceInputDialog::kTemperature);
    SetChecked(*pane, 0, true);
    // In temperature mode the choice goes into the drive's control source 2, not into a command
    // configuration.
    EXPECT_TRUE(Drive().GetControlSource(2) == ControlSource(6, 0));
    SetChecked(*pane, 1, true);
    // Checking row 1 unchecks row 0, and the source moves from (6, 0) to (6, 1).
    EXPECT_EQ(CheckStates(*pane), (std::vector{Qt::Unchecked, Qt::Checked, Qt::Unchecked, Qt::Unchecked}));
    EXPECT_TRUE(Drive().GetControlSource(2) == ControlSource(6, 1));
    // A lower bound, as two checks were made and each may cause more than one notice.
    EXPECT_GE(host.Count(mfcext::mvc::kPaneChangedEvent), 2);
    EXPECT_EQ(host.LastWParam(mfcext::mvc::kDataModifiedEvent), 1);

    SetChecked(*pane, 1, false);
    // Unchecking the last row gives the source up at once; it is Validate that objects to having
    // none, with the box checked below.
    EXPECT_EQ(Drive().GetControlSource(2).GetKind(), 0) << "released";
    EXPECT_FALSE(pane->HasSource());
    EXPECT_FALSE(pane->Validate());
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].text.toStdString(), "This configuration requires a interface input.");
    EXPECT_EQ(app.boxes[0].title.toStdString(), "Select Interface Input");
}

TEST_F(CommandSourcePanes, TheSelectedInputIsReadEveryHalfSecondUntilThePaneStops)
{
    auto* pane = InterfaceInputs(CCSInterfaceInputDialog::kCommand0);
    EXPECT_FALSE(pane->IsRefreshing());
    // Selecting a row is enough to start the reading; it does not have to be checked, which is why
    // the scaled field stays empty here.
    pane->List()->setCurrentRow(0);
    EXPECT_TRUE(pane->IsRefreshing());
    EXPECT_EQ(FindControl<QLineEdit>(pane, CCSInterfaceInputDialog::IdRegister)->text().toStdString(), "00000000");
    EXPECT_EQ(FindControl<QLineEdit>(pane, CCSInterfaceInputDialog::IdScaled)->text().toStdString(), "")
        << "a free input has no scale";
    // A detached pane has to stop its refresh, or it would go on reading for a pane nobody sees.
    pane->OnDetached();
    EXPECT_FALSE(pane->IsRefreshing());
}

TEST_F(CommandSourcePanes, ALiveValueJustBelowZeroReadsZero)
{
    // The drive's first interface input a sixteenth of a thousandth below zero: its register is
    // all ones, and the temperature it gives rounds to minus zero.
    served->Catalogue().Dictionary().WithEditor(
        [](motion::drive::config::CacheEditor& editor) { return editor.setValue<double>(52, 0, -1.0 / 65536.0); });
    auto* pane = InterfaceInputs(CCSInterfaceInputDialog::kTemperature);
    // Checked as the temperature input first, because a free input shows no scaled value and there
    // would be no rounding to test.
    SetChecked(*pane, 0, true);
    pane->List()->setCurrentRow(0);
    auto* registerText = FindControl<QLineEdit>(pane, CCSInterfaceInputDialog::IdRegister);
    // Each try refreshes the values itself instead of waiting for the pane's own refresh. In steps
    // of 1/65536 the input stands at -1, which as a 32-bit two's complement number is FFFFFFFF.
    // The scaled text is checked only after this register value has arrived.
    ASSERT_TRUE(qortest::WaitUntil([&] {
        pane->ShowLiveValues();
        return registerText->text() == QStringLiteral("FFFFFFFF");
    })) << registerText->text().toStdString();
    EXPECT_EQ(FindControl<QLineEdit>(pane, CCSInterfaceInputDialog::IdScaled)->text().toStdString(), "0.00");
}

TEST(InterfaceInputScaled, MinusZeroIsShownAsZero)
{
    // With two decimals, -0.001 and -0.004999 would print as "-0.00", so the sign has to be
    // dropped there. -1.5 keeps its sign, and 12.345678 shows that values are rounded, not cut
    // off.
    const std::pair<double, const char*> cases[] = {
        {-0.001, "0.00"}, {-0.004999, "0.00"}, {0.0, "0.00"}, {-1.5, "-1.50"}, {12.345678, "12.35"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CCSInterfaceInputDialog::FormatScaled(value).toStdString(), text) << value;
}

// --- PWM, step and direction, encoder following

TEST_F(CommandSourcePanes, SingleInputPwmClearsAndDisablesTheDirectionInversion)
{
    auto* pane = Hold(new CCSPWMAndDirectionDialog(*formSession, &host));
    // Initializing the pane is enough to take the source; no control was touched yet.
    EXPECT_TRUE(Command(0).SourceEquals(0, ControlSource(5, 0)));
    EXPECT_TRUE(pane->IsRefreshing()) << "the drive is connected";
    auto* both = FindControl<QRadioButton>(pane, CCSPWMAndDirectionDialog::IdPwmAndDirection);
    auto* single = FindControl<QRadioButton>(pane, CCSPWMAndDirectionDialog::IdSingleInput);
    auto* invert = FindControl<QCheckBox>(pane, CCSPWMAndDirectionDialog::IdInvertDirection);
    // Direction inversion can be clicked only with the two-input form, so this choice comes first.
    both->click();
    ASSERT_TRUE(invert->isEnabled());
    invert->click();
    int value = -1;
    ASSERT_TRUE(pane->Editor()->getEnumParam(PWMDeviceEditor::InvertDirection, value));
    EXPECT_EQ(value, 1);

    // Going back to one input has to undo the inversion in the editor as well as in the check box;
    // a box that was merely disabled would leave the value 1 behind.
    single->click();
    EXPECT_FALSE(invert->isChecked());
    EXPECT_FALSE(invert->isEnabled());
    ASSERT_TRUE(pane->Editor()->getEnumParam(PWMDeviceEditor::InvertDirection, value));
    EXPECT_EQ(value, 0);
    ASSERT_TRUE(pane->Editor()->getEnumParam(PWMDeviceEditor::InputType, value));
    EXPECT_EQ(value, 0);
    pane->OnDetached();
    EXPECT_FALSE(pane->IsRefreshing());
}

TEST_F(CommandSourcePanes, StepAndDirectionTakesItsSourceAndTheTypedSteps)
{
    // Set beforehand so that its clearing can be seen. Encoder following sets the same bit, so a
    // change from there to step and direction must not leave it on.
    Command(0).SetFeatureBit(1, true);
    auto* pane = Hold(new CCSStepAndDirectionDialog(*formSession, &host));
    EXPECT_TRUE(Command(0).SourceEquals(0, ControlSource(7, 0)));
    EXPECT_FALSE(Command(0).HasFeatureBit(1));
    QString units;
    pane->Editor()->getUnits(1, units);
    EXPECT_EQ(FindControl<QLabel>(pane, CCSStepAndDirectionDialog::IdAmountUnits)->text(), units);
    // Typing alone brings the value into parameter 0 of the editor; there is no Apply in this
    // test.
    guitest::Type(FindControl<QLineEdit>(pane, CCSStepAndDirectionDialog::IdSteps), QStringLiteral("2000"));
    int steps = 0;
    ASSERT_TRUE(pane->Editor()->getIntParam(0, steps));
    EXPECT_EQ(steps, 2000);
    EXPECT_EQ(FindControl<QLineEdit>(pane, CCSStepAndDirectionDialog::IdSteps)->text().toStdString(), "2000");
}

TEST_F(CommandSourcePanes, EncoderFollowingWritesOnlyTypedCounts)
{
    auto* pane = Hold(new CCSEncoderFollowingDialog(*formSession, &host));
    // The pane takes its source and sets feature bit 1 while it is initialized, before any count
    // is typed.
    EXPECT_TRUE(Command(0).SourceEquals(0, ControlSource(4, 1)));
    EXPECT_TRUE(Command(0).HasFeatureBit(1));
    EXPECT_NE(Working().GetElectrical().GetDeviceSet().GetDevice(ControlSource(4, 1), 0), nullptr)
        << "encoder 2 serves the configuration";
    auto* input = FindControl<QLineEdit>(pane, CCSEncoderFollowingDialog::IdInputCounts);
    auto* output = FindControl<QLineEdit>(pane, CCSEncoderFollowingDialog::IdOutputCounts);
    EXPECT_EQ(input->text().toStdString(), "1");
    // A copy of the ratio, not a pointer, so the comparison after Apply would notice a write.
    const model::electrical::Calibration_Gearing before = *Command(0).GetGearing();
    EXPECT_TRUE(pane->Apply());
    EXPECT_TRUE(*Command(0).GetGearing() == before) << "nothing typed, nothing written";

    guitest::Type(input, QStringLiteral("4000"));
    guitest::Type(output, QStringLiteral("1000"));
    // Typed counts wait in the pane until Apply, though the holder already hears of the
    // modification.
    EXPECT_TRUE(pane->IsEditPending());
    EXPECT_EQ(host.LastWParam(mfcext::mvc::kDataModifiedEvent), 1);
    ASSERT_TRUE(pane->Apply());
    EXPECT_FALSE(pane->IsEditPending());
    // 4000 to 1000 is reduced by 1000 to 4 to 1, and the field shows the reduced count after
    // Apply.
    EXPECT_EQ(input->text().toStdString(), "4") << "the drive keeps the reduced ratio";
    // The group's objects go to the drive without waiting for its answer.
    EXPECT_TRUE(qortest::WaitUntil([this] { return testing::DriveFollowingCounts(*served, 0) == std::pair(4, 1); }));
}

TEST_F(CommandSourcePanes, EncoderFollowingRefusesCountsOutOfRangeOnApply)
{
    auto* pane = Hold(new CCSEncoderFollowingDialog(*formSession, &host));
    // Zero can be typed but not applied: Apply fails and the balloon points at the field at fault.
    guitest::Type(FindControl<QLineEdit>(pane, CCSEncoderFollowingDialog::IdInputCounts), QStringLiteral("0"));
    EXPECT_FALSE(pane->Apply());
    EXPECT_EQ(pane->Controls().LastBalloon().control, CCSEncoderFollowingDialog::IdInputCounts);
    EXPECT_FALSE(pane->Controls().LastBalloon().text.isEmpty());
}

// --- information panes

TEST_F(CommandSourcePanes, MessageAndConflictPanesShowWhatTheirHolderGives)
{
    // Both panes of this test live on the stack with host as parent. They are destroyed when the
    // test body ends and leave the host's children, so TearDown does not try to delete them.
    CCSMessageDialog message(&host);
    // In label text a doubled ampersand stands for one literal ampersand, and Text gives back the
    // form that the user reads.
    message.SetText(QStringLiteral("Step && Direction is not supported by the drive."));
    EXPECT_EQ(message.Text().toStdString(), "Step & Direction is not supported by the drive.");
    EXPECT_EQ(message.GetTemplateId(), 554);

    CCSResourceConflictDialog conflict(&host);
    // The resources are added before InitializePane, and the list then shows them in the order
    // they were added.
    conflict.AddResource(QStringLiteral("Incremental Encoder 2"));
    conflict.AddResource(QStringLiteral("DI 3"));
    conflict.InitializePane();
    auto* list = FindControl<QListWidget>(&conflict, CCSResourceConflictDialog::IdList);
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text().toStdString(), "Incremental Encoder 2");
    EXPECT_EQ(list->item(1)->text().toStdString(), "DI 3");
    // The list only informs, so it takes no input.
    EXPECT_FALSE(list->isEnabled());
}

}  // namespace
}  // namespace jov::setup::qor
