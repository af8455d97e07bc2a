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
#include "gui/motion/MotionProgramSource.h"
#include "qor/FormViews.h"

#include <QLineEdit>
#include <QTest>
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

}  // namespace
}  // namespace jov::setup::qor
