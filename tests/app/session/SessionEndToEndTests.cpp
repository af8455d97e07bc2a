// A drive worked on end to end through the session layer, on the simulated drive over UDP.

#include "app/session/SessionTestSupport.h"

#include "app/session/SessionManager.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigObject.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ValueCache.h"
#include "control/resources/HostResources.h"
#include "drivesim/FileTransferStore.h"

// The JSON writer of this Boost still includes the deprecated global bind placeholders.
#define BOOST_BIND_GLOBAL_PLACEHOLDERS
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/json_parser.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace jov::setup::qor::drive {
namespace {

using mfcext::mvc::DriveSession;
using testing::RecordedEnvironment;
using testing::TemporaryFolder;
namespace host = motion::host;

constexpr int kEndToEndProtocolIndex = 13;
constexpr int kCurrentParametersObject = 176;
constexpr const char* kStoreFailed =
    "Storing the drive's settings in its non-volatile memory failed: store them again before the drive is reset or "
    "switched off.\nThe application log says why.";

template <class Value = std::int16_t>
Value DriveValue(host::testing::ServedDrive& served, int object, int parameter)
{
    Value value = 0;
    EXPECT_TRUE(served.Catalogue().Dictionary().WithEditor(
        [&](motion::drive::config::CacheEditor& editor) { return editor.getValue<Value>(object, parameter, value); }));
    return value;
}

TEST(SessionEndToEndTest, ConnectUploadAndDownloadThroughTheSession)
{
    TemporaryFolder folder("qor-session");
    RecordedEnvironment recorded(folder.Path());
    motion::drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = kEndToEndProtocolIndex;
    host::testing::ServedDrive served(host::testing::Line::Udp, settings);

    HostDriveSession session(recorded.environment);
    session.InitPresence();
    std::string error;
    ASSERT_TRUE(session.ConnectDrive(served.Channel(), 1, error)) << error;
    // The drive is told the access the user chose; its link routing stays as it was.
    const auto routing = DriveValue<std::uint16_t>(served, 69, 0);
    EXPECT_TRUE(session.SetAccessMode(DriveSession::kRestrictedReadWrite));
    EXPECT_EQ(DriveValue<std::uint16_t>(served, 69, 1), 2);
    EXPECT_FALSE(session.IsDriveEditable());
    EXPECT_TRUE(session.SetAccessMode(DriveSession::kReadWrite));
    EXPECT_EQ(DriveValue<std::uint16_t>(served, 69, 1), 0);
    EXPECT_EQ(DriveValue<std::uint16_t>(served, 69, 0), routing);
    EXPECT_TRUE(session.IsDriveEditable());

    ASSERT_TRUE(session.UploadFromDrive());
    EXPECT_FALSE(session.IsGroupCurrent(DriveSession::kProjectFile)) << "the project no longer matches the drive";
    EXPECT_TRUE(session.IsGroupCurrent(DriveSession::kDriveNonVolatile));

    motion::drive::config::CacheEditor& editor = *session.GetCacheEditor();
    ASSERT_TRUE(editor.setValue<std::int16_t>(94, 1, 5));
    session.RefreshGroupState(DriveSession::kDriveParameters);
    session.MarkGroupChanged(DriveSession::kParameterCache);
    EXPECT_FALSE(session.IsGroupCurrent(DriveSession::kDriveWorking));

    ASSERT_TRUE(session.DownloadToDrive());
    EXPECT_EQ(DriveValue(served, 94, 1), 5);
    EXPECT_TRUE(session.IsGroupCurrent(DriveSession::kDriveWorking));
    EXPECT_FALSE(session.IsGroupCurrent(DriveSession::kDriveNonVolatile)) << "downloaded, not yet stored";
    EXPECT_TRUE(recorded.notices.empty());

    EXPECT_TRUE(session.Disconnect());
    EXPECT_FALSE(session.IsConnected());
}

// The stored objects' words of the session's cache, by object.
std::map<int, std::vector<std::uint16_t>> StoredConfiguration(DriveSession& session)
{
    host::HostResources& resources = *session.GetHostResources();
    std::map<int, std::vector<std::uint16_t>> words;
    for (const auto& object : resources.GetConfigVersion()->GetObjects()) {
        if (!object->GetObject().IsStored())
            continue;
        std::span<const std::uint16_t> span;
        const int id = object->GetObject().GetObjectId();
        if (std::as_const(*resources.GetValueCache()).locateObject(id, span))
            words[id] = {span.begin(), span.end()};
    }
    return words;
}

class SessionOperationsEndToEndTest : public ::testing::Test {
protected:
    SessionOperationsEndToEndTest()
    {
        settings.protocolIndex = kEndToEndProtocolIndex;
        settings.memory.file = folder.Path() / "drive.nvm";
        settings.memory.storeTime = std::chrono::milliseconds(20);
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        operations.SetChannel(&served->Channel());
        mfcext::mvc::SessionManager::Instance().RegisterOwner(&operations);
    }
    ~SessionOperationsEndToEndTest() override
    {
        operations.SetSession(nullptr);
        mfcext::mvc::SessionManager::Release();
    }

    DriveSession& Session() { return *operations.GetSession(); }
    mfcext::mvc::SessionManager& Manager() { return mfcext::mvc::SessionManager::Instance(); }

    void ChangeValue(std::int16_t value)
    {
        ASSERT_TRUE(Session().GetCacheEditor()->setValue<std::int16_t>(94, 1, value));
        Session().RefreshGroupState(DriveSession::kDriveParameters);
        Session().MarkGroupChanged(DriveSession::kParameterCache);
    }

    TemporaryFolder folder{"qor-session-operations"};
    RecordedEnvironment recorded{folder.Path()};
    testing::RecordingShell shell;
    testing::ConnectingOperations operations{shell, recorded.environment};
    motion::drivesim::CatalogueDriveSettings settings;
    std::unique_ptr<host::testing::ServedDrive> served;
};

TEST_F(SessionOperationsEndToEndTest, ConnectSaveDownloadStoreRebootAndCompare)
{
    ASSERT_TRUE(Manager().Connect(nullptr));
    ASSERT_NE(operations.GetSession(), nullptr);
    EXPECT_FALSE(Session().IsGroupCurrent(DriveSession::kProjectFile));

    // Save As into a new project file.
    const std::string project = (folder.Path() / "drive.qxf").string();
    shell.saveFile = project;
    operations.SetSaveAs(true);
    ASSERT_TRUE(Manager().Save(&Session()));
    EXPECT_TRUE(std::filesystem::exists(project));
    EXPECT_EQ(shell.recentFiles, std::vector<std::string>{project});
    EXPECT_EQ(operations.GetProjectFileName(), "drive.qxf");
    EXPECT_EQ(shell.lastProjectFolder, folder.Path().string());
    EXPECT_EQ(shell.mainTitle, "drive.qxf");
    EXPECT_TRUE(Session().IsGroupCurrent(DriveSession::kProjectFile));

    ChangeValue(5);
    EXPECT_FALSE(Session().IsGroupCurrent(DriveSession::kProjectFile));
    ASSERT_TRUE(Session().DownloadToDrive());
    EXPECT_EQ(DriveValue(*served, 94, 1), 5);
    EXPECT_FALSE(Session().IsGroupCurrent(DriveSession::kDriveNonVolatile));

    // The store asks the user first when asked to ask; Cancel stores nothing.
    shell.answers = {mfcext::mvc::ISessionShell::kCancel};
    EXPECT_FALSE(Manager().Apply(mfcext::mvc::SessionManager::StoreVisitor(true), &Session()));
    EXPECT_FALSE(Session().IsGroupCurrent(DriveSession::kDriveNonVolatile));
    ASSERT_TRUE(Manager().Store(&Session()));
    EXPECT_TRUE(Session().IsGroupCurrent(DriveSession::kDriveNonVolatile));
    EXPECT_EQ(shell.openWaitDialogs, 0);

    // A change downloaded but not stored is lost when the drive restarts from what it stored.
    const auto stored = StoredConfiguration(Session());
    ChangeValue(7);
    ASSERT_TRUE(Session().DownloadToDrive());
    EXPECT_EQ(DriveValue(*served, 94, 1), 7);
    static_cast<HostDriveSession&>(Session()).SetRebootWait(200);
    operations.ResetDrive();
    ASSERT_TRUE(Session().IsConnected());
    EXPECT_EQ(StoredConfiguration(Session()), stored);
    std::int16_t value = 0;
    EXPECT_TRUE(Session().GetCacheEditor()->getValue<std::int16_t>(94, 1, value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(DriveValue(*served, 94, 1), 5);
    EXPECT_TRUE(Session().GetName().empty()) << "the drive no longer matches a project file";
    EXPECT_FALSE(Session().IsGroupCurrent(DriveSession::kProjectFile));
    EXPECT_EQ(shell.openWaitDialogs, 0);
    EXPECT_TRUE(recorded.notices.empty());

    // A restore brings back what the drive stored, in the drive and in the cache.
    ChangeValue(8);
    ASSERT_TRUE(Session().DownloadToDrive());
    EXPECT_EQ(DriveValue(*served, 94, 1), 8);
    shell.answers = {mfcext::mvc::ISessionShell::kOk};
    // The unsaved change is let go (neither saved nor stored): Cancel there would cancel the restore.
    shell.saveAnswer.result = mfcext::mvc::ISessionShell::kOk;
    ASSERT_TRUE(Manager().Restore(&Session()));
    EXPECT_EQ(DriveValue(*served, 94, 1), 5);
    EXPECT_TRUE(Session().GetCacheEditor()->getValue<std::int16_t>(94, 1, value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(Session().IsGroupCurrent(DriveSession::kDriveNonVolatile));
    EXPECT_EQ(shell.openWaitDialogs, 0);

    // Save again, into the same file, without asking for a name.
    shell.saveFile.clear();
    ASSERT_TRUE(Manager().Save(&Session()));
    EXPECT_TRUE(Session().IsGroupCurrent(DriveSession::kProjectFile));
    EXPECT_EQ(shell.boxes,
              (std::vector<std::string>{"Press OK to store drive parameters to non-volatile memory.",
                                        "The drive was reset and is connected again.",
                                        "Press OK to restore drive parameters to the value in non-volatile memory."}));

    EXPECT_TRUE(Manager().Disconnect(&Session()));
    EXPECT_FALSE(Session().IsConnected());
    EXPECT_EQ(Session().GetAccessMode(), DriveSession::kReadWrite);

    // The saved project opens offline in a new session, with the values the drive had.
    Manager().Terminate(&Session());
    ASSERT_EQ(operations.GetSession(), nullptr);
    shell.recentFiles.clear();
    operations.SetProjectPath(project);
    ASSERT_TRUE(Manager().Load(nullptr));
    ASSERT_NE(operations.GetSession(), nullptr);
    EXPECT_EQ(Session().GetName(), project);
    EXPECT_EQ(Session().GetAccessMode(), DriveSession::kReadWrite);
    EXPECT_FALSE(Session().IsConnected());
    EXPECT_TRUE(Session().IsGroupCurrent(DriveSession::kProjectFile));
    EXPECT_TRUE(Session().GetCacheEditor()->getValue<std::int16_t>(94, 1, value));
    EXPECT_EQ(value, 5);
    // A load marks the current-monitor filter valid; the rest is what the drive held.
    auto loaded = StoredConfiguration(Session());
    auto expected = stored;
    loaded.erase(kCurrentParametersObject);
    expected.erase(kCurrentParametersObject);
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(shell.recentFiles, std::vector<std::string>{project});
    EXPECT_EQ(shell.mainTitle, "drive.qxf");

    // A template list whose one model holds the saved project starts a new project with its values.
    {
        boost::property_tree::ptree sections;
        boost::property_tree::read_ini(project, sections);
        boost::property_tree::ptree family;
        family.add_child("Common", sections);
        family.add_child("Axis", boost::property_tree::ptree());
        boost::property_tree::ptree list;
        list.add_child("Family", family);
        const std::string listPath = (std::filesystem::path(project).parent_path() / "templates.json").string();
        boost::property_tree::write_json(listPath, list);
        operations.SetSelectedTemplate(listPath, {{"", "Family"}, {"Family", "Axis"}});
        ASSERT_TRUE(Manager().LoadTemplate(&Session()));
        ASSERT_NE(operations.GetSession(), nullptr);
        EXPECT_EQ(Session().GetName(), listPath);
        EXPECT_EQ(Session().GetAccessMode(), DriveSession::kReadWrite);
        EXPECT_TRUE(Session().GetCacheEditor()->getValue<std::int16_t>(94, 1, value));
        EXPECT_EQ(value, 5);
        EXPECT_EQ(shell.mainTitle, "") << "a new project has no file yet";
    }

    // Opening another project while connected is refused, and the connected session stays
    // whatever the user would have answered about saving it.
    ASSERT_TRUE(Manager().Connect(&Session()));
    shell.boxes.clear();
    shell.saveAnswer.result = mfcext::mvc::ISessionShell::kNo;
    EXPECT_FALSE(Manager().Load(&Session()));
    EXPECT_EQ(shell.boxes, std::vector<std::string>{"You must disconnect from the drive to open a project file."});
    ASSERT_NE(operations.GetSession(), nullptr);
    EXPECT_TRUE(Session().IsConnected());
}

// A drive of an old protocol version: its boot loader reboots it on request from version 1.3.0 on;
// an older one has to be power-cycled by hand, and nothing is sent.
TEST(SessionResetTest, OldDrivesRebootOnRequestOnlyFromBootLoader1_3)
{
    struct Case {
        std::uint16_t bootLoaderCommandSet;
        bool reboots;
    };
    for (const Case c : {Case{0x0101, false}, Case{0x0103, true}, Case{0x0200, true}}) {
        TemporaryFolder folder("qor-session-reset");
        RecordedEnvironment recorded(folder.Path());
        motion::drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = 5;
        settings.identity.bootLoaderCommandSet = c.bootLoaderCommandSet;
        host::testing::ServedDrive served(host::testing::Line::Udp, settings);
        testing::RecordingShell shell;
        testing::ConnectingOperations operations(shell, recorded.environment);
        operations.SetChannel(&served.Channel());
        mfcext::mvc::SessionManager::Instance().RegisterOwner(&operations);
        ASSERT_TRUE(mfcext::mvc::SessionManager::Instance().Connect(nullptr)) << c.bootLoaderCommandSet;
        const std::string bootLoader =
            operations.GetSession()->GetHostResources()->GetConfigVersion()->GetBootloader().name;
        operations.GetSession()->SetRebootWait(200);

        operations.ResetDrive();
        if (c.reboots) {
            EXPECT_EQ(shell.boxes, std::vector<std::string>{"The drive was reset and is connected again."})
                << bootLoader;
            EXPECT_EQ(shell.waits, std::vector<std::string>{"Resetting Drive and Resuming Access"});
        } else {
            ASSERT_EQ(shell.boxes.size(), 1u) << bootLoader;
            EXPECT_EQ(shell.boxes[0].rfind("You are using firmware version KALMIR", 0), 0u) << shell.boxes[0];
            EXPECT_TRUE(shell.waits.empty());
        }
        EXPECT_TRUE(operations.GetSession()->IsConnected());
        operations.SetSession(nullptr);
        mfcext::mvc::SessionManager::Release();
    }
}

// A store the drive does not answer: the non-volatile group stays stale and the user is told that
// the store may or may not have completed.
TEST_F(SessionOperationsEndToEndTest, AFailedStoreLeavesTheGroupStaleAndTheUserTold)
{
    ASSERT_TRUE(Manager().Connect(nullptr));
    ChangeValue(6);
    ASSERT_TRUE(Session().DownloadToDrive());
    motion::drivesim::FaultSettings silent;
    silent.stopAnsweringAfter = 0;
    served->Drive().Faults().SetSettings(silent);

    EXPECT_FALSE(Manager().Store(&Session()));
    EXPECT_FALSE(Session().IsGroupCurrent(DriveSession::kDriveNonVolatile));
    EXPECT_EQ(recorded.Texts(), std::vector<std::string>{"Failed data exchange. Disconnecting:\nHost is no longer "
                                                         "synchronized with the drive."});
    EXPECT_FALSE(Session().IsConnected());
    EXPECT_EQ(shell.openWaitDialogs, 0);
    // The drive may have stored before it fell silent: the box does not say that it did not.
    EXPECT_EQ(shell.boxes, std::vector<std::string>{
                               "The connection to the drive was lost while it stored its settings: the store may or "
                               "may not have completed.\nConnect again and store once more before the drive is reset "
                               "or switched off."});
}

// A drive of the latest protocol, whose storage records travel as files, connected through the
// session operations over UDP.
class SessionStoreTest : public ::testing::Test {
protected:
    SessionStoreTest()
    {
        settings.memory.storeTime = std::chrono::milliseconds(20);
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        operations.SetChannel(&served->Channel());
        Manager().RegisterOwner(&operations);
    }
    ~SessionStoreTest() override
    {
        operations.SetSession(nullptr);
        mfcext::mvc::SessionManager::Release();
    }

    mfcext::mvc::SessionManager& Manager() { return mfcext::mvc::SessionManager::Instance(); }
    motion::drivesim::FileTransferStore& Files() { return served->Catalogue().Files(); }

    TemporaryFolder folder{"qor-session-store"};
    RecordedEnvironment recorded{folder.Path()};
    motion::drivesim::CatalogueDriveSettings settings;
    std::unique_ptr<host::testing::ServedDrive> served;
    testing::RecordingShell shell;
    testing::ConnectingOperations operations{shell, recorded.environment};
};

// A drive whose storage files were emptied: the upload warns of both files, and the first store
// writes the drive's storage files with the records the program keeps for it.
TEST_F(SessionStoreTest, TheFirstStoreOfADriveWithEmptyStorageFilesStoresThem)
{
    constexpr int kConfigurationFile = 3;
    constexpr int kSharedFile = 5;
    const auto blank = [](const std::vector<std::uint8_t>& file) {
        return std::all_of(file.begin(), file.end(), [](std::uint8_t byte) { return byte == 0; });
    };
    // A drive leaves the factory with its records written: these files were emptied since.
    for (int file : {kConfigurationFile, kSharedFile})
        Files().SetFile(file, std::vector<std::uint8_t>(Files().File(file).size(), 0));
    ASSERT_TRUE(blank(Files().File(kConfigurationFile)));

    ASSERT_TRUE(Manager().Connect(nullptr));
    EXPECT_EQ(recorded.notices.size(), 2u) << "both storage files warned of";
    recorded.notices.clear();
    EXPECT_TRUE(Manager().Store(operations.GetSession()));
    EXPECT_TRUE(shell.boxes.empty()) << shell.boxes.front();
    EXPECT_TRUE(recorded.Texts().empty()) << recorded.Texts().front();
    EXPECT_FALSE(blank(Files().File(kConfigurationFile)));
    EXPECT_FALSE(blank(Files().File(kSharedFile)));
    EXPECT_TRUE(operations.GetSession()->IsGroupCurrent(DriveSession::kDriveNonVolatile));
}

// A drive that takes a block of its storage files and never reports it written: the store fails,
// the user is told, and the log names the block. Once the drive completes its writes again, the
// next store stores.
TEST_F(SessionStoreTest, AStorageBlockTheDriveNeverFinishesFailsTheStoreAndSaysWhich)
{
    ASSERT_TRUE(Manager().Connect(nullptr));
    ASSERT_TRUE(recorded.notices.empty());
    // A change the drive runs, not yet stored.
    DriveSession& session = *operations.GetSession();
    ASSERT_TRUE(session.GetCacheEditor()->setValue<std::int16_t>(94, 1, 5));
    session.MarkGroupChanged(DriveSession::kParameterCache);
    ASSERT_TRUE(session.DownloadToDrive());
    ASSERT_FALSE(session.IsGroupCurrent(DriveSession::kDriveNonVolatile));
    Files().SetBusyPolls(std::numeric_limits<int>::max());

    EXPECT_FALSE(Manager().Store(&session));
    EXPECT_EQ(shell.boxes, std::vector<std::string>{kStoreFailed});
    const std::vector<std::string> told = recorded.Texts();
    ASSERT_FALSE(told.empty());
    EXPECT_NE(told.front().find("Warning from File_Transfer_Manager:\nThe write of block 0 of storage file 3 did not "
                                "finish: after 5 polls the drive's file-transfer status was \"Write Transfer In "
                                "Progress\", not \"Write Transfer Complete\"."),
              std::string::npos)
        << told.front();
    EXPECT_FALSE(session.IsGroupCurrent(DriveSession::kDriveNonVolatile));

    Files().SetBusyPolls(0);
    shell.boxes.clear();
    EXPECT_TRUE(Manager().Store(&session));
    EXPECT_TRUE(shell.boxes.empty()) << shell.boxes.front();
    EXPECT_TRUE(session.IsGroupCurrent(DriveSession::kDriveNonVolatile));
}

// A save into a write-protected file, or one the controller cannot write, keeps the project
// where it was; the box says why the folder refused the file.
TEST_F(SessionOperationsEndToEndTest, AFailedSaveKeepsTheProjectAndSaysWhy)
{
    ASSERT_TRUE(Manager().Connect(nullptr));
    const std::string readOnly = (folder.Path() / "locked.qxf").string();
    {
        std::ofstream(readOnly) << "[locked]\n";
    }
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    shell.saveFile = readOnly;
    operations.SetSaveAs(true);
    EXPECT_FALSE(Manager().Save(&Session()));
    EXPECT_EQ(shell.boxes, std::vector<std::string>{"Can not save project to file. File is read only."});

    shell.saveFile = (folder.Path() / "no such folder" / "drive.qxf").string();
    operations.SetSaveAs(true);
    EXPECT_FALSE(Manager().Save(&Session()));
    const std::vector<std::string> told = recorded.Texts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("Failed project save to " + shell.saveFile + ":\n" + std::strerror(ENOENT)),
              std::string::npos)
        << told[0];
    EXPECT_TRUE(shell.recentFiles.empty());
    EXPECT_TRUE(operations.GetProjectPath().empty());
    EXPECT_TRUE(operations.GetProjectFileName().empty());
    EXPECT_FALSE(Session().IsGroupCurrent(DriveSession::kProjectFile));
    EXPECT_EQ(shell.openWaitDialogs, 0);
}

}  // namespace
}  // namespace jov::setup::qor::drive
