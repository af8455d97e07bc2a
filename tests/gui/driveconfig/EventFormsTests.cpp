// The event action editor and the "Basic Events" and "Advanced Events" forms with real widgets on
// Qt's offscreen platform, on a simulated drive over UDP: ranges and choices, the grids' cells,
// typed values and their refusals, the latch box, categories, apply and discard.

#include "DriveConfigTestSupport.h"
#include "WaitUntil.h"

#include "app/frame/EventCategories.h"
#include "gui/FormDriveFixture.h"
#include "gui/driveconfig/events/EventActionEditor.h"
#include "gui/driveconfig/events/EventGrid.h"
#include "gui/driveconfig/events/EventViews.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

namespace jov::setup::qor {
namespace {

namespace model = motion::drive::model;
using EAE = EventActionEditor;

// Events of the simulated drive: a user limit has every parameter; the phase-detect error has
// an action and a recovery count only.
constexpr int kUserPositiveLimit = 3;
constexpr int kPhaseDetectError = 53;
// Where the drive keeps the user positive limit's maximum recoveries and delay.
constexpr int kRecoveriesObject = 43;
constexpr int kUserPositiveLimitRecoveries = 11;
// Shares its number with kPhaseDetectError by coincidence: that one indexes the model's event
// actions, this one names an object in the drive's dictionary, which OnDrive takes together with
// the parameter number below.
constexpr int kDelayObject = 53;
constexpr int kUserPositiveLimitDelay = 4;

// Editor gives a test the event editor alone, without widgets, and Open shows a whole form in a
// frame. Both work on the same formSession, so Action can look up what an edit changed in the
// model.
class EventForms : public testing::ServedFormSession {
protected:
    void PrepareDrive() override
    {
        // The user positive limit recovers five times.
        served->Catalogue().Dictionary().WithEditor([](motion::drive::config::CacheEditor& editor) {
            // Five is neither the 0 of "Latch" nor "Unlimited", so the latch box starts clear and
            // the first click on it makes a change that can be seen.
            return editor.setValue<unsigned short>(kRecoveriesObject, kUserPositiveLimitRecoveries, 5);
        });
    }
    void TearDown() override
    {
        // The view was built on formSession, so the widgets go before the base class takes the
        // session down. In tests without a form the frame is null, and deleting it does nothing.
        delete frame;
        // Which categories are open is kept outside the view, as the static IsExpanded shows, so
        // it outlives the deleted form. Left open, "User" would break a later test that expects
        // categories to start closed.
        CEventConfigView::CollapseAll();
        ServedFormSession::TearDown();
    }
    template <class View>
    View* Open()
    {
        frame = new QWidget;
        // The layout makes the frame the parent of the view, so deleting the frame deletes both. A
        // test opens one form at most, because a second call would overwrite the pointer to the
        // first frame.
        auto* view = new View(formSession.get());
        (new QVBoxLayout(frame))->addWidget(view);
        frame->resize(900, 600);
        view->OnInitialUpdate();
        qortest::ShowActive(*frame);
        return view;
    }
    std::unique_ptr<EAE> Editor(int event)
    {
        auto editor = std::make_unique<EAE>(*formSession);
        editor->initialize();
        editor->selectEvent(event);
        return editor;
    }
    model::EventAction& Action(int copy, int event)
    {
        // Copy 0 is the reference, any other number the working copy that the forms edit. The
        // event number is the index, and the result refers into the model, so a test can change
        // the entry through it.
        auto& model = copy == 0 ? Reference() : Working();
        return model.GetStatus().eventActions.GetActions()[static_cast<std::size_t>(event)];
    }
    static QStringList Headers(EventGrid* grid)
    {
        QStringList headers;
        for (int column = 0; column < grid->columnCount(); ++column)
            headers << grid->horizontalHeaderItem(column)->text();
        return headers;
    }
    // Types into a cell's in-place editor as a user does and ends the edit with Return.
    static void TypeInto(EventGrid* grid, int row, int column, const QString& text)
    {
        // The cell is made current and its editor opened, then the events are run so that the
        // editor has the focus when focusWidget is asked. A failed ASSERT ends this helper but not
        // the calling test, so later expectations still run.
        grid->setCurrentCell(row, column);
        grid->editItem(grid->item(row, column));
        QApplication::processEvents();
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        auto* line = qobject_cast<QLineEdit*>(editor);
        if (line == nullptr) {
            // An editable combo box holds the focus for the line edit inside it, so the text goes
            // into its lineEdit. A combo that cannot be typed into has none, which the check after
            // this block reports.
            auto* combo = qobject_cast<QComboBox*>(editor);
            ASSERT_NE(combo, nullptr);
            line = combo->lineEdit();
        }
        ASSERT_NE(line, nullptr);
        // Selecting the old text makes the typed keys replace it: without this, 250 typed into a
        // cell showing 0 could end as 2500.
        line->selectAll();
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();
    }
    static void ClickCell(EventGrid* grid, int row, int column)
    {
        // visualItemRect counts from the viewport's corner, so the click is sent to the viewport
        // and not to the grid, whose headers would shift it. The row has to be in view for the
        // centre to hit it.
        const QRect cell = grid->visualItemRect(grid->item(row, column));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QApplication::processEvents();
    }
    // The row that heads a category of the advanced grid.
    static int CategoryRow(EventGrid* grid, const QString& name)
    {
        // The result is -1 when no row carries the name. A row number holds until a category is
        // opened or closed, since that moves the rows below.
        for (int row = 0; row < grid->rowCount(); ++row)
            if (grid->item(row, CEventConfigView::GroupColumn)->text() == name)
                return row;
        return -1;
    }
    int OnDrive(int object, int parameter)
    {
        // Reads the simulated drive's own dictionary and not the session's model, so it tells what
        // has arrived at the drive. The value starts at 0, which is what a read that sets nothing
        // returns.
        unsigned short value = 0;
        served->Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
            return editor.getValue<unsigned short>(object, parameter, value);
        });
        return value;
    }

    QWidget* frame = nullptr;
};

TEST_F(EventForms, TimesAndRecoveriesAreTakenWithinTheirRanges)
{
    struct Case {
        int event;
        int param;
        int value;
        const char* refusal;  // null: accepted
    };
    // The limits are tried on both sides, such as 32767 and 32768 for a delay. The highest
    // recovery count depends on the event: 65535 for the user limit, 10 for the phase-detect
    // error.
    const Case cases[] = {
        {kUserPositiveLimit, EAE::Delay, 32767, nullptr},
        {kUserPositiveLimit, EAE::Delay, 32768, "Delay must be between 0 and 32767 msec."},
        {kUserPositiveLimit, EAE::Recovery, -1, "Recovery must be between 0 and 32767 msec."},
        {kUserPositiveLimit, EAE::NoRepeat, 0, nullptr},
        {kUserPositiveLimit, EAE::Recoveries, 65535, nullptr},
        {kUserPositiveLimit, EAE::Recoveries, 65536, "Recoveries must be between 0 and 65535."},
        {kPhaseDetectError, EAE::Recoveries, 10, nullptr},
        {kPhaseDetectError, EAE::Recoveries, 11, "Recoveries must be between 0 and 10."},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "event " << test.event << " parameter " << test.param << " value " << test.value);
        auto editor = Editor(test.event);
        ASSERT_TRUE(editor->requiresParameter(test.param));
        int before = 0;
        // Read afresh for each case, because a value accepted in an earlier case can still be in
        // the working model.
        ASSERT_TRUE(editor->getIntParam(test.param, before));
        EXPECT_EQ(editor->setIntParam(test.param, test.value), test.refusal == nullptr);
        int after = 0;
        editor->getIntParam(test.param, after);
        if (test.refusal == nullptr) {
            EXPECT_EQ(after, test.value);
            // Times are kept in seconds.
            if (test.param == EAE::Delay) {
                EXPECT_DOUBLE_EQ(Action(1, test.event).GetResponseTime(), test.value / 1000.0);
            }
        } else {
            EXPECT_EQ(testing::MessageOf(*editor), test.refusal);
            EXPECT_EQ(after, before) << "the model keeps its value";
        }
    }
}

TEST_F(EventForms, AParameterTheEventLacksIsNeitherRequiredNorTaken)
{
    auto editor = Editor(kPhaseDetectError);
    for (int param : {int(EAE::Options), int(EAE::Delay), int(EAE::NoRepeat), int(EAE::Recovery)}) {
        EXPECT_FALSE(editor->requiresParameter(param)) << param;
        // One lies well within the 0 to 32767 of the times, so a time is refused here because the
        // event lacks it and not because of its range.
        EXPECT_FALSE(editor->setIntParam(param, 1)) << param;
    }
    EXPECT_TRUE(editor->requiresParameter(EAE::Recoveries));
}

TEST_F(EventForms, ChoicesFollowTheEventTheBrakeAndTheMask)
{
    const auto texts = [](EAE& editor, int param) {
        EAE::EnumEntries entries;
        editor.getEnumEntries(param, entries);
        QStringList list;
        for (const auto& entry : entries)
            list << entry.text;
        return list;
    };
    auto limit = Editor(kUserPositiveLimit);
    auto phase = Editor(kPhaseDetectError);
    EXPECT_EQ(texts(*limit, EAE::Recoveries), QStringList({"Latch", "1", "2", "5", "10", "Unlimited"}));
    EXPECT_EQ(texts(*phase, EAE::Recoveries), QStringList({"Latch", "1", "2", "5", "10"}));

    auto& entry = Action(1, kUserPositiveLimit);
    // The mask has one bit for each action: (1 << 13) - 1 is 8191, bits 0 to 12, and allows all
    // thirteen.
    entry.SetAllowedActions((1 << 13) - 1);
    // The flag belongs to the whole set of event actions, not to this entry. The editor was made
    // before the change and still has to follow it, listing nine actions instead of thirteen.
    Working().GetStatus().eventActions.SetSwitchFlag(false);
    const QStringList withoutBrake = texts(*limit, EAE::Action);
    EXPECT_FALSE(withoutBrake.contains("Apply Brake then Disable Bridge"));
    EXPECT_EQ(withoutBrake.size(), 9) << withoutBrake.join(", ").toStdString();
    Working().GetStatus().eventActions.SetSwitchFlag(true);
    EXPECT_EQ(texts(*limit, EAE::Action).size(), 13);
    EXPECT_EQ(texts(*limit, EAE::Action).last(), "Deprecated");

    // "Deprecated" is listed where the mask allows it, but never taken.
    const int action = entry.GetAction();
    EXPECT_FALSE(limit->setEnumParam(EAE::Action, EAE::kDeprecatedAction));
    EXPECT_EQ(entry.GetAction(), action);
    // An action the mask forbids is not taken either; an event without actions lists none.
    entry.SetAllowedActions(1 << action);
    // The mask now allows the current action alone, so the test asks for another one: 1 when the
    // current is 0, otherwise 0. With action 4, for example, the mask is 16 and 0 is asked for.
    EXPECT_FALSE(limit->setEnumParam(EAE::Action, action == 0 ? 1 : 0));
    entry.SetAllowedActions(0);
    EXPECT_TRUE(texts(*limit, EAE::Action).isEmpty());
}

TEST_F(EventForms, TheBasicGridTogglesLatchBetweenNoRecoveryAndUnlimited)
{
    auto* view = Open<CBasicEventView>();
    EventGrid* grid = view->Grid();
    EXPECT_EQ(Headers(grid), QStringList({"Event", "Action", "Latch"}));
    const int row = view->RowOf(kUserPositiveLimit);
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid->item(row, CBasicEventView::EventColumn)->text(), "User Positive Limit");
    EXPECT_EQ(grid->Kind(row, CBasicEventView::LatchColumn), EventGrid::CellKind::Check);
    EXPECT_FALSE(grid->IsChecked(row, CBasicEventView::LatchColumn)) << "five recoveries";

    // The first click takes the five recoveries to 0, the second goes to unlimited and not back to
    // five: the box keeps no memory of the count it replaced.
    ClickCell(grid, row, CBasicEventView::LatchColumn);
    EXPECT_EQ(Action(1, kUserPositiveLimit).GetMaximumRecoveries(), 0);
    EXPECT_TRUE(grid->IsChecked(row, CBasicEventView::LatchColumn));
    EXPECT_TRUE(view->IsMarkedModified());
    ClickCell(grid, row, CBasicEventView::LatchColumn);
    EXPECT_EQ(Action(1, kUserPositiveLimit).GetMaximumRecoveries(), EAE::kUnlimited);
    EXPECT_FALSE(grid->IsChecked(row, CBasicEventView::LatchColumn));
    EXPECT_EQ(Action(0, kUserPositiveLimit).GetMaximumRecoveries(), 5) << "the reference waits for the apply";
}

TEST_F(EventForms, TheAdvancedGridTakesTypedValuesAndRefusesWhatIsOutOfRange)
{
    auto* view = Open<CEventConfigView>();
    EventGrid* grid = view->Grid();
    EXPECT_EQ(Headers(grid),
              QStringList({"Group", "Event", "Delay [ms]", "Action", "Recovery [ms]", "No Repeat [ms]", "Recoveries"}));
    EXPECT_EQ(view->RowOf(kUserPositiveLimit), -1) << "categories start closed";
    const int userRow = CategoryRow(grid, "User");
    ASSERT_GE(userRow, 0);
    const int userCategory = view->CategoryOfRow(userRow);
    EXPECT_FALSE(grid->item(userRow, CEventConfigView::GroupColumn)->icon().isNull());
    EXPECT_FALSE(grid->IsEditable(userRow, CEventConfigView::DelayColumn)) << "a closed category";
    const int closedRows = grid->rowCount();
    ClickCell(grid, userRow, CEventConfigView::GroupColumn);
    EXPECT_TRUE(CEventConfigView::IsExpanded(userCategory));
    EXPECT_EQ(grid->rowCount(), closedRows + 4) << "five user events, one on the category row";
    // Asked again after the click, since RowOf gives -1 while the category is closed.
    const int row = view->RowOf(kUserPositiveLimit);
    ASSERT_GE(row, 0);

    TypeInto(grid, row, CEventConfigView::DelayColumn, QStringLiteral("32768"));
    EXPECT_EQ(grid->LastInputError(), "Delay must be between 0 and 32767 msec.");
    EXPECT_NE(grid->item(row, CEventConfigView::DelayColumn)->text(), "32768");
    TypeInto(grid, row, CEventConfigView::DelayColumn, QStringLiteral("abc"));
    EXPECT_EQ(grid->LastInputError(), "Please enter a valid number.");
    // Milliseconds are whole: a decimal comma (or point) is refused as a fraction.
    TypeInto(grid, row, CEventConfigView::DelayColumn, QStringLiteral("1,5"));
    EXPECT_EQ(grid->LastInputError(), "Please enter a whole number.");
    TypeInto(grid, row, CEventConfigView::DelayColumn, QStringLiteral("32767"));
    EXPECT_EQ(grid->item(row, CEventConfigView::DelayColumn)->text(), "32767");
    EXPECT_DOUBLE_EQ(Action(1, kUserPositiveLimit).GetResponseTime(), 32.767);

    TypeInto(grid, row, CEventConfigView::RecoveriesColumn, QStringLiteral("65535"));
    EXPECT_EQ(grid->item(row, CEventConfigView::RecoveriesColumn)->text(), "Unlimited");
    TypeInto(grid, row, CEventConfigView::RecoveriesColumn, QStringLiteral("3"));
    EXPECT_EQ(grid->item(row, CEventConfigView::RecoveriesColumn)->text(), "3");
    // 3 is not one of the fixed choices (Latch, 1, 2, 5, 10, Unlimited), so the cell adds the
    // current value at the end of its list.
    EXPECT_EQ(grid->Options(row, CEventConfigView::RecoveriesColumn).last(), "3");
    TypeInto(grid, row, CEventConfigView::RecoveriesColumn, QStringLiteral("Latch"));
    EXPECT_EQ(Action(1, kUserPositiveLimit).GetMaximumRecoveries(), 0);
    EXPECT_TRUE(view->IsMarkedModified());
}

TEST_F(EventForms, ACategoryOfOneEventShowsItOnItsRowAndStaysOpen)
{
    auto* view = Open<CEventConfigView>();
    EventGrid* grid = view->Grid();
    const int row = CategoryRow(grid, "Shunt Regulator");
    ASSERT_GE(row, 0);
    EXPECT_EQ(grid->item(row, CEventConfigView::EventColumn)->text(), "Shunt Regulator Active");
    EXPECT_TRUE(grid->item(row, CEventConfigView::GroupColumn)->icon().isNull());
    const int rows = grid->rowCount();
    ClickCell(grid, row, CEventConfigView::GroupColumn);
    EXPECT_EQ(grid->rowCount(), rows);
    EXPECT_EQ(grid->item(row, CEventConfigView::EventColumn)->text(), "Shunt Regulator Active");
}

TEST_F(EventForms, ApplyWritesTheDriveAndDiscardDropsTheEdits)
{
    auto* view = Open<CEventConfigView>();
    view->ToggleCategory(view->CategoryOfRow(CategoryRow(view->Grid(), "User")));
    const int row = view->RowOf(kUserPositiveLimit);
    ASSERT_GE(row, 0);
    TypeInto(view->Grid(), row, CEventConfigView::DelayColumn, QStringLiteral("250"));
    view->OnApplyChanges();
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_FALSE(view->IsMarkedModified());
    EXPECT_TRUE(BoxTexts().empty());
    // The write travels over UDP, so the drive may take the value some time after the apply has
    // returned; the test polls until 250 is there.
    EXPECT_TRUE(qortest::WaitUntil([&] { return OnDrive(kDelayObject, kUserPositiveLimitDelay) == 250; }));
    EXPECT_DOUBLE_EQ(Action(0, kUserPositiveLimit).GetResponseTime(), 0.25);

    // The row number from before the apply is used again, so the apply has to leave the category
    // open and the rows in place.
    TypeInto(view->Grid(), row, CEventConfigView::DelayColumn, QStringLiteral("400"));
    EXPECT_DOUBLE_EQ(Action(1, kUserPositiveLimit).GetResponseTime(), 0.4);
    view->DiscardChanges();
    EXPECT_DOUBLE_EQ(Action(1, kUserPositiveLimit).GetResponseTime(), 0.25);
    EXPECT_EQ(OnDrive(kDelayObject, kUserPositiveLimitDelay), 250);
}

TEST_F(EventForms, ARestrictedSessionShowsEveryCellReadOnly)
{
    ASSERT_TRUE(session->SetAccessMode(mfcext::mvc::DriveSession::kReadOnly));
    auto* view = Open<CBasicEventView>();
    const int row = view->RowOf(kUserPositiveLimit);
    ASSERT_GE(row, 0);
    EXPECT_FALSE(view->Grid()->IsEditable(row, CBasicEventView::ActionColumn));
    EXPECT_FALSE(view->Grid()->IsEditable(row, CBasicEventView::LatchColumn));
    ClickCell(view->Grid(), row, CBasicEventView::LatchColumn);
    EXPECT_EQ(Action(1, kUserPositiveLimit).GetMaximumRecoveries(), 5);
}

}  // namespace
}  // namespace jov::setup::qor
