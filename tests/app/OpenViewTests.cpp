/*
 * Opens form views by template id in a running application and checks which documents, tab groups,
 * titles and command states result. The fixture registers stub views, so layout and closing are
 * tested without real form contents. The stubs share one flag of the fixture, which a test clears
 * to make forms refuse to close and sets again before a close that must succeed. Tests look
 * documents up by name after each step, because opening one form can close another. The last test
 * registers a view with a real pane and follows a modification through the Apply command.
 */
#include "AppFixture.h"

#include "framework/CJOVChildFrame.h"
#include "framework/CJOVDoc.h"
#include "framework/ICloseCheck.h"
#include "app/FormTable.h"
#include "framework/TabGroupArea.h"
#include "framework/CommandIds.h"
#include "framework/FormTestSupport.h"
#include "app/CMainFrame.h"
#include "app/frame/CSystemBrowser.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

using jov::mfcext::mvc::CJOVDoc;

// A form view whose close check the test decides, with one field that takes the keyboard.
class TestView : public QLabel, public jov::mfcext::mvc::ICloseCheck {
public:
    // The view owns the line edit as its Qt child; the focus test finds it with findChild, since a
    // plain label takes no keyboard focus.
    explicit TestView(bool* allowClose) : allowClose_(allowClose) { new QLineEdit(this); }
    // Reads the flag at each call, so a test that flips it also changes the answer of views
    // already open.
    bool SaveModified() override { return *allowClose_; }

private:
    bool* allowClose_;
};

class OpenViewTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        // Only these ids get a view here: 160 stays without one for the test of the unavailable
        // form, and 652 is added by the test that opens it.
        for (int id : {672, 612, 150, 350}) {
            app_.DocTemplates().Add(id, jov::setup::qor::FormDocName(id),
                                    [this] { return new TestView(&allowClose_); });
        }
        // Tests compare tab group widths, so the frame gets a fixed size.
        Frame().resize(1200, 800);
    }
    // Null means no open document or no template of that name, so a check for null proves a form
    // closed only if the name is a registered one.
    CJOVDoc* Document(const QString& name) const
    {
        const auto* docTemplate = app_.DocTemplates().FindByName(name);
        return docTemplate == nullptr ? nullptr : docTemplate->FirstDocument();
    }
    int OpenCount() const { return static_cast<int>(app_.DocTemplates().OpenDocuments().size()); }

    bool allowClose_ = true;
};

TEST_F(OpenViewTest, OneDocumentAndViewPerFormAndOpeningAFormClosesTheOther)
{
    QWidget* motor = app_.OpenView(612);
    ASSERT_NE(motor, nullptr);
    EXPECT_EQ(app_.OpenView(612), motor) << "an open form is activated, not opened again";
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_EQ(Document(QStringLiteral("Motor"))->Frame().windowTitle(), QStringLiteral("Motor"));

    ASSERT_NE(app_.OpenView(150), nullptr);
    EXPECT_EQ(Document(QStringLiteral("Motor")), nullptr);
    EXPECT_NE(Document(QStringLiteral("Feedback")), nullptr);
    EXPECT_EQ(OpenCount(), 1);
    EXPECT_EQ(app_.FindViewByDocName(QStringLiteral("Feedback")), Document(QStringLiteral("Feedback"))->FirstView());
}

// F6 and Shift+F6 take the keyboard from pane to pane as the window shows them: from a form back to
// the System Browser and into the form again, without the mouse.
TEST_F(OpenViewTest, F6AndShiftF6MoveTheFocusFromPaneToPane)
{
    Frame().show();
    Frame().activateWindow();
    // Qt gives keyboard focus only inside the active window, so the focus checks below depend on
    // this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QWidget* form = app_.OpenView(612);
    ASSERT_NE(form, nullptr);
    auto* field = form->findChild<QLineEdit*>();
    field->setFocus();
    Settle();
    ASSERT_EQ(QApplication::focusWidget(), field);
    QTreeWidget* browser = &Frame().SystemBrowser().Tree();
    ASSERT_TRUE(browser->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6, Qt::ShiftModifier);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), browser) << "Shift+F6 from the form: the System Browser before it";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    Settle();
    EXPECT_EQ(QApplication::focusWidget(), field) << "F6 from the System Browser: the form after it";
    // Round the panes shown and back to the form.
    int presses = 0;
    // The focus starts on the field, so the test comes after the first press. The limit of 8 ends
    // the loop if the focus never returns, and a count of 1 would mean that F6 passed no other
    // pane.
    do {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
        Settle();
        ++presses;
    } while (QApplication::focusWidget() != field && presses < 8);
    EXPECT_EQ(QApplication::focusWidget(), field) << "F6 goes round every pane shown";
    EXPECT_GE(presses, 2) << "the System Browser at least is passed on the way";
}

TEST_F(OpenViewTest, StandaloneViewStaysOpenInATabGroupOfItsOwn)
{
    ASSERT_NE(app_.OpenView(612), nullptr);
    ASSERT_NE(app_.OpenView(672), nullptr);
    EXPECT_EQ(OpenCount(), 2);
    auto& tabs = Frame().Tabs();
    ASSERT_EQ(tabs.GroupCount(), 2);
    EXPECT_EQ(tabs.GroupOf(&Document(QStringLiteral("Help"))->Frame()), 1);
    EXPECT_EQ(tabs.GroupOf(&Document(QStringLiteral("Motor"))->Frame()), 0);
    // The tolerance is a tenth of the whole width: at 900, groups of 400 and 490 pass, 400 and 500
    // do not.
    EXPECT_NEAR(tabs.sizes().at(0), tabs.sizes().at(1), tabs.width() / 10) << "the forms keep half the width";
    for (const char* name : {"Motor", "Help"}) {
        EXPECT_TRUE(Document(QString::fromLatin1(name))->Frame().isMaximized())
            << name << " fills its tab group: no window of its own with a second title bar";
    }

    ASSERT_NE(app_.OpenView(150), nullptr);
    EXPECT_NE(Document(QStringLiteral("Help")), nullptr) << "help stays beside the forms";
    EXPECT_EQ(Document(QStringLiteral("Motor")), nullptr);
    EXPECT_EQ(tabs.GroupOf(&Document(QStringLiteral("Feedback"))->Frame()), 0);

    app_.CloseAllDocuments();
    Settle();
    EXPECT_EQ(OpenCount(), 0);
    EXPECT_EQ(tabs.GroupCount(), 1) << "an emptied tab group disappears";
}

TEST_F(OpenViewTest, GainFormKeepsAQuarterOfTheWidth)
{
    ASSERT_NE(app_.OpenView(350), nullptr);
    ASSERT_NE(app_.OpenView(672), nullptr);
    const auto sizes = Frame().Tabs().sizes();
    ASSERT_EQ(sizes.size(), 2);
    // A quarter against three quarters passes, as 300 < 900 / 2; an even split of 600 and 600
    // fails.
    EXPECT_LT(sizes.at(0), sizes.at(1) / 2);
}

TEST_F(OpenViewTest, ModifiedFormShowsAStarAndMayRefuseToClose)
{
    ASSERT_NE(app_.OpenView(612), nullptr);
    CJOVDoc* motor = Document(QStringLiteral("Motor"));
    motor->SetModifiedFlag(true);
    EXPECT_EQ(motor->Frame().windowTitle(), QStringLiteral("Motor*"));
    EXPECT_TRUE(app_.AnyDocumentModified());

    allowClose_ = false;
    // The open form refuses to close, so the new one is not opened and the same document stays.
    EXPECT_EQ(app_.OpenView(150), nullptr);
    EXPECT_EQ(Document(QStringLiteral("Motor")), motor);
    EXPECT_EQ(Document(QStringLiteral("Feedback")), nullptr);
    EXPECT_NE(app_.OpenView(672), nullptr) << "a standalone view opens without asking the forms";

    allowClose_ = true;
    EXPECT_NE(app_.OpenView(150), nullptr);
    EXPECT_EQ(Document(QStringLiteral("Motor")), nullptr);
    // The document was closed by the opening above; clearing the pointer keeps later lines from
    // using it.
    motor = nullptr;
    Document(QStringLiteral("Feedback"))->SetModifiedFlag(false);
    EXPECT_EQ(Document(QStringLiteral("Feedback"))->Frame().windowTitle(), QStringLiteral("Feedback"));
}

TEST_F(OpenViewTest, FormNotBuiltYetSaysSoAndUnknownIdsOpenNothing)
{
    // The id 160 has a form name but no view, which gives one message; 9999 is unknown and adds
    // none, so the count stays at 1.
    EXPECT_EQ(app_.OpenView(160), nullptr);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("The form \"Current Loop\" is not available in this version of QOR."));
    EXPECT_EQ(app_.OpenView(9999), nullptr);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(OpenCount(), 0);
}

TEST_F(OpenViewTest, ClosingTheWindowAsksModifiedFormsFirst)
{
    ASSERT_NE(app_.OpenView(612), nullptr);
    ASSERT_NE(app_.OpenView(672), nullptr);
    Document(QStringLiteral("Motor"))->SetModifiedFlag(true);
    // Help reads the same flag, but only Motor is marked modified.
    allowClose_ = false;
    EXPECT_FALSE(Frame().close());
    EXPECT_TRUE(Frame().isVisible());
    allowClose_ = true;
    EXPECT_TRUE(Frame().close());
    EXPECT_EQ(Document(QStringLiteral("Motor")), nullptr);
    EXPECT_NE(Document(QStringLiteral("Help")), nullptr) << "the help page is left to the frame's own end";
}

}  // namespace

namespace {

// A form of one pane whose apply the test counts.
class ApplyCountingView : public qortest::PanesView {
public:
    ApplyCountingView() : PanesView(nullptr) {}
};

TEST_F(OpenViewTest, ApplyChangesActsOnTheActiveFormWhileItIsModified)
{
    qortest::RealPane* pane = nullptr;
    // The factory fills the pane pointer when OpenView runs it. It captures a local by reference,
    // so it must not run after this test returns.
    app_.DocTemplates().Add(652, jov::setup::qor::FormDocName(652), [&pane] {
        auto* view = new ApplyCountingView;
        pane = view->AddRealPane();
        return view;
    });
    auto* view = qobject_cast<jov::mfcext::mvc::CJOVFormView*>(app_.OpenView(652));
    ASSERT_NE(view, nullptr);
    QAction* apply = Frame().Action(jov::mfcext::mvc::cmd::ApplyChanges);
    Frame().UpdateCommandStates();
    EXPECT_FALSE(apply->isEnabled()) << "nothing to apply";
    view->MarkModified(true);
    EXPECT_EQ(Document(QStringLiteral("Drive Settings"))->Frame().windowTitle(), QStringLiteral("Drive Settings*"));
    // No UpdateCommandStates call comes between marking and this check: the modification itself
    // must enable the action.
    EXPECT_TRUE(apply->isEnabled()) << "at once";
    Frame().OnCommand(jov::mfcext::mvc::cmd::ApplyChanges);
    EXPECT_EQ(pane->editor->applied, 1);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_EQ(Document(QStringLiteral("Drive Settings"))->Frame().windowTitle(), QStringLiteral("Drive Settings"));
}

}  // namespace
