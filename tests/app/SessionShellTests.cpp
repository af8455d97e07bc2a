// The program's side of the session operations: their questions become the application's message
// boxes, their wait dialog a real window, their recent files and titles the main window's.

#include "AppFixture.h"

#include "app/CWaitDialog.h"
#include "app/ProgramSessionShell.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using jov::mfcext::mvc::ISessionShell;
using jov::setup::qor::CWaitDialog;

// Adds nothing to AppFixture; the tests share its app_, the boxes_ list of recorded requests and
// answer_, the button a simulated user presses.
class SessionShellTest : public qortest::AppFixture {};

TEST_F(SessionShellTest, QuestionsBecomeMessageBoxesWithTheirAnswers)
{
    ASSERT_TRUE(Start());
    Settle();
    // Anything recorded during start-up is dropped, so that indexes 0 and 1 below belong to the
    // two calls made here.
    boxes_.clear();
    ISessionShell& shell = app_.SessionShell();
    // The answer has to be set before the call, because MessageBox returns with the result. Cancel
    // and then Yes show that each call picks up the current answer.
    answer_ = QMessageBox::Cancel;
    EXPECT_EQ(shell.MessageBox("Press OK to store drive parameters to non-volatile memory.",
                               ISessionShell::Buttons::OkCancel, ISessionShell::Icon::Question),
              ISessionShell::kCancel);
    answer_ = QMessageBox::Yes;
    EXPECT_EQ(shell.MessageBox("Save?", ISessionShell::Buttons::YesNo, ISessionShell::Icon::Error, "Saving Project"),
              ISessionShell::kYes);
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].buttons, QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(boxes_[0].icon, QMessageBox::Question);
    EXPECT_EQ(boxes_[1].title, QStringLiteral("Saving Project"));
    EXPECT_EQ(boxes_[1].icon, QMessageBox::Critical);
}

TEST_F(SessionShellTest, TheWaitDialogShowsWhatRunsAndGoes)
{
    ASSERT_TRUE(Start());
    Settle();
    ISessionShell& shell = app_.SessionShell();
    shell.ShowWaitDialog("Writing settings to non volatile memory");
    auto dialogs = Frame().findChildren<CWaitDialog*>();
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0]->isVisible());
    auto* text = jov::mfcext::mvc::FindControl<QLabel>(dialogs[0], CWaitDialog::IdMessage);
    // The caller passes only the activity; the dialog text gains the leading "Please wait: " and
    // the trailing dots.
    EXPECT_EQ(text->text(), QStringLiteral("Please wait: Writing settings to non volatile memory..."));
    shell.CloseWaitDialog();
    // The children are searched again because the earlier list is a snapshot that would still hold
    // the old pointer.
    EXPECT_TRUE(Frame().findChildren<CWaitDialog*>().isEmpty());

    shell.AddRecentFile("/projects/drive.qxf");
    EXPECT_EQ(app_.RecentFiles().Entries().value(0), QStringLiteral("/projects/drive.qxf"));
    shell.SetMainTitle("drive.qxf");
    EXPECT_TRUE(Frame().windowTitle().startsWith(QStringLiteral("drive.qxf - ")))
        << Frame().windowTitle().toStdString();
}

// A drive's transfer may run on a worker (an upload behind a wait window) and tell the user
// something: the box is shown by the user-interface thread, never by the worker.
TEST_F(SessionShellTest, AWorkersMessagesAreShownOnTheUserInterfaceThread)
{
    ASSERT_TRUE(Start());
    Settle();
    boxes_.clear();
    std::vector<QThread*> shownOn;
    // The vector and boxes_ have no lock: the hook is expected to run on the same thread that
    // polls boxes_ below.
    app_.SetMessageBoxHook([this, &shownOn](const jov::mfcext::mvc::MessageBoxRequest& request) {
        shownOn.push_back(QThread::currentThread());
        boxes_.push_back(request);
        return answer_;
    });
    ISessionShell& shell = app_.SessionShell();
    answer_ = QMessageBox::No;
    // -1 means not answered yet. The values are atomic because the worker writes them while this
    // thread polls.
    std::atomic<int> told{-1};
    std::atomic<int> asked{-1};
    std::thread worker([&] {
        told = shell.MessageBox("Current limits were adjusted to match the motor's ratings.",
                                ISessionShell::Buttons::Ok, ISessionShell::Icon::Information);
        asked = shell.MessageBox("Continue?", ISessionShell::Buttons::YesNo, ISessionShell::Icon::Question);
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Events must be processed before the join: the worker waits for a box that this thread shows,
    // so joining first would block both. The worker asks its questions in order, so a set asked
    // implies that told is set too.
    while ((asked < 0 || boxes_.size() < 2) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    // The hook returns No for both boxes, yet the one with only an OK button yields kOk.
    EXPECT_EQ(told, ISessionShell::kOk);
    EXPECT_EQ(asked, ISessionShell::kNo) << "the worker waits for the user's answer";
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(boxes_[0].text, QStringLiteral("Current limits were adjusted to match the motor's ratings."));
    EXPECT_EQ(boxes_[1].text, QStringLiteral("Continue?"));
    for (QThread* thread : shownOn)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

// The save dialog's start: a folder that does not exist yet gives the nearest one above it, a
// proposed project file keeps its name in that folder.
TEST(SaveDialogStart, ANewProfilesProjectFolderStartsInTheNearestFolderThatExists)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString documents = home.filePath(QStringLiteral("Documents"));
    ASSERT_TRUE(QDir().mkpath(documents));
    // Only Documents exists at this point, so the search has to climb past both My Projects and
    // QOR.
    const QString projects = documents + QStringLiteral("/QOR/My Projects");
    using jov::setup::qor::ProgramSessionShell;
    EXPECT_EQ(ProgramSessionShell::SaveDialogStart(projects), documents);
    EXPECT_EQ(ProgramSessionShell::SaveDialogStart(documents), documents) << "a folder that exists stays";
    // The file name is split off first, the missing My Backup and QOR are climbed, and drive.qxf
    // is then appended to Documents.
    EXPECT_EQ(ProgramSessionShell::SaveDialogStart(documents + QStringLiteral("/QOR/My Backup/drive.qxf")),
              documents + QStringLiteral("/drive.qxf"));
    // This step comes last because it also creates QOR, which would then be the nearest existing
    // folder for the My Backup case above.
    ASSERT_TRUE(QDir().mkpath(projects));
    EXPECT_EQ(ProgramSessionShell::SaveDialogStart(projects), projects);
}

}  // namespace
