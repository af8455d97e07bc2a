// Every form of the program opened on a drive as it leaves the factory, one after the other as an
// engineer walks through them, offscreen with real widgets: a form is modified only by an edit, so
// none opens marked modified and none asks about changes when the next one replaces it.

#include "app/AppFixture.h"
#include "control/ControlTestSupport.h"
#include "drivesim/motion/MovingDrive.h"
#include "framework/CJOVChildFrame.h"
#include "framework/CommandIds.h"
#include "framework/CJOVDoc.h"
#include "framework/views/CJOVFormView.h"
#include "framework/views/CJOVSetupView.h"
#include "gui/driveconfig/DriveConfigTestSupport.h"
#include "gui/commutation/AutoComm2_0View.h"
#include "gui/commutation/AutoCommPanes.h"
#include "gui/driveconfig/limits/LimitViews.h"
#include "gui/driveconfig/limits/LimitsReviewDlg.h"
#include "gui/motor/CFeedbackView.h"
#include "gui/motor/MotorEditor.h"
#include "gui/FormDriveFixture.h"
#include "app/ModalAnswerer.h"
#include "gui/motion/MotionProgramSource.h"
#include "qor/FormViews.h"

#include <QAccessible>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

namespace host = motion::host;

class ProgramForms : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        app_.SetFormRegistration(RegisterFormViews);
        ASSERT_TRUE(Start());
        Settle();
        // The main window has the focus, as in front of an engineer: a form's first edit takes it
        // as the form opens.
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        drive::CreateMotionProgramSourceRegistry();
        // A form that would ask about changes when the next one replaces it is recorded and its
        // changes thrown away.
        app_.SetSaveQuestionHook([this](const mfcext::mvc::SaveQuestion&) {
            ++saveQuestions;
            mfcext::mvc::SaveAnswer answer;
            answer.result = 7;  // No: drop the changes
            return answer;
        });
    }
    void TearDown() override
    {
        app_.CloseAllDocuments();
        if (app_.CurrentSession() != nullptr) {
            Frame().SetSession(nullptr);
            app_.CurrentSession()->Disconnect();
        }
        drive::DestroyMotionProgramSourceRegistry();
        served.reset();
        AppFixture::TearDown();
    }
    void Connect(const motion::drivesim::CatalogueDriveSettings& settings)
    {
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        Attach();
    }
    void Attach()
    {
        auto session = UploadedSession(served->Channel());
        ASSERT_NE(session, nullptr);
        app_.Sessions().SetSession(std::move(session));
        std::string error;
        ASSERT_TRUE(app_.AttachSession(error)) << error;
    }
    // Opens every registered form in turn; the names of those that opened marked modified without
    // saying why (a form that changes a value itself, as Home clearing an index its drive cannot
    // serve, says so in a "Data Modified" balloon). A form asks about changes when the next one
    // replaces it only when it was marked modified.
    QStringList OpenEveryForm()
    {
        QStringList modified;
        QString previous;
        bool previousModified = false;
        // The forms that replace each other first, then those that stay open beside them (the
        // scopes, the help).
        std::vector<int> ids;
        for (bool standalone : {false, true}) {
            for (const auto& docTemplate : app_.DocTemplates().Templates())
                if (app_.IsStandaloneView(docTemplate->Id()) == standalone)
                    ids.push_back(docTemplate->Id());
        }
        for (int id : ids) {
            const int questionsBefore = saveQuestions;
            QWidget* view = app_.OpenView(id);
            Settle();
            if (!app_.IsStandaloneView(id)) {
                EXPECT_EQ(saveQuestions - questionsBefore, previousModified ? 1 : 0)
                    << "opening template " << id << " after " << previous.toStdString();
            }
            auto* form = qobject_cast<mfcext::mvc::CJOVFormView*>(view);
            previousModified = form != nullptr && form->IsMarkedModified();
            if (form == nullptr || form->Document() == nullptr)
                continue;
            previous = form->Document()->Frame().windowTitle();
            auto* setup = qobject_cast<mfcext::mvc::CJOVSetupView*>(form);
            const bool explained =
                setup != nullptr && setup->Controls().LastBalloon().title == QStringLiteral("Data Modified");
            if ((form->IsMarkedModified() || previous.endsWith(QLatin1Char('*'))) && !explained)
                modified << previous;
        }
        return modified;
    }

    std::unique_ptr<host::testing::ServedDrive> served;
    int saveQuestions = 0;
};

TEST_F(ProgramForms, NoneOpensModifiedOnAFactoryDrive)
{
    const struct {
        const char* what;
        int protocolIndex;
        std::uint16_t interfaceId;
    } drives[] = {
        {"the newest drive", 42, 0},
        {"a CANopen drive", 42, 2},
    };
    for (const auto& d : drives) {
        SCOPED_TRACE(d.what);
        motion::drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = d.protocolIndex;
        settings.identity.interfaceId = d.interfaceId;
        // The inputs, outputs and features the drive program's factory drive reports.
        settings.identity.analogInputs = 2;
        settings.identity.analogOutputs = 1;
        settings.identity.digitalInputs = 8;
        settings.identity.digitalOutputs = 4;
        settings.identity.supportedAlgorithms = 0x800025FAu;
        Connect(settings);
        EXPECT_EQ(OpenEveryForm().join(QStringLiteral(", ")).toStdString(), "");
        app_.CloseAllDocuments();
        Frame().SetSession(nullptr);
        app_.CurrentSession()->Disconnect();
    }
}

// A value the form refuses is put back with an "Input Error" balloon and leaves the form as it
// was; so does a text typed back to what it was. A value it takes marks it, and the balloon of the
// refused one goes.
TEST_F(ProgramForms, ARefusedEntryLeavesTheFormUnmodified)
{
    // A power board with its ratings, which give the current limits their range.
    motion::drivesim::CatalogueDriveSettings settings;
    served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
    testing::RateBoard(*served);
    Attach();
    auto* view = qobject_cast<CDriveConfCurrentLimitsView*>(app_.OpenView(CDriveConfCurrentLimitsView::kTemplateId));
    ASSERT_NE(view, nullptr);
    Settle();
    ASSERT_FALSE(view->IsMarkedModified());
    auto* peak = mfcext::mvc::FindControl<QLineEdit>(view, CDriveConfCurrentLimitsView::IdPeak);
    ASSERT_NE(peak, nullptr);
    const QString before = peak->text();
    const auto type = [&](const QString& text) {
        QApplication::setActiveWindow(peak->window());
        peak->setFocus();
        Settle();
        peak->selectAll();
        QTest::keyClicks(peak, text);
        QTest::keyClick(peak, Qt::Key_Return);
        Settle();
    };
    const QString title = view->Document()->Frame().windowTitle();
    for (const QString& refused : {QStringLiteral("abc"), QStringLiteral("1e9")}) {
        SCOPED_TRACE(refused.toStdString());
        type(refused);
        EXPECT_EQ(view->Controls().LastBalloon().title, QStringLiteral("Input Error"));
        EXPECT_EQ(peak->text(), before);
        EXPECT_FALSE(view->IsMarkedModified());
        EXPECT_EQ(view->Document()->Frame().windowTitle(), title);
    }
    type(before);
    EXPECT_FALSE(view->IsMarkedModified()) << "typed back to what it was";

    type(QStringLiteral("1"));
    EXPECT_TRUE(view->IsMarkedModified()) << view->Controls().LastBalloon().text.toStdString();
    // The tip fades out in a moment; one that is never hidden stays.
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000))
        << "the refused value's balloon stays: " << QToolTip::text().toStdString();
}

// The hidden-features chord shows the debug panes of an AutoComm form that is open already, as it
// does those of one opened after it.
TEST_F(ProgramForms, TheHiddenFeaturesShowAnOpenAutoCommFormsDebugPanes)
{
    // The drive as it leaves the factory for its motor, with an encoder and Halls.
    motion::drivesim::CatalogueDriveSettings settings;
    motion::drivesim::MovingDrive::Prepare(settings, motion::drivesim::ShippedMotor());
    Connect(settings);
    auto* view = qobject_cast<AutoComm2_0View*>(app_.OpenView(AutoComm2_0View::kTemplateId));
    ASSERT_NE(view, nullptr);
    Settle();
    ASSERT_TRUE(boxes_.empty()) << boxes_.back().text.toStdString();
    ASSERT_NE(view->ProvidedPane(), nullptr);
    ASSERT_EQ(app_.HiddenFeatures(), 0);
    EXPECT_FALSE(view->ProvidedPane()->isVisibleTo(view));
    Frame().OnCommand(mfcext::mvc::cmd::HiddenFeatures);
    Settle();
    EXPECT_TRUE(view->ProvidedPane()->isVisibleTo(view));
}

// Presses the command as a screen reader does, through the accessible interface of its toolbar
// button, or of its menu item when no toolbar shows it. Unlike a mouse, this reaches the main
// window behind a modal one.
void PressAccessibly(QAction& action)
{
    const QString press = QAccessibleActionInterface::pressAction();
    for (QObject* owner : action.associatedObjects()) {
        auto* bar = qobject_cast<QToolBar*>(owner);
        if (bar == nullptr || !bar->isVisible())
            continue;
        auto* button = qobject_cast<QAbstractButton*>(bar->widgetForAction(&action));
        ASSERT_NE(button, nullptr);
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(press);
        // The button shows itself pressed for a moment before it clicks.
        ASSERT_TRUE(clicked.count() > 0 || clicked.wait(5000)) << action.text().toStdString();
        return;
    }
    for (QObject* owner : action.associatedObjects()) {
        auto* menu = qobject_cast<QMenu*>(owner);
        if (menu == nullptr)
            continue;
        QAccessibleInterface* items = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; i < items->childCount(); ++i) {
            if (items->child(i)->object() == &action) {
                items->child(i)->actionInterface()->doAction(press);
                return;
            }
        }
    }
    ADD_FAILURE() << "no toolbar button or menu item shows " << action.text().toStdString();
}

// Store, Save As and Disconnect pressed through the accessibility interface while "Review Limits"
// is open after a feedback apply: none runs under it (a disconnect would close the form that
// opened it, and the review's editors with it), each is refused with a message naming the window,
// and the review, the form and the connection are there when it closes.
TEST_F(ProgramForms, CommandsPressedBehindTheLimitsReviewAreRefused)
{
    // Incremental encoders on both feedback ports.
    motion::drivesim::CatalogueDriveSettings settings;
    settings.identity.capabilities = 1081;
    Connect(settings);
    // A brushless motor on the first port's encoder, as the Motor form leaves it.
    MotorEditor motor(*app_.CurrentFormSession());
    ASSERT_TRUE(motor.initialize());
    ASSERT_TRUE(motor.setEnumParam(MotorEditor::kMotorType, 0));
    ASSERT_TRUE(motor.setEnumParam(MotorEditor::kMotorType, 2));
    QPointer<CFeedbackView> view = qobject_cast<CFeedbackView*>(app_.OpenView(CFeedbackView::kTemplateId));
    ASSERT_NE(view, nullptr);
    Settle();
    const std::pair<int, const char*> choices[] = {{CFeedbackView::IdVelocitySource, "FB1 - Incremental"},
                                                   {CFeedbackView::IdPositionSource, "FB2 - Incremental"},
                                                   {CFeedbackView::IdPositionDirection, "Inverted"}};
    for (const auto& [control, choice] : choices)
        guitest::Choose(mfcext::mvc::FindControl<QComboBox>(view, control), QString::fromLatin1(choice));
    ASSERT_TRUE(view->IsMarkedModified());

    namespace cmd = mfcext::mvc::cmd;
    const int commands[] = {cmd::StoreToDrive, cmd::FileSaveAs, cmd::Disconnect};
    int reviews = 0;
    QStringList refused;
    QStringList underTheReview;
    qortest::ModalAnswerer answerer;
    answerer.other = [&](QWidget& window) {
        auto* review = qobject_cast<LimitsReviewDlg*>(&window);
        if (review == nullptr)
            return;
        ++reviews;
        QPointer<LimitsReviewDlg> shown = review;
        // A window a command opens under the review shows that it ran: it is noted and closed.
        qortest::ModalAnswerer intruders;
        intruders.other = [&](QWidget& intruder) {
            underTheReview << QString::fromLatin1(intruder.metaObject()->className());
            if (auto* dialog = qobject_cast<QDialog*>(&intruder))
                dialog->reject();
            else
                intruder.close();
        };
        const auto pressEach = [&] {
            for (int command : commands) {
                QAction* action = Frame().Action(command);
                ASSERT_NE(action, nullptr);
                SCOPED_TRACE(action->text().toStdString());
                ASSERT_TRUE(action->isEnabled());
                boxes_.clear();
                PressAccessibly(*action);
                Settle();
                ASSERT_FALSE(shown.isNull()) << "the review was closed under its own work";
                ASSERT_NE(app_.CurrentSession(), nullptr);
                EXPECT_TRUE(app_.CurrentSession()->IsConnected());
                QStringList said;
                for (const auto& box : boxes_)
                    said << box.text;
                refused << said.join(QLatin1Char('/'));
            }
        };
        pressEach();
        if (!shown.isNull())
            shown->reject();
    };
    answer_ = QMessageBox::Yes;
    Frame().Action(cmd::ApplyChanges)->trigger();
    Settle();
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(underTheReview.join(QLatin1Char(',')).toStdString(), "");
    EXPECT_EQ(refused.join(QLatin1Char('|')).toStdString(),
              "\"Store to Drive\" was not run: the \"Review Limits\" window is open. Close it first, then give "
              "the command again.|"
              "\"Save Project As...\" was not run: the \"Review Limits\" window is open. Close it first, then "
              "give the command again.|"
              "\"Disconnect\" was not run: the \"Review Limits\" window is open. Close it first, then give the "
              "command again.");
    ASSERT_FALSE(view.isNull());
    EXPECT_TRUE(view->LastApplySucceeded());
    EXPECT_TRUE(app_.CurrentSession()->IsConnected());
}

}  // namespace
}  // namespace jov::setup::qor
