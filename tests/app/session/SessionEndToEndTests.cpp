// A drive worked on end to end through the session layer, on the simulated drive over UDP.

#include "app/session/SessionTestSupport.h"

#include "config/cache/CacheEditor.h"
#include "control/resources/HostResources.h"

#include <gtest/gtest.h>

namespace jov::setup::qor::drive {
namespace {

using mfcext::mvc::DriveSession;
using testing::RecordedEnvironment;
using testing::TemporaryFolder;
namespace host = motion::host;

constexpr int kProtocolIndex = 13;

std::int16_t DriveValue(host::testing::ServedDrive& served, int object, int parameter)
{
    std::int16_t value = 0;
    served.Catalogue().Dictionary().WithEditor([&](motion::drive::config::CacheEditor& editor) {
        return editor.getValue<std::int16_t>(object, parameter, value);
    });
    return value;
}

TEST(SessionEndToEndTest, ConnectUploadAndDownloadThroughTheSession)
{
    TemporaryFolder folder("qor-session");
    RecordedEnvironment recorded(folder.Path());
    motion::drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = kProtocolIndex;
    host::testing::ServedDrive served(host::testing::Line::Udp, settings);

    HostDriveSession session(recorded.environment);
    session.InitPresence();
    std::string error;
    ASSERT_TRUE(session.ConnectDrive(served.Channel(), 1, error)) << error;
    EXPECT_TRUE(session.SetAccessMode(DriveSession::kReadWrite));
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

}  // namespace
}  // namespace jov::setup::qor::drive
