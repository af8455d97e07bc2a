// "Sequencing" with real widgets on Qt's offscreen platform against the simulated drive: the
// functions dropped into the step list, the editors beside it, deleting and moving steps, the
// sequence's name, breakpoints, and Apply, which stores the programs that a new connection reads
// back. Also the walkers of the sequence page the view uses.
#include "MotionDriveFixture.h"
#include "gui/motion/MotionTestSupport.h"
#include "gui/motion/SequenceFunctions.h"
#include "gui/motion/SequencingTick.h"

#include "framework/RequestedItem.h"
#include "gui/motion/MoveConfigViews.h"
#include "gui/motion/MovePanes.h"
#include "gui/motion/SeqConfigView.h"
#include "gui/motion/StepPanes.h"
#include "programs/Actions.h"
#include "programs/Moves.h"
#include "programs/ProgramPacker.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace jov::setup::qor::guitest {
namespace {

namespace programs = motion::drive::programs;
namespace action = motion::drive::programs::action;
namespace index = motion::drive::programs::index;
using indexing::CSeqConfigView;
using mfcext::mvc::FindControl;

using namespace functions;

// Makes an absolute index with all three dynamics filled in and hands ownership to the caller.
// Tests that need a ready index start from this one, since a row whose index has no dynamics yet
// is marked invalid.
std::unique_ptr<index::Index> MovingIndex(int number)
{
    auto made = index::MakeIndex(1, index::Index::kAbsolute, number);
    made->SetVelocity(100.0);
    made->SetAcceleration(1000.0);
    made->SetDeceleration(1000.0);
    return made;
}

// ValidateSequence walks the sequences of page 1 and lets the validator see their items; the
// validator remembers the sequences that hold something invalid, as pointers to the cache's own
// steps.
TEST(SequenceWorkers, InvalidSequencesAreListedOnceInWalkOrderAndAnEmptyPageIsValid)
{
    programs::MotionCache cache;
    programs::MotionCache::StepValidator empty;
    // With no sequence on the page the walk visits nothing, yet it still has to return true and
    // leave the validator reporting everything valid.
    EXPECT_TRUE(cache.ValidateSequence(1, empty));
    EXPECT_TRUE(empty.AllValid());
    EXPECT_TRUE(empty.InvalidSteps().empty());

    auto* nine = cache.GetStep(1, 9);  // made first: walked first
    auto* two = cache.GetStep(1, 2);
    nine->Append(std::make_unique<programs::InvalidStep>());
    two->Append(std::make_unique<programs::InvalidStep>());
    // This is the second bad item in sequence 2. A validator that recorded one entry per bad item
    // would list that sequence twice, and the comparison below would fail.
    two->Append(programs::MakeStepItem(1, 9, 0, 0));  // a label without its text
    programs::MotionCache::StepValidator validator;
    cache.ValidateSequence(1, validator);
    EXPECT_FALSE(validator.AllValid());
    // The expected order is 9 before 2, the order in which the sequences were made and not that of
    // their numbers.
    EXPECT_EQ(validator.InvalidSteps(), (std::vector<programs::SequenceStep*>{nine, two}));
}

TEST(SequenceWorkers, MoveRefSubReplacesOnlyReferencesToTheOldIndex)
{
    programs::MotionCache cache;
    auto oldIndex = MovingIndex(1);
    // Both the old and the new index carry number 1, so the checks below compare pointers; the
    // number could not show whether a reference was replaced.
    auto newIndex = MovingIndex(1);
    auto other = MovingIndex(2);
    auto* sequence = cache.GetStep(1, 0);
    // The old index is referred to twice, with another one between, so a replacer that stopped at
    // its first match would fail. ReferIndex gets a bare pointer, and the unique_ptrs above remain
    // the owners.
    for (index::Index* target : {oldIndex.get(), other.get(), oldIndex.get()}) {
        auto step = std::make_unique<programs::MoveStep>();
        step->ReferIndex(target);
        sequence->Append(std::move(step));
    }
    // A step that is no move stands among the moves, so the replacer also has to pass over an item
    // that has no index.
    sequence->Append(programs::MakeStepItem(0, 1, 0, 0));
    CSeqConfigView::MoveRefSub replacer(oldIndex.get(), newIndex.get());
    EXPECT_TRUE(cache.ValidateSequence(1, replacer));
    auto indexOf = [&](int i) {
        // The cast is unchecked, so this may be asked only for items 0 to 2. Item 3 is an action,
        // which is why it is tested with dynamic_cast instead.
        return static_cast<programs::MoveStep*>(sequence->Items()[static_cast<std::size_t>(i)].get())->GetIndex();
    };
    EXPECT_EQ(indexOf(0), newIndex.get());
    EXPECT_EQ(indexOf(1), other.get());
    EXPECT_EQ(indexOf(2), newIndex.get());
    EXPECT_NE(dynamic_cast<programs::ActionStep*>(sequence->Items()[3].get()), nullptr);
}

// Fixture for the tests of the view. OpenView must run before the helpers that read the step list,
// because they go through the view pointer; Sequence and TableIndex read the cache, so a test can
// compare what is shown with what is stored.
class SequenceView : public MotionDriveFixture {
protected:
    void SetUp() override
    {
        // The pin counts are set before the base SetUp runs. They give the 8 + 4 = 12 pins that
        // the I/O assignment test expects in the tree.
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
        MotionDriveFixture::SetUp();
    }
    CSeqConfigView* OpenView(int sequence = 0)
    {
        // The wanted sequence is announced before the view is opened, because the view takes it up
        // while opening: after OpenView(4) the sequence box already reads "Sequence 4".
        mfcext::mvc::SetRequestedSequence(sequence);
        view = Open<CSeqConfigView>();
        TickAndLand(*view);  // the engine's state, which allows editing while it is idle
        return view;
    }
    QTreeWidget* List() { return view->StepListWidget(); }
    // Reads the step column from the widget itself, top to bottom, so an expectation on it checks
    // the rows on screen and not the steps in the cache.
    QStringList RowTexts()
    {
        QStringList texts;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            texts << List()->topLevelItem(i)->text(CSeqConfigView::kStepColumn);
        return texts;
    }
    // Page 1 of the cache holds the sequences, page 0 the index table. GetStep makes the entry if
    // there is none, so an unused sequence comes back empty.
    programs::SequenceStep* Sequence(int n) { return Cache().GetStep(1, static_cast<unsigned>(n)); }
    index::Index* TableIndex()
    {
        auto* entry = Cache().GetStep(0, 0);
        // Entry 0 exists once it has been asked for, so "no index yet" shows as an empty item list
        // and not as a null entry. The cast relies on the first item of a table entry being a
        // MoveStep.
        return entry->Items().empty() ? nullptr
                                      : static_cast<programs::MoveStep*>(entry->Items().front().get())->GetIndex();
    }

    // Null until OpenView has run.
    CSeqConfigView* view = nullptr;
};

TEST_F(SequenceView, DroppingIndexMakesTheFirstIndexOfTheTableOnceAndRefersToIt)
{
    OpenView();
    ASSERT_EQ(TableIndex(), nullptr);
    // Position -1 puts the new step at the end of the list.
    ASSERT_TRUE(view->InsertFunction(kIndex, -1));
    index::Index* made = TableIndex();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Number(), 0);
    EXPECT_EQ(made->GetKind(), index::Index::kAbsolute);
    ASSERT_TRUE(view->InsertFunction(kIndex, -1));
    // The second drop finds index 0 in the table and refers to it: the pointer is the same one as
    // before, so no second index replaced it.
    EXPECT_EQ(TableIndex(), made);
    for (int i = 0; i < 2; ++i) {
        auto* move = static_cast<programs::MoveStep*>(Sequence(0)->Items()[std::size_t(i)].get());
        EXPECT_EQ(move->GetIndex(), made);
        // Neither step owns the index; the table entry does. Deleting one of the steps must
        // therefore leave the index in place for the other.
        EXPECT_FALSE(move->OwnsIndex());
    }
    EXPECT_EQ(RowTexts(), (QStringList{QStringLiteral("Absolute (Index 0)"), QStringLiteral("Absolute (Index 0)")}));
    EXPECT_NE(view->IndexDialog(), nullptr) << "the new row is selected and its index edited";
    EXPECT_TRUE(view->IsMarkedModified());
}

// The index dialog edits a copy of the index: leaving the step puts what was typed into the index
// table, where every step that runs the index finds it. Naming the sequence meanwhile (which tells
// every move listener that no move is current) keeps what was typed.
TEST_F(SequenceView, AnIndexTypedBesideTheListIsKeptWhenAnotherStepIsSelected)
{
    OpenView();
    ASSERT_TRUE(view->InsertFunction(kIndex, -1));
    ASSERT_TRUE(view->InsertFunction(kHome, -1));
    // Selects row 0 first, because the Home step dropped last is the selected one and the index
    // dialog belongs to the index step. The same number goes into velocity, acceleration and
    // deceleration.
    const auto typeIndex = [&](const QString& name, const QString& dynamics) {
        view->SelectRow(0);
        ASSERT_NE(view->IndexDialog(), nullptr);
        Type(FindControl<QLineEdit>(view->IndexDialog(), indexing::CIndexEditDlg::IdName), name);
        for (int id : {indexing::CDynMoveEditPane::IdVelocity, indexing::CDynMoveEditPane::IdAcceleration,
                       indexing::CDynMoveEditPane::IdDeceleration})
            Type(FindControl<QLineEdit>(view->IndexDialog()->DynamicsPane(), id), dynamics);
    };
    typeIndex(QStringLiteral("Advance"), QStringLiteral("100"));
    EXPECT_EQ(TableIndex()->Velocity(), 0.0) << "nothing reaches the table while the index is edited";

    // Leaving row 0 is what carries the edited copy into the index table.
    view->SelectRow(1);
    ASSERT_NE(TableIndex(), nullptr);
    EXPECT_EQ(TableIndex()->Name(), "Advance");
    // The stored velocity is kept for a comparison by ratio, not checked against the typed 100, so
    // the test does not depend on the unit the index stores: typing 200 later must give twice this
    // value.
    const double advanceVelocity = TableIndex()->Velocity();
    EXPECT_GT(advanceVelocity, 0.0);
    EXPECT_EQ(RowTexts().first(), QStringLiteral("Advance (Index 0)"));
    // A row's mark is kept as user data on its number column, apart from the text of the row.
    EXPECT_EQ(List()->topLevelItem(0)->data(CSeqConfigView::kNumberColumn, Qt::UserRole).toInt(),
              CSeqConfigView::kValidImage);

    typeIndex(QStringLiteral("Return"), QStringLiteral("200"));
    Type(FindControl<QLineEdit>(view, CSeqConfigView::IdName), QStringLiteral("Shuttle"));
    EXPECT_EQ(FindControl<QLineEdit>(view->IndexDialog(), indexing::CIndexEditDlg::IdName)->text(),
              QStringLiteral("Return"))
        << "the dialog still holds what was typed";
    view->SelectRow(1);
    EXPECT_EQ(TableIndex()->Name(), "Return");
    EXPECT_NEAR(TableIndex()->Velocity(), 2 * advanceVelocity, 1e-6 * advanceVelocity);
    EXPECT_EQ(Sequence(0)->Comment(), "Shuttle");
}

TEST_F(SequenceView, ADropGoesBeforeTheRowUnderItBelowTheLastRowAtTheEndAndOutsideNowhere)
{
    OpenView();
    ASSERT_TRUE(view->InsertFunction(kHome, -1));
    ASSERT_TRUE(view->InsertFunction(kOutput, -1));
    // visualItemRect gives viewport coordinates, and the points handed to DropFunction below are
    // in the same coordinates.
    const QRect first = List()->visualItemRect(List()->topLevelItem(0));
    // The centre of row 0 lies on Home, so the label is inserted at 0 and pushes Home to row 1 and
    // Setup Output to row 2.
    ASSERT_TRUE(view->DropFunction(kLabel, first.center()));
    EXPECT_EQ(RowTexts(),
              (QStringList{QStringLiteral("Label"), QStringLiteral("Home"), QStringLiteral("Setup Output")}));
    EXPECT_EQ(view->SelectedRow(), 0);
    // Two pixels above the viewport's lower edge is still inside the list but below its three
    // rows, so the jump is appended as row 3.
    ASSERT_TRUE(view->DropFunction(kJump, QPoint(first.center().x(), List()->viewport()->height() - 2)));
    EXPECT_EQ(RowTexts().last(), QStringLiteral("Jump To"));
    EXPECT_EQ(view->SelectedRow(), 3);
    // The two points lie left of the viewport and below it. Both drops must return false and add
    // nothing, which leaves the four steps Home, Setup Output, Label and Jump.
    EXPECT_FALSE(view->DropFunction(kHome, QPoint(-5, first.center().y())));
    EXPECT_FALSE(view->DropFunction(kHome, QPoint(first.center().x(), List()->viewport()->height() + 40)));
    EXPECT_EQ(Sequence(0)->Items().size(), 4u);
}

TEST_F(SequenceView, TheSelectedStepsEditorStandsBesideTheListAndRewritesItsRow)
{
    OpenView();
    ASSERT_TRUE(view->InsertFunction(kOutput, -1));
    ASSERT_NE(view->StepPane(), nullptr);
    // The template id tells which editor stands beside the list: 148 for an output step, 153 for a
    // label.
    EXPECT_EQ(view->StepPane()->GetTemplateId(), 148);
    auto* outputs = FindControl<QComboBox>(view->StepPane(), 1402);
    ASSERT_NE(outputs, nullptr);
    // The choice turns the row from "Setup Output" into "Set Output 3" at once, without the step
    // being left.
    Choose(outputs, QStringLiteral("Output 3"));
    EXPECT_EQ(RowTexts(), QStringList{QStringLiteral("Set Output 3")});
    EXPECT_EQ(List()->topLevelItem(0)->data(CSeqConfigView::kNumberColumn, Qt::UserRole).toInt(),
              CSeqConfigView::kValidImage);
    Type(FindControl<QLineEdit>(view->StepPane(), 1146), QStringLiteral("coolant"));
    EXPECT_EQ(List()->topLevelItem(0)->text(CSeqConfigView::kCommentColumn), QStringLiteral("coolant"));

    ASSERT_TRUE(view->InsertFunction(kLabel, -1));
    EXPECT_EQ(view->StepPane()->GetTemplateId(), 153);
    // A label just dropped has no text yet, and that makes it invalid.
    EXPECT_EQ(List()->topLevelItem(1)->data(CSeqConfigView::kNumberColumn, Qt::UserRole).toInt(),
              CSeqConfigView::kInvalidImage);
    view->SelectRow(0);
    EXPECT_EQ(view->StepPane()->GetTemplateId(), 148);
}

// The step editors' lists take a value picked with the mouse, as the keyboard's: the input a wait
// waits for, and the index an index step runs.
TEST_F(SequenceView, AValuePickedWithTheMouseInAStepEditorsListIsTaken)
{
    OpenView();
    ASSERT_TRUE(view->InsertFunction(kWaitInput, -1));
    auto* input = FindControl<QComboBox>(view->StepPane(), 1390);
    ASSERT_NE(input, nullptr);
    ChooseWithMouse(input, QStringLiteral("Input 3"));
    EXPECT_EQ(input->currentText().toStdString(), "Input 3");
    EXPECT_EQ(List()->topLevelItem(0)->data(CSeqConfigView::kNumberColumn, Qt::UserRole).toInt(),
              CSeqConfigView::kValidImage)
        << RowTexts().join('|').toStdString();

    // Two indexes in the table; the new step runs the first.
    for (const int number : {10, 15}) {
        auto owner = std::make_unique<programs::MoveStep>();
        // AdoptIndex gives the index to the step, unlike ReferIndex. A table entry is such an
        // owning step, and the steps of the sequences only refer to its index.
        owner->AdoptIndex(MovingIndex(number));
        Cache().GetStep(0, static_cast<unsigned>(number))->Append(std::move(owner));
    }
    ASSERT_TRUE(view->InsertFunction(kIndex, -1));
    ASSERT_NE(view->IndexDialog(), nullptr);
    auto* motion = FindControl<QComboBox>(view->IndexDialog(), indexing::CIndexEditDlg::IdMotion);
    ASSERT_NE(motion, nullptr);
    const QString first = motion->currentText();
    ChooseWithMouse(motion, QStringLiteral("Index15"));
    EXPECT_EQ(motion->currentText().toStdString(), "Index15") << first.toStdString();
    // Going to another row and back makes the picked index survive leaving the step, so the row
    // text is not merely what the open dialog last showed.
    view->SelectRow(0);
    view->SelectRow(1);
    EXPECT_EQ(RowTexts().last().toStdString(), "Absolute (Index 15)");
}

// An index step is pointed with the mouse at a place of the index table that holds no index yet,
// its type and dynamics given there: the step runs that index, as the engineer wrote it, also once
// another step was looked at in between. Its row is marked valid as soon as the index is complete,
// and the apply judges it so.
TEST_F(SequenceView, AnIndexStepPointedAtAnEmptyPlaceOfTheTableRunsTheIndexWrittenThere)
{
    OpenView();
    ASSERT_TRUE(view->InsertFunction(kWaitInput, -1));
    ChooseWithMouse(FindControl<QComboBox>(view->StepPane(), 1390), QStringLiteral("Input 1"));
    ASSERT_TRUE(view->InsertFunction(kIndex, -1));
    ASSERT_NE(view->IndexDialog(), nullptr);
    auto* motion = FindControl<QComboBox>(view->IndexDialog(), indexing::CIndexEditDlg::IdMotion);
    ChooseWithMouse(motion, QStringLiteral("Index10"));
    EXPECT_EQ(RowTexts().last().toStdString(), "Absolute (Index 10)");
    ChooseWithMouse(FindControl<QComboBox>(view->IndexDialog(), indexing::CIndexEditDlg::IdType),
                    QStringLiteral("Relative"));
    EXPECT_EQ(RowTexts().last().toStdString(), "Relative (Index 10)");
    const struct {
        int id;
        const char* text;
    } fields[] = {{indexing::CDynMoveEditPane::IdDistance, "2"},
                  {indexing::CDynMoveEditPane::IdVelocity, "100"},
                  {indexing::CDynMoveEditPane::IdAcceleration, "1000"},
                  {indexing::CDynMoveEditPane::IdDeceleration, "1000"}};
    // Fetches the row's item anew on each call, so no item pointer is kept that a rebuilt list
    // would leave dangling.
    auto rowImage = [&] { return List()->topLevelItem(1)->data(CSeqConfigView::kNumberColumn, Qt::UserRole).toInt(); };
    EXPECT_EQ(rowImage(), CSeqConfigView::kInvalidImage) << "a new index has no dynamics yet";
    for (const auto& field : fields)
        Type(FindControl<QLineEdit>(view->IndexDialog(), field.id), QLatin1String(field.text));
    // The row's mark follows the index as it is edited, before the step is left.
    EXPECT_EQ(rowImage(), CSeqConfigView::kValidImage);
    // Emptied so that the check below sees only the boxes the apply itself raises.
    app.boxes.clear();
    // Row 1 is still selected here, so the apply has to judge the index as it stands in the open
    // dialog; the step is left only afterwards.
    view->OnApplyChanges();
    EXPECT_FALSE(BoxTexts().join('|').contains(QStringLiteral("invalid steps"))) << BoxTexts().join('|').toStdString();
    EXPECT_TRUE(view->LastApplySucceeded());
    view->SelectRow(0);
    view->SelectRow(1);
    EXPECT_EQ(RowTexts().last().toStdString(), "Relative (Index 10)");
    EXPECT_EQ(rowImage(), CSeqConfigView::kValidImage);
    const index::Index* stored = Cache().TableIndex(10);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->GetKind(), index::Index::kRelative);
    EXPECT_GT(stored->Velocity(), 0.0);
    auto* step = dynamic_cast<programs::MoveStep*>(Sequence(0)->Items()[1].get());
    ASSERT_NE(step, nullptr);
    // Equal pointers show that the step runs the table's own index and not a private copy with the
    // same values.
    EXPECT_EQ(step->GetIndex(), stored);
}

// The I/O assignments call a pin in use once a step of any sequence reads or sets it, as the
// steps are written, and available again when no step uses it any more.
TEST_F(SequenceView, ThePinsTheStepsUseAreInUse)
{
    OpenView();
    // Walks the tree anew at each call, inputs before outputs, which is why the expected lists
    // name DI pins before DO pins.
    auto pins = [&] {
        QStringList texts;
        for (int side = 0; side < view->IoTree()->topLevelItemCount(); ++side)
            for (int i = 0; i < view->IoTree()->topLevelItem(side)->childCount(); ++i)
                texts << view->IoTree()->topLevelItem(side)->child(i)->text(0);
        return texts;
    };
    auto inUse = [&] { return pins().filter(QStringLiteral("In Use")); };
    ASSERT_EQ(pins().size(), 12) << pins().join('|').toStdString();
    EXPECT_TRUE(inUse().isEmpty()) << inUse().join('|').toStdString();

    ASSERT_TRUE(view->InsertFunction(kWaitInput, -1));
    ChooseWithMouse(FindControl<QComboBox>(view->StepPane(), 1390), QStringLiteral("Input 2"));
    ASSERT_TRUE(view->InsertFunction(kOutput, -1));
    Choose(FindControl<QComboBox>(view->StepPane(), 1402), QStringLiteral("Output 3"));
    // Sequence 0 is no longer shown from here on, yet its pins DI2 and DO3 must still count as in
    // use.
    view->SelectSequence(1);
    ASSERT_TRUE(view->InsertFunction(kWaitInput, -1));
    ChooseWithMouse(FindControl<QComboBox>(view->StepPane(), 1390), QStringLiteral("Input 3"));
    EXPECT_EQ(inUse(), (QStringList{QStringLiteral("DI2 - In Use"), QStringLiteral("DI3 - In Use"),
                                    QStringLiteral("DO3 - In Use")}));

    view->SelectRow(0);
    // Removes the only step that reads input 3. DI2 and DO3 stay in use through sequence 0.
    view->DeleteStep();
    EXPECT_EQ(inUse(), (QStringList{QStringLiteral("DI2 - In Use"), QStringLiteral("DO3 - In Use")}));
    EXPECT_TRUE(pins().contains(QStringLiteral("DI3 - Available")));
}

TEST_F(SequenceView, StepsThatOthersNameCannotBeDeleted)
{
    OpenView(1);
    // Sequence 1 gets its step before the Start is dropped, so that the Start finds it as its
    // target.
    ASSERT_TRUE(view->InsertFunction(kHome, -1));
    view->SelectSequence(0);
    ASSERT_TRUE(view->InsertFunction(kStart, -1));  // starts sequence 1, the only candidate
    ASSERT_EQ(
        static_cast<action::SeqStart*>(static_cast<programs::ActionStep*>(Sequence(0)->Items()[0].get())->GetAction())
            ->TargetStep(),
        Sequence(1));
    ASSERT_TRUE(view->InsertFunction(kLabel, -1));
    // The label needs its text before the jump is dropped, so that the jump can name it. In the
    // drop test above the label has no text, and the row reads only "Jump To".
    Type(FindControl<QLineEdit>(view->StepPane(), 1410), QStringLiteral("Again"));
    ASSERT_TRUE(view->InsertFunction(kJump, -1));  // jumps to "Again"
    ASSERT_EQ(RowTexts(), (QStringList{QStringLiteral("Start Sequence 1"), QStringLiteral("Again Label"),
                                       QStringLiteral("Jump To Again")}));

    view->SelectRow(1);
    app.boxes.clear();
    view->DeleteStep();
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral(
                              "Cannot delete this step, which is referenced by a Jump, Start, Wait or Test.")});
    EXPECT_EQ(Sequence(0)->Items().size(), 3u);

    view->SelectSequence(1);
    view->SelectRow(0);
    app.boxes.clear();
    // This is the only step of sequence 1, so deleting it would empty a sequence that the Start
    // names. That is refused with a message of its own.
    view->DeleteStep();
    EXPECT_EQ(BoxTexts(),
              QStringList{QStringLiteral("Cannot clear this sequence, which is referenced by a Start, Wait or Test.")});
    EXPECT_EQ(Sequence(1)->Items().size(), 1u);

    view->SelectSequence(0);
    // No step names the jump itself, so it can go: three steps become two and the selection falls
    // back from row 2 to row 1.
    view->SelectRow(2);
    view->DeleteStep();
    EXPECT_EQ(Sequence(0)->Items().size(), 2u);
    EXPECT_EQ(view->SelectedRow(), 1) << "deleting the last row selects the new last row";
}

TEST_F(SequenceView, StepsMoveUpAndDownWithinTheList)
{
    OpenView();
    for (std::uint32_t word : {kHome, kLabel, kOutput})
        ASSERT_TRUE(view->InsertFunction(word, -1));
    view->SelectRow(0);
    view->MoveUp();
    EXPECT_EQ(RowTexts().first(), QStringLiteral("Home")) << "the first row stays";
    // Home changes places with Label, and the selection goes with the moved step to row 1.
    view->MoveDown();
    EXPECT_EQ(RowTexts(),
              (QStringList{QStringLiteral("Label"), QStringLiteral("Home"), QStringLiteral("Setup Output")}));
    EXPECT_EQ(view->SelectedRow(), 1);
    view->SelectRow(2);
    // The last row cannot go further down, so this changes nothing; the MoveUp after it then
    // exchanges Setup Output in row 2 with Home in row 1.
    view->MoveDown();
    EXPECT_EQ(RowTexts().last(), QStringLiteral("Setup Output"));
    view->MoveUp();
    EXPECT_EQ(RowTexts(),
              (QStringList{QStringLiteral("Label"), QStringLiteral("Setup Output"), QStringLiteral("Home")}));
}

TEST_F(SequenceView, ANameOfFiftyCharactersIsStoredAndALongerOneRefused)
{
    OpenView(4);
    auto* name = FindControl<QLineEdit>(view, CSeqConfigView::IdName);
    auto* box = FindControl<QComboBox>(view, CSeqConfigView::IdSeqId);
    EXPECT_EQ(box->currentText(), QStringLiteral("Sequence 4"));
    // The character takes two bytes in UTF-8, so a limit that counted bytes would refuse this
    // name.
    const QString fifty = QString(50, QChar(0x00E4));  // 100 bytes, 50 characters
    QApplication::setActiveWindow(name->window());
    name->setFocus();
    QApplication::processEvents();
    // With the two spaces the text is 52 characters long. It is accepted because the spaces are
    // trimmed before the length is judged.
    name->setText(QStringLiteral(" ") + fifty + QStringLiteral(" "));
    // Setting the text from code does not finish an edit in Qt; the Return key does, and the name
    // is stored then.
    QTest::keyClick(name, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Sequence(4)->Comment(), fifty.toStdString());
    EXPECT_EQ(box->currentText(), fifty);
    Type(name, QString(51, QLatin1Char('n')));
    EXPECT_EQ(Sequence(4)->Comment(), fifty.toStdString());
    // A refused name does not stay in the field: the field goes back to the stored one.
    EXPECT_EQ(name->text(), fifty);
}

TEST_F(SequenceView, TwoBreakpointsAtMostAndNoneOnALabel)
{
    OpenView();
    // Gives a valid Home in rows 0 and 2, an output step without its output in row 1, which is
    // invalid, and a label in row 3.
    for (std::uint32_t word : {kHome, kOutput, kHome, kLabel})
        ASSERT_TRUE(view->InsertFunction(word, -1));
    view->ToggleBreakpoint(0);
    view->ToggleBreakpoint(1);
    EXPECT_EQ(view->ImageOf(0), CSeqConfigView::kBreakpointImage);
    EXPECT_EQ(view->ImageOf(1), CSeqConfigView::kInvalidImage) << "an invalid step shows that first";
    app.boxes.clear();
    // Row 1 holds the second breakpoint although its mark does not show it, so this third one is
    // refused.
    view->ToggleBreakpoint(2);
    EXPECT_EQ(BoxTexts(), QStringList{QStringLiteral("Both breakpoints are in use.")});
    EXPECT_EQ(view->ImageOf(2), CSeqConfigView::kValidImage);
    view->ToggleBreakpoint(0);
    EXPECT_EQ(view->ImageOf(0), CSeqConfigView::kValidImage);
    // Row 0 has just given its breakpoint back, so one is free. The label is therefore refused for
    // being a label and not because both are in use.
    view->ToggleBreakpoint(3);
    int sequence = 0;
    programs::Step* held = nullptr;
    const auto* page = Cache().GetSequence(1);
    EXPECT_FALSE(page->GetBreakpoint(0, sequence, held)) << "the label took none";
}

// The user memory follows the drive's user data while the view is open, not only when it opens.
TEST_F(SequenceView, TheUserMemoryFollowsTheUserDataOnEveryTick)
{
    OpenView();
    const int size = Drive()->GetStorageAreaSize(0);
    ASSERT_GT(size, 8);
    auto* shown = FindControl<QLineEdit>(view, CSeqConfigView::IdUserMem);
    const std::uint32_t half = static_cast<std::uint32_t>(size / 2);
    // The length goes into the first four bytes of the area, lowest byte first: a half of 2048,
    // for example, is written as 0, 8, 0, 0.
    const std::uint8_t length[4] = {std::uint8_t(half), std::uint8_t(half >> 8), std::uint8_t(half >> 16),
                                    std::uint8_t(half >> 24)};
    ASSERT_TRUE(Drive()->WriteStorageArea(0, length, sizeof length));  // as another form storing user data
    // Writing to the drive does not touch the view; the field changes with the next tick.
    EXPECT_NE(shown->text(), QStringLiteral("50%"));
    ASSERT_TRUE(TickAndLand(*view));
    EXPECT_EQ(shown->text(), QStringLiteral("50%"));
}

TEST_F(SequenceView, DragsStopWhenTheSequenceMemoryRunsOut)
{
    OpenView();
    EXPECT_TRUE(view->CanDragFunctions());
    int added = 0;
    // The extra five let the loop end even if dragging were never stopped; the check on the count
    // after it would then fail.
    while (view->CanDragFunctions() && added < CSeqConfigView::kMaxSteps + 5) {
        // Goes straight into the cache, past the view's own insertion, so CanDragFunctions has to
        // work from the current state of the sequence.
        Sequence(0)->Append(programs::MakeStepItem(1, 14, 0, 0));
        ++added;
    }
    EXPECT_LE(added, CSeqConfigView::kMaxSteps);
    EXPECT_FALSE(view->InsertFunction(kHome, -1));
    auto* packer = programs::ProgramPacker::ForDrive(Drive());
    ASSERT_NE(packer, nullptr);
    // Either limit may come first, depending on the drive's page size: the list reached kMaxSteps,
    // or at most 16 words were left. On a page of 1000 words, stopping for memory is accepted from
    // 984 used words on.
    EXPECT_TRUE(added == CSeqConfigView::kMaxSteps || packer->PageSize() <= packer->SequenceWords(1) + 16);
}

}  // namespace
}  // namespace jov::setup::qor::guitest
