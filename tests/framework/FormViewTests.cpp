// Panes and views with real widgets on Qt's offscreen platform: committing an edit, refusing bad
// text, applying pane by pane, the modified mark, and the store question.

#include "framework/FormTestSupport.h"

#include "framework/CJOVChildFrame.h"
#include "framework/CJOVDoc.h"
#include "framework/CJOVDocTemplate.h"
#include "framework/TabGroupArea.h"
#include "framework/views/CJOVEditView.h"
#include "framework/views/FormEvents.h"
#include "framework/views/NumericText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <functional>

namespace qortest {
namespace {

// Types a text into an edit that has the focus, as a user does (select all, type).
void TypeInto(QLineEdit& edit, const QString& text)
{
    // The focus events are delivered before the text is selected, so a handler that runs on focus
    // cannot undo the selection. The selection makes the first key replace the old text; without
    // it the keys would be added to the "1.5" already there. Nothing here commits: the caller
    // presses Return or moves the focus.
    edit.setFocus();
    QApplication::processEvents();
    edit.selectAll();
    QTest::keyClicks(&edit, text);
}

// One pane holding 1.5 in a range of 0 to 10, above a plain line edit that serves as a place for
// the focus to go. The tests leave the field in different ways and compare the edit, the editor
// and the balloon.
class PaneCommit : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        window.setWindowTitle(QStringLiteral("Pane"));
        auto* layout = new QVBoxLayout(&window);
        pane = new RealPane;
        other = new QLineEdit(&window);
        layout->addWidget(pane);
        layout->addWidget(other);
        // The pane is initialized and shows its value before the window appears, so the first text
        // a test sees is the editor's value.
        pane->InitializePane();
        pane->UpdateControls();
        ShowActive(window);
    }

    // Declared first because members are built in order and a QWidget needs an application: the
    // window below could not be constructed without it.
    QApplication& qtApp = EnsureApplication();
    QWidget window;
    // Owned by the window, which became the parent of both widgets through its layout; the fixture
    // deletes neither.
    RealPane* pane = nullptr;
    QLineEdit* other = nullptr;
};

TEST_F(PaneCommit, ReturnCommitsAndKeepsTheFocusWithTheTextSelected)
{
    // The pane formats with four decimals, yet the field shows 1.5 and not 1.5000: trailing zeros
    // are dropped.
    EXPECT_EQ(pane->edit->text(), QStringLiteral("1.5"));
    TypeInto(*pane->edit, QStringLiteral("2.5"));
    EXPECT_EQ(pane->editor->values[0], 1.5) << "nothing is committed while typing";
    QTest::keyClick(pane->edit, Qt::Key_Return);
    EXPECT_EQ(pane->editor->values[0], 2.5);
    EXPECT_TRUE(pane->editor->isModified());
    EXPECT_TRUE(pane->edit->hasFocus());
    EXPECT_EQ(pane->edit->selectedText(), QStringLiteral("2.5"));
    // The remembered focus text has moved along with the commit. It is 2.5 now, not the 1.5 the
    // field held when typing began.
    EXPECT_EQ(pane->Controls().FocusText(), QStringLiteral("2.5"));
}

TEST_F(PaneCommit, LeavingTheFieldCommitsAndAnEqualNumberDoesNot)
{
    // The text differs from the one shown but the number does not, so the comparison that decides
    // on a commit has to be made on values, not on strings.
    TypeInto(*pane->edit, QStringLiteral("1.50"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(pane->editor->commits, 0) << "1.50 is the value 1.5 already holds";

    // 7 lies in the range and differs from 1.5, so this time leaving the field commits, and does
    // so once.
    TypeInto(*pane->edit, QStringLiteral("7"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(pane->editor->values[0], 7.0);
    EXPECT_EQ(pane->editor->commits, 1);
}

TEST_F(PaneCommit, ANumberWithAnExponentIsTakenWithOrWithoutItsSign)
{
    // The three texts mean 5, 6 and 7. Each differs from the value before it and lies within 0 to
    // 10, so a pass that took nothing would leave the previous number behind and fail.
    for (const char* typed : {"5e0", "6E0", "7e+0"}) {
        SCOPED_TRACE(typed);
        TypeInto(*pane->edit, QLatin1String(typed));
        QTest::keyClick(pane->edit, Qt::Key_Return);
        EXPECT_EQ(pane->editor->values[0], QString::fromLatin1(typed).toDouble());
        // A refusal would leave its text in the last balloon; the message is printed to show which
        // rule turned the number down.
        EXPECT_TRUE(pane->Controls().LastBalloon().text.isEmpty()) << pane->Controls().LastBalloon().text.toStdString();
    }
}

TEST_F(PaneCommit, TextThatIsNotANumberIsPutBackWithAnInputError)
{
    // The text is refused as a whole and not read as far as its digits go. Reading 12 would have
    // given the range message instead, since 12 is above 10.
    TypeInto(*pane->edit, QStringLiteral("12abc"));
    QTest::keyClick(pane->edit, Qt::Key_Return);
    EXPECT_EQ(pane->edit->text(), QStringLiteral("1.5"));
    EXPECT_EQ(pane->editor->values[0], 1.5);
    EXPECT_TRUE(pane->edit->hasFocus());
    EXPECT_EQ(pane->edit->selectedText(), QStringLiteral("1.5"));
    const auto& balloon = pane->Controls().LastBalloon();
    EXPECT_EQ(balloon.control, RealPane::kEdit);
    EXPECT_EQ(balloon.title, QStringLiteral("Input Error"));
    EXPECT_EQ(balloon.text, QStringLiteral("Please enter a valid number."));
}

TEST_F(PaneCommit, AValueTheEditorRefusesIsPutBackWithItsMessage)
{
    TypeInto(*pane->edit, QStringLiteral("42"));
    // No reason is given here, so Qt reports the change as neither keyboard nor mouse. The focus
    // comes back in this case, while a change made by the mouse lets it stay in the new field.
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(pane->edit->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(pane->edit->hasFocus()) << "the focus goes back to the refused field";
    EXPECT_EQ(pane->Controls().LastBalloon().title, QStringLiteral("Input Error"));
    EXPECT_EQ(pane->Controls().LastBalloon().text, QStringLiteral("Allowed range is 0 <= value <= 10 ."));
    EXPECT_FALSE(pane->editor->isModified());
}

// Leaving the field by the keyboard answers exactly as Return does: the refused text goes, the
// field keeps the focus with its text selected, and the reason stays on screen in its balloon. A
// click into another field puts the text back and shows the balloon too, but the focus stays in
// the field clicked, where the user's next keys are meant to go.
TEST_F(PaneCommit, LeavingTheFieldRefusesInputAsReturnDoes)
{
    // A text to type and the exact sentence expected for it.
    struct Refusal {
        const char* typed;
        const char* message;
    };
    // One text for each kind of refusal: not a number at all, a comma where the point belongs, and
    // a proper number outside the range. The first two are turned down as text; 42 gets as far as
    // the editor.
    const Refusal refusals[] = {
        {"12abc", "Please enter a valid number."},
        {"2,5", "Please enter a valid number: the decimal separator is a point, as in 2.5."},
        {"42", "Allowed range is 0 <= value <= 10 ."},
    };
    // A way of leaving or committing the field, and whether the field should still have the focus
    // afterwards.
    struct Way {
        const char* name;
        std::function<void()> commit;
        bool keepsTheFocus;
    };
    // The click is imitated by its focus reason alone; no mouse event is sent. That reason is what
    // separates the third way from the other two.
    const Way ways[] = {
        {"Return", [this] { QTest::keyClick(pane->edit, Qt::Key_Return); }, true},
        {"Tab", [this] { QTest::keyClick(pane->edit, Qt::Key_Tab); }, true},
        {"a click into another field", [this] { other->setFocus(Qt::MouseFocusReason); }, false},
    };
    // Runs the nine combinations on one pane. This works because each refusal must put 1.5 back,
    // so every pass starts from the same text and value.
    for (const Way& way : ways) {
        for (const Refusal& refusal : refusals) {
            SCOPED_TRACE(std::string(way.name) + ", " + refusal.typed);
            // Takes down the tip of the previous pass. Otherwise the visibility check below could
            // be met by an old balloon.
            QToolTip::hideText();
            TypeInto(*pane->edit, QLatin1String(refusal.typed));
            way.commit();
            QApplication::processEvents();
            EXPECT_EQ(pane->edit->text(), QStringLiteral("1.5"));
            EXPECT_EQ(pane->editor->values[0], 1.5);
            // After a click the refused field must not pull the focus back, so the expectation
            // follows the way and not the refusal.
            EXPECT_EQ(pane->edit->hasFocus(), way.keepsTheFocus);
            if (way.keepsTheFocus)
                EXPECT_EQ(pane->edit->selectedText(), QStringLiteral("1.5"));
            else
                EXPECT_TRUE(other->hasFocus());
            EXPECT_EQ(pane->Controls().LastBalloon().title, QStringLiteral("Input Error"));
            EXPECT_EQ(pane->Controls().LastBalloon().text, QLatin1String(refusal.message));
            EXPECT_TRUE(QToolTip::isVisible());
            // The tip holds escaped text while LastBalloon() holds the plain message. The range
            // message contains less-than signs, so a comparison with the unescaped text would fail
            // for 42.
            EXPECT_TRUE(QToolTip::text().contains(QString::fromLatin1(refusal.message).toHtmlEscaped()))
                << QToolTip::text().toStdString();
        }
    }
    // Checked once at the end, as a mark left by any of the nine refusals would still be there.
    EXPECT_FALSE(pane->editor->isModified());
}

TEST_F(PaneCommit, WithoutATrackerAnEditTellsItsParent)
{
    struct Parent : QWidget {
        // Looks at the event type before casting, since only an event of that type is a FormEvent.
        // Returning true reports it as handled; everything else must go on to QWidget, or the
        // window would no longer show and lay out itself.
        bool event(QEvent* e) override
        {
            if (static_cast<int>(e->type()) == mvc::kDataModifiedEvent) {
                wParam = static_cast<mvc::FormEvent*>(e)->WParam();
                return true;
            }
            return QWidget::event(e);
        }
        // Starts at a value the test does not expect, so that an event which never arrives is told
        // apart from one that carries 1.
        qintptr wParam = -1;
    } parent;
    // Declared after its parent and so destroyed before it. In the opposite order the parent would
    // delete a child that lives on the stack.
    RealPane orphan;
    orphan.setParent(&parent);
    orphan.InitializePane();
    orphan.UpdateControls();
    ShowActive(parent);
    // Neither Return nor a focus change follows: typing alone has to reach the parent.
    TypeInto(*orphan.edit, QStringLiteral("3"));
    EXPECT_EQ(parent.wParam, 1);
}

// A pane of a radio group (parameter 1), a combo box (parameter 2) and a check box (parameter 3).
class ChoicePane : public mvc::CJOVEditPane {
public:
    // Control ids, numbered apart from the parameters 1 to 3 they are bound to.
    enum : int { kRadioA = 3001, kRadioB = 3002, kCombo = 3003, kCheck = 3004 };
    ChoicePane()
    {
        editor = new MapEditor;
        // The radio group starts at 0, the combo box at 4 and the check box at 0.
        editor->values = {{1, 0}, {2, 4}, {3, 0}};
        // A range from 0 to 0 accepts nothing but 0, so choosing radio B or ticking the check box,
        // both of which stand for 1, is refused.
        editor->ranges[1] = {0, 0};
        editor->ranges[3] = {0, 0};
        editor->setMessage(QString());
        // The single entry has the value 4, the one parameter 2 already holds, so selecting the
        // present value finds it.
        editor->choices[2] = {{4, QStringLiteral("Only"), false}};
        SetEditor(editor, true);
        auto* layout = new QVBoxLayout(this);
        radioA = new QRadioButton(QStringLiteral("A"), this);
        radioB = new QRadioButton(QStringLiteral("B"), this);
        combo = new QComboBox(this);
        check = new QCheckBox(QStringLiteral("Check"), this);
        for (auto* button : {radioA, radioB}) {
            // Qt would otherwise uncheck the other buttons of the same parent by itself. With that
            // off, a change of the unclicked button comes from the pane's own handling of the
            // group.
            button->setAutoExclusive(false);
        }
        for (QWidget* widget : std::initializer_list<QWidget*>{radioA, radioB, combo, check}) {
            layout->addWidget(widget);
        }
        AddControl(kRadioA, radioA);
        AddControl(kRadioB, radioB);
        AddControl(kCombo, combo);
        AddControl(kCheck, check);
        RegisterControls({kRadioA, kRadioB, kCombo, kCheck});
        // Gives each button its value in parameter 1: A stands for 0 and B for 1.
        AddRadioButton(1, kRadioA, 0);
        AddRadioButton(1, kRadioB, 1);
        // clicked is sent for a click but not for setChecked(), so showing a value in
        // UpdateControls does not come back as a choice of the user.
        connect(radioB, &QRadioButton::clicked, this, [this] { OnRadioClicked(1, kRadioB); });
        connect(check, &QCheckBox::clicked, this, [this] { OnCheckBoxClicked(3, kCheck); });
    }
    bool RequiresStore() override { return false; }
    bool RequiresReboot() override { return false; }
    int GetTemplateId() const override { return 2; }
    void UpdateControls() override
    {
        ShowRadioGroup(1);
        // The combo box is filled before a value is selected, since there is no entry to select
        // until then.
        FillEnumCombo(2, kCombo, 0);
        SelectEnumValue(2, kCombo);
        ShowCheckBox(3, kCheck);
    }

    MapEditor* editor;
    QRadioButton *radioA, *radioB;
    QComboBox* combo;
    QCheckBox* check;
};

TEST(EditPaneChoices, RefusedRadioStaysCheckedSilentlySingleChoiceIsFixedRefusedCheckIsReset)
{
    EnsureApplication();
    // Stands before the pane so that boxes raised by its controls are recorded instead of shown.
    RecordingApp app;
    ChoicePane pane;
    pane.InitializePane();
    pane.UpdateControls();
    EXPECT_TRUE(pane.radioA->isChecked());
    EXPECT_FALSE(pane.combo->isEnabled()) << "a single choice cannot be changed";
    EXPECT_EQ(pane.combo->currentText(), QStringLiteral("Only"));

    // The display and the value part here: B stays checked and A is cleared, although parameter 1
    // keeps its 0 and no box appears.
    pane.radioB->click();
    EXPECT_TRUE(pane.radioB->isChecked());
    EXPECT_FALSE(pane.radioA->isChecked());
    EXPECT_EQ(pane.editor->values[1], 0.0) << "the editor refused 1";
    EXPECT_FALSE(pane.editor->isModified());
    EXPECT_TRUE(app.boxes.empty()) << "a refused radio says nothing";

    // The check box behaves the other way round: the refused tick is taken back and the user is
    // told in one critical box. The count of one also confirms that the radio click before it
    // added none.
    pane.check->click();
    EXPECT_FALSE(pane.check->isChecked()) << "the refused check box is put back";
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0].icon, QMessageBox::Critical);
}

TEST(NumericText, NumbersThePanesAccept)
{
    // A text, whether it reads as a real number, and whether it reads as an integer when
    // hexadecimal digits are allowed.
    struct Case {
        const char* text;
        bool real;
        bool hex;
    };
    // The letter e is both an exponent mark and a hexadecimal digit, which is why "1e3" passes
    // both checks while "1e" and "1e3e3" pass only the second. A trailing h is accepted after
    // digits but not alone, the prefix 0x is not accepted, and a sign is not accepted in the
    // hexadecimal form, so "2E-3" is a real number only.
    const Case cases[] = {
        {"1.5e+3", true, false}, {"-2", true, false},    {"1.5e3", true, false}, {"1E+3", true, false},
        {"1e3", true, true},     {"2E-3", true, false},  {"1e", false, true},    {"e3", false, true},
        {"1e3e3", false, true},  {"1e-", false, false},  {"1-2", false, false},  {"1..2", false, false},
        {"", false, false},      {"-", false, false},    {"12abc", false, true}, {"1Fh", false, true},
        {"1f", false, true},     {"0x1F", false, false}, {"h", false, false},    {"+1e-5", true, false},
        {"1e+3-", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(mvc::IsNumericText(QString::fromLatin1(c.text)), c.real);
        EXPECT_EQ(mvc::IsIntegerText(QString::fromLatin1(c.text), true), c.hex);
    }
    int value = 0;
    // The trailing h is dropped and 1F is read in base 16: 1 times 16 plus 15 gives 31.
    EXPECT_TRUE(mvc::ReadIntegerText(QStringLiteral("1Fh"), true, value));
    EXPECT_EQ(value, 31);
}

// A setup view with three panes in a window whose title shows the modified mark as an asterisk.
// The panes are applied in the order they were added, and each editor counts its own applies.
class ApplyPanes : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureApplication();
        frame.setWindowTitle(QStringLiteral("Panes"));
        auto* layout = new QVBoxLayout(&frame);
        view = new PanesView(&session);
        layout->addWidget(view);
        for (int i = 0; i < 3; ++i) {
            // Only the middle pane needs a store and a reset, so the question can come up while
            // the first and the last pane do not ask for it.
            panes.push_back(view->AddRealPane(i == 1));
        }
        // Called once the panes are in the view, so that the initial update finds all three.
        view->OnInitialUpdate();
        ShowActive(frame);
    }

    QApplication& qtApp = EnsureApplication();
    RecordingApp app;
    // Declared before the frame and so destroyed after it: the view inside the frame holds a
    // pointer to this session until it is gone.
    FakeSession session;
    QWidget frame;
    PanesView* view = nullptr;
    std::vector<RealPane*> panes;
};

TEST_F(ApplyPanes, AFailingSecondPaneKeepsTheMarkAndTheThirdIsNotApplied)
{
    // A real commit in the first pane sets the mark, which shows that a change in a pane reaches
    // the title of the window around the view.
    TypeInto(*panes[0]->edit, QStringLiteral("3"));
    QTest::keyClick(panes[0]->edit, Qt::Key_Return);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Panes*"));
    panes[1]->editor->applyResult = false;

    view->OnApplyChanges();
    // What the first pane applied is not undone when the second fails. The sequence stops there,
    // so neither the third pane nor the view's own step runs.
    EXPECT_EQ(panes[0]->editor->applied, 1);
    EXPECT_EQ(panes[1]->editor->applied, 1);
    EXPECT_EQ(panes[2]->editor->applied, 0);
    EXPECT_EQ(view->ownApplied, 0);
    EXPECT_FALSE(view->LastApplySucceeded());
    // The session is not connected in this test, so the middle pane raises no store question and
    // the one box is the failure itself.
    ASSERT_EQ(app.boxes.size(), 1u);
    // The failing pane's reason is said with it.
    EXPECT_EQ(app.boxes[0].text, QStringLiteral("Apply Changes Failed.\n\nThe drive refused the group."));
    // Events still waiting in the queue get their chance to change the mark before the title is
    // read again; it has to survive them.
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Panes*"));

    panes[1]->editor->applyResult = true;
    view->OnApplyChanges();
    EXPECT_EQ(panes[2]->editor->applied, 1);
    EXPECT_EQ(view->ownApplied, 1);
    // No events are processed in between: for this view the mark is gone by the time
    // OnApplyChanges returns.
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Panes"));
}

TEST_F(ApplyPanes, StoreAndResetRunOnlyAfterEveryPaneApplied)
{
    // With a connected session the middle pane's need for a store turns into a question before the
    // apply.
    session.connected = true;
    view->MarkModified(true);
    // The last pane fails, after the one that asked for the store has already been applied. This
    // is the case in which storing too early would show up in the list.
    panes[2]->editor->applyResult = false;
    view->OnApplyChanges();
    ASSERT_FALSE(app.boxes.empty());
    // The question is the first box, ahead of the one for the failure, and the default answer Ok
    // lets the apply go on.
    EXPECT_EQ(app.boxes[0].title, QStringLiteral("Store to NVM Required"));
    EXPECT_TRUE(app.operations.empty()) << "a partly applied form is neither stored nor reset";

    panes[2]->editor->applyResult = true;
    view->OnApplyChanges();
    // The order matters as much as the content: the drive is stored first and then reset.
    EXPECT_EQ(app.operations, (std::vector<std::string>{"store", "reset"}));

    // Each step starts with an empty list, so that it compares only its own operations.
    app.operations.clear();
    app.storeResult = false;
    view->OnApplyChanges();
    EXPECT_EQ(app.operations, (std::vector<std::string>{"store"})) << "no reset after a failed store";

    app.operations.clear();
    app.boxAnswer = QMessageBox::Cancel;
    // Earlier steps have already raised the counter, so Cancel is checked against its present
    // value and not against zero.
    const int appliedBefore = panes[0]->editor->applied;
    view->OnApplyChanges();
    EXPECT_EQ(panes[0]->editor->applied, appliedBefore) << "Cancel applies nothing";
}

TEST_F(ApplyPanes, ValidationAsksEveryPaneAndCommitsTheFocusedEdit)
{
    // Two panes that are not neighbours are invalid. Finding both messages, in pane order, shows
    // that validation does not stop at the first refusal.
    panes[0]->editor->valid = false;
    panes[0]->editor->setMessage(QStringLiteral("first"));
    panes[2]->editor->valid = false;
    panes[2]->editor->setMessage(QStringLiteral("third"));
    // Typed without Return, so 4 is still only text in the edit when validation begins and has to
    // be committed by it.
    TypeInto(*panes[1]->edit, QStringLiteral("4"));
    EXPECT_FALSE(view->ValidateAll());
    EXPECT_EQ(panes[1]->editor->values[0], 4.0) << "the focused edit was committed first";
    ASSERT_EQ(app.boxes.size(), 2u);
    EXPECT_EQ(app.boxes[0].text, QStringLiteral("first"));
    EXPECT_EQ(app.boxes[1].text, QStringLiteral("third"));
}

TEST_F(ApplyPanes, MarkAndAccessStates)
{
    view->MarkModified(true);
    // Marking twice must leave one asterisk, so setting the mark cannot simply append to the
    // title.
    view->MarkModified(true);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Panes*"));
    // Clearing takes off both asterisks at the end of the title, not just one.
    frame.setWindowTitle(QStringLiteral("Panes**"));
    view->MarkModified(false);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Panes"));
    EXPECT_FALSE(view->CanApplyChanges());

    // State 2 is not among the states in which this view allows editing until it is added below.
    // The session is asked again each time, so changing the field is enough.
    session.accessState = 2;
    EXPECT_FALSE(view->IsEditAllowed());
    // Passes the view's decision on to the controls; the check below looks at an edit inside a
    // pane, not at one of the view's own.
    view->UpdateControlsEnabled();
    EXPECT_FALSE(panes[0]->edit->isEnabled());
    view->AddAllowedState(2);
    EXPECT_TRUE(view->IsEditAllowed());
    // With the state allowed, the mark is what was still lacking for applying to become possible.
    view->MarkModified(true);
    EXPECT_TRUE(view->CanApplyChanges());
}

// An edit view whose own controls are bound to its editor.
class ChoiceView : public mvc::CJOVEditView {
public:
    static constexpr int kCombo = 2001;
    explicit ChoiceView(mvc::IFormSession* session) : CJOVEditView(9998, 0, session)
    {
        auto owned = std::make_unique<MapEditor>();
        // The pointer is taken before the editor is moved into the view, because owned is empty
        // after the move. The view owns the editor; this pointer is for the tests.
        editor = owned.get();
        editor->session = session;
        // The value 2 belongs to the entry "Two", which is why that text is shown first. The
        // parameter has no range, so both choices are accepted.
        editor->values[0] = 2;
        editor->choices[0] = {{1, QStringLiteral("One"), false}, {2, QStringLiteral("Two"), false}};
        // Makes the view the listener of its editor; the test then sees a changed choice as the
        // asterisk in the window title.
        editor->setListener(this);
        SetEditor(std::move(owned));
        auto* layout = new QVBoxLayout(this);
        combo = new QComboBox(this);
        layout->addWidget(combo);
        AddControl(kCombo, combo);
        RegisterControls({kCombo});
        // Unlike clicked on a button, this signal is also sent when code changes the index.
        // Filling and selecting in InitView must therefore not count as a choice, and the check
        // for zero commits in the test covers that too.
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { OnEnumSelChange(0, kCombo); });
    }
    void InitView() override
    {
        FillEnumCombo(0, kCombo, 1);
        SelectEnumValue(0, kCombo);
    }

    MapEditor* editor;
    QComboBox* combo;
};

TEST(EditView, AppliedChangesLeaveTheMarkWhenThePostedEventArrives)
{
    EnsureApplication();
    RecordingApp app;
    FakeSession session;
    QWidget frame;
    frame.setWindowTitle(QStringLiteral("Choice"));
    auto* view = new ChoiceView(&session);
    (new QVBoxLayout(&frame))->addWidget(view);
    view->OnInitialUpdate();
    ShowActive(frame);
    EXPECT_EQ(view->combo->currentText(), QStringLiteral("Two"));

    // findData looks an entry up by its value, not its position: value 2 is at index 1. That entry
    // is already current, so the index does not change and Qt sends no signal.
    view->combo->setCurrentIndex(view->combo->findData(2));
    EXPECT_EQ(view->editor->commits, 0) << "choosing the present value does nothing";
    view->combo->setCurrentIndex(view->combo->findData(1));
    EXPECT_EQ(view->editor->values[0], 1.0);
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Choice*"));

    view->OnApplyChanges();
    EXPECT_EQ(view->editor->applied, 1);
    // The group comes from the editor's collectGroups and is reported to the session once for the
    // apply.
    EXPECT_EQ(session.changedGroups, (std::vector<int>{2}));
    // For an edit view the mark is cleared by a posted event, so the title is compared only after
    // the queue has been processed.
    QApplication::processEvents();
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("Choice"));

    // Going back to value 2 is again a change and sets the mark anew, so the failing apply below
    // has something to keep.
    view->combo->setCurrentIndex(view->combo->findData(2));
    view->editor->applyResult = false;
    view->OnApplyChanges();
    ASSERT_FALSE(app.boxes.empty());
    // Only the beginning and the end are compared: the general sentence comes first and the
    // editor's own reason last.
    EXPECT_TRUE(app.boxes.back().text.startsWith(QStringLiteral("Applying data failed.")));
    EXPECT_TRUE(app.boxes.back().text.endsWith(QStringLiteral("The drive refused the group.")));
    EXPECT_TRUE(view->IsMarkedModified());
}

TEST(EditView, WithoutAnEditorItNeverValidates)
{
    EnsureApplication();
    FakeSession session;
    // Never calls SetEditor, so validation has no editor to ask and has to answer false instead of
    // taking the absence for consent.
    struct Bare : mvc::CJOVEditView {
        Bare(mvc::IFormSession* s) : CJOVEditView(1, 0, s) {}
        void InitView() override {}
    } view(&session);
    EXPECT_FALSE(view.ValidateAll());
}

// The document's close protocol over a form view in a frame.
class CloseForm : public ::testing::Test {
protected:
    // Built from the inside out: the pane goes into the view, the view into the frame, and the
    // document is given both. The frame learns of its document last, as the document needs the
    // frame to be constructed.
    void SetUp() override
    {
        EnsureApplication();
        view = new PanesView(&session);
        pane = view->AddRealPane();
        view->OnInitialUpdate();
        frame = new mvc::CJOVChildFrame(view);
        document = new mvc::CJOVDoc(docTemplate, view, *frame);
        frame->SetDocument(document);
        frame->setWindowTitle(QStringLiteral("Panes"));
    }
    // The frame has no parent, so the fixture deletes it. TearDown runs before the members are
    // destroyed, so the view in the frame still has its session and application while it goes.
    void TearDown() override { delete frame; }

    QApplication& qtApp = EnsureApplication();
    RecordingApp app;
    FakeSession session;
    // The factory returns null because SetUp creates the view itself and hands it to the document
    // directly.
    mvc::CJOVDocTemplate docTemplate{9999, QStringLiteral("Panes"), [] { return nullptr; }};
    PanesView* view = nullptr;
    RealPane* pane = nullptr;
    mvc::CJOVChildFrame* frame = nullptr;
    mvc::CJOVDoc* document = nullptr;
};

TEST_F(CloseForm, AutoApplyAppliesWithoutAQuestionAndAFailureKeepsTheFormOpen)
{
    // Without a mark the document agrees to close at once; this comes before automatic applying is
    // switched on, so it holds without it.
    EXPECT_TRUE(document->SaveModified()) << "an unmodified form closes";
    app.SetAutoApply(true);
    int questions = 0;
    // Counts the questions instead of answering in earnest; the count has to stay 0, as automatic
    // applying replaces the question.
    app.SetSaveQuestionHook([&](const mvc::SaveQuestion&) {
        ++questions;
        return mvc::SaveAnswer{};
    });
    view->MarkModified(true);
    EXPECT_TRUE(document->IsModified());
    // SaveModified passes the failed apply on as false, and the form stays open with its changes.
    // Once the editor agrees, the same call applies them and clears the mark.
    pane->editor->applyResult = false;
    EXPECT_FALSE(document->SaveModified());
    EXPECT_EQ(questions, 0);
    pane->editor->applyResult = true;
    EXPECT_TRUE(document->SaveModified());
    EXPECT_FALSE(view->IsMarkedModified());
}

TEST_F(CloseForm, NoDiscardsAndCancelKeepsTheFormOpen)
{
    mvc::SaveAnswer answer;
    // The answer is captured by reference, so each assignment below changes what the next question
    // returns.
    app.SetSaveQuestionHook([&](const mvc::SaveQuestion&) { return answer; });
    view->MarkModified(true);
    answer.result = 2;
    EXPECT_FALSE(document->SaveModified());
    // Closing is allowed although nothing was applied. The form stays marked, which is why the
    // next call asks again without a new MarkModified.
    answer.result = 7;
    EXPECT_TRUE(document->SaveModified());
    EXPECT_EQ(pane->editor->applied, 0);
    answer = {1, true, true, false};
    EXPECT_TRUE(document->SaveModified());
    EXPECT_EQ(pane->editor->applied, 1);
    // The apply comes with a single request to the application, in which save is false and store
    // is true. No separate store or reset is recorded.
    EXPECT_EQ(app.operations, (std::vector<std::string>{"save-and-store 01"}));
}

// A form in its frame in a tab group: with room it fills the frame as before; where the group is
// narrower or lower than the form's minimum, the form keeps that minimum and the frame scrolls.
TEST(ChildFrame, AFormLargerThanItsFrameScrollsAndKeepsItsMinimumSize)
{
    EnsureApplication();
    mvc::TabGroupArea tabs;
    auto* view = new QWidget;
    auto* content = new QWidget;
    content->setMinimumSize(640, 480);
    (new QVBoxLayout(view))->addWidget(content);
    auto* frame = new mvc::CJOVChildFrame(view);
    EXPECT_EQ(frame->View(), view);
    tabs.AddFrame(frame, 0);
    tabs.show();
    auto* scroll = frame->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    ASSERT_EQ(scroll->widget(), view);
    // Taken from the view and not from its content, because the layout adds its margins to the 640
    // by 480.
    const QSize minimum = view->minimumSizeHint();

    // The size given to the tab group, then whether the horizontal and the vertical scroll bar
    // should show.
    struct Case {
        QSize area;
        bool across;
        bool down;
    };
    // Covers the four combinations: 400 is less than the 640 needed across and 300 less than the
    // 480 needed down, while 1200 and 900 leave room to spare. A bar may appear only in the
    // direction that is short.
    for (const auto& [area, across, down] : {Case{{400, 300}, true, true}, Case{{1200, 300}, false, true},
                                             Case{{400, 900}, true, false}, Case{{1200, 900}, false, false}}) {
        tabs.resize(area);
        QApplication::processEvents();
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), across) << area.width() << "x" << area.height();
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), down) << area.width() << "x" << area.height();
        // expandedTo takes the larger value for width and height separately. At 1200 by 300 the
        // view is as wide as the viewport but keeps its minimum height.
        EXPECT_EQ(view->size(), minimum.expandedTo(scroll->viewport()->size())) << area.width() << "x" << area.height();
    }
}

}  // namespace
}  // namespace qortest
