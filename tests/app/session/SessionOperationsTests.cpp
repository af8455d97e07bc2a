// The application's session operations without a drive: the save-modified check, a store
// without a connection, and the boot-loader versions that reboot on request.

#include "app/session/SessionManager.h"
#include "app/session/SessionTestSupport.h"

#include <gtest/gtest.h>

namespace jov::mfcext::mvc {
namespace {

using setup::qor::drive::testing::RecordingShell;

// Runs the session operations against a recording shell that answers for the user and counts what
// it is shown, with a connect that always fails so that no drive is ever involved. The fixture
// registers its operations as the owner in the SessionManager singleton, so a test may call the
// operations directly or go through the manager. StartSession hands over a host session that was
// never connected; tests that skip it cover the case of no session.
class NoConnectOperations : public SessionOperations {
public:
    using SessionOperations::SessionOperations;
    bool DoConnect() override { return false; }
};

class SessionOperationsTest : public ::testing::Test {
protected:
    SessionOperationsTest()
    {
        environment.productName = "QOR";
        SessionManager::Instance().RegisterOwner(&operations);
    }
    // The manager was given the address of a member. Members are destroyed only after this body,
    // so the release happens while the operations still exist.
    ~SessionOperationsTest() override { SessionManager::Release(); }

    void StartSession()
    {
        auto session = std::make_unique<setup::qor::drive::HostDriveSession>(environment);
        session->InitPresence();
        operations.SetSession(std::move(session));
    }

    // Declaration order matters: the operations, and the session they own, are destroyed before
    // the shell and the environment they were built from.
    setup::qor::drive::SessionEnvironment environment;
    RecordingShell shell;
    NoConnectOperations operations{shell};
};

TEST_F(SessionOperationsTest, SaveModifiedCheckWithoutASession)
{
    EXPECT_TRUE(operations.SaveModifiedCheck(false));
    EXPECT_EQ(shell.closedAll, 0);
    EXPECT_TRUE(operations.SaveModifiedCheck(true));
    EXPECT_EQ(shell.closedAll, 1);

    // The list is filled only now because the close above emptied it. With documentsAgree false
    // the shell refuses at the first title, so the count stays at 1.
    shell.modifiedDocuments = {"Drive Settings"};
    shell.documentsAgree = false;
    EXPECT_FALSE(operations.SaveModifiedCheck(true));
    EXPECT_EQ(shell.closedAll, 1) << "a refusing document keeps everything open";
}

TEST_F(SessionOperationsTest, SaveModifiedCheckAsksWhenTheProjectIsBehind)
{
    StartSession();
    DriveSession& session = *operations.GetSession();
    EXPECT_TRUE(operations.SaveModifiedCheck(false)) << "nothing behind: nothing to ask";
    EXPECT_TRUE(shell.questions.empty());

    // This refresh is what puts the project behind; the same check asked nothing before it.
    session.RefreshGroupState(DriveSession::kDriveParameters);
    shell.saveAnswer.result = ISessionShell::kCancel;
    EXPECT_FALSE(operations.SaveModifiedCheck(true));
    ASSERT_EQ(shell.questions.size(), 1u);
    EXPECT_TRUE(shell.questions[0].project);
    EXPECT_TRUE(shell.questions[0].hideList);
    EXPECT_FALSE(shell.questions[0].keepBlocked);
    EXPECT_EQ(shell.closedAll, 0);

    // Answering no still lets the check succeed and close the documents, whereas cancel stopped it
    // before any was closed.
    shell.saveAnswer.result = ISessionShell::kNo;
    EXPECT_TRUE(operations.SaveModifiedCheck(true));
    EXPECT_EQ(shell.closedAll, 1);
}

TEST_F(SessionOperationsTest, AStoreWithoutADriveSendsNothingAndClosesTheWaitDialog)
{
    StartSession();
    EXPECT_FALSE(SessionManager::Instance().Store(operations.GetSession()));
    EXPECT_EQ(shell.waits, std::vector<std::string>{"Writing settings to non volatile memory"});
    // The shell adds one on show and subtracts one on close, so 0 beside one recorded wait text
    // means the failed store closed its dialog.
    EXPECT_EQ(shell.openWaitDialogs, 0);
    EXPECT_TRUE(operations.GetSession()->IsGroupCurrent(DriveSession::kDriveNonVolatile));
}

TEST_F(SessionOperationsTest, TerminateEndsTheSession)
{
    StartSession();
    SessionManager::Instance().Terminate(operations.GetSession());
    EXPECT_EQ(operations.GetSession(), nullptr);
    EXPECT_GE(shell.detached, 1);
}

TEST_F(SessionOperationsTest, ALoadThatFailsEndsTheSession)
{
    StartSession();
    operations.SetProjectPath("/nonexistent/project.qxf");
    EXPECT_FALSE(SessionManager::Instance().Load(operations.GetSession()));
    EXPECT_EQ(operations.GetSession(), nullptr);
    // A path that failed to load must not enter the recent files.
    EXPECT_TRUE(shell.recentFiles.empty());
}

TEST_F(SessionOperationsTest, ATemplateLoadThatFailsEndsTheSession)
{
    StartSession();
    operations.SetSelectedTemplate(QOR_TEMPLATE_LIST, {{"", "F"}, {"F", "No such model"}});
    EXPECT_FALSE(SessionManager::Instance().LoadTemplate(operations.GetSession()));
    EXPECT_EQ(operations.GetSession(), nullptr);
}

TEST(BootLoaderVersionTest, ComparesAsVersionsNotAsText)
{
    // As text 1.10.0 sorts before 1.3.0, but as a version 10 is above 3. Version 2.0 passes with
    // only two parts, 0.99.99 fails on its first part, and a text without a version counts as no.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"BootLoader_IPC 1.3.0", true}, {"BootLoader_IPC 1.10.0", true},   {"BootLoader_IPC 1.2.9", false},
        {"BootLoader_IPC 2.0", true},   {"BootLoader_IPC 0.99.99", false}, {"", false},
        {"BootLoader_IPC", false},      {"BootLoader_IPC 1.3.1", true},
    };
    for (const auto& [text, reboots] : cases)
        EXPECT_EQ(SessionOperations::BootLoaderRebootsOnRequest(text), reboots) << text;
}

}  // namespace
}  // namespace jov::mfcext::mvc
