// The program's long drive operations over the simulated drive on a paced serial line: each runs
// off the user-interface thread behind its window, which keeps painting while the event loop
// runs on; store and restore tell the user how they ended.

#include "AppFixture.h"
#include "PaintProbe.h"

#include "app/CSynchronizeDataDialog.h"
#include "app/CWaitDialog.h"
#include "app/frame/DriveStatusBar.h"
#include "app/session/HostDriveSession.h"
#include "app/session/SessionConnect.h"
#include "config/cache/CacheEditor.h"
#include "control/ControlTestSupport.h"
#include "framework/CommandIds.h"

#include <filesystem>
#include <thread>

namespace {

namespace cmd = jov::mfcext::mvc::cmd;
namespace host = jov::motion::host;
namespace cfg = jov::motion::drive::config;
using jov::mfcext::mvc::DriveSession;
using jov::setup::qor::drive::HostDriveSession;
using jov::setup::qor::drive::SessionConnect;

using qortest::kLongestUnpaintedMs;
using qortest::PaintProbe;

class LongOperationTest : public qortest::AppFixture {
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        ASSERT_TRUE(Start());
        Settle();
        app_.Connector().SetConnectDialog([this](HostDriveSession& session) {
            SessionConnect::DialogAnswer answer;
            std::string error;
            answer.accepted =
                session.ConnectDrive(served.Channel(), 1, error) && session.SetAccessMode(DriveSession::kReadWrite);
            EXPECT_TRUE(answer.accepted) << error;
            return answer;
        });
    }
    void TearDown() override
    {
        if (app_.CurrentSession() != nullptr && app_.CurrentSession()->IsConnected())
            app_.CurrentSession()->Disconnect();
        AppFixture::TearDown();
    }

    std::int16_t DriveValue()
    {
        std::int16_t value = 0;
        EXPECT_TRUE(served.Catalogue().Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::int16_t>(94, 1, value); }));
        return value;
    }
    void SetDriveValue(std::int16_t value)
    {
        ASSERT_TRUE(served.Catalogue().Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.setValue<std::int16_t>(94, 1, value); }));
    }
    std::int16_t CachedValue()
    {
        std::int16_t value = 0;
        EXPECT_TRUE(app_.CurrentSession()->GetCacheEditor()->getValue<std::int16_t>(94, 1, value));
        return value;
    }
    QStringList BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : boxes_)
            texts << box.text;
        return texts;
    }

    // The drive keeps what it stores in a file of the sandbox.
    std::filesystem::path MemoryFile() const { return sandbox_.Path(QStringLiteral("drive.nvm")).toStdString(); }
    jov::motion::drivesim::CatalogueDriveSettings DriveSettings() const
    {
        jov::motion::drivesim::CatalogueDriveSettings settings;
        settings.memory.file = MemoryFile();
        return settings;
    }

    host::testing::ServedDrive served{host::testing::Line::PseudoTerminal, DriveSettings()};
};

// Connecting uploads the drive's configuration over the serial line, about as long as an engineer
// waits for it; store and restore wait for the drive's memory. All that time the window painting
// says what is going on, and the rest of the program is inert but paints as well.
TEST_F(LongOperationTest, UploadStoreAndRestoreKeepTheirWindowsPainting)
{
    {
        PaintProbe<jov::setup::qor::CSynchronizeProgress> probe;
        app_.OnConnectCommand();
        ASSERT_NE(app_.CurrentSession(), nullptr);
        ASSERT_TRUE(app_.CurrentSession()->IsConnected());
        EXPECT_TRUE(app_.CurrentSession()->IsGroupCurrent(DriveSession::kDriveNonVolatile)) << "uploaded";
        EXPECT_EQ(probe.Showings(), 1);
        EXPECT_GT(probe.ShownMs(), 3 * kLongestUnpaintedMs) << "a long upload";
        EXPECT_LT(probe.LongestGapMs(), kLongestUnpaintedMs);
        EXPECT_GE(probe.Paints(), 2);
    }
    EXPECT_EQ(CachedValue(), DriveValue());

    // What the drive runs now goes into its memory; the user is told when that is done.
    SetDriveValue(5);
    boxes_.clear();
    {
        PaintProbe<jov::setup::qor::CWaitDialog> probe;
        app_.OnSessionCommand(cmd::StoreToDrive);
        EXPECT_EQ(probe.Showings(), 1);
        EXPECT_LT(probe.LongestGapMs(), kLongestUnpaintedMs);
        EXPECT_GE(probe.Paints(), 2);
    }
    EXPECT_EQ(BoxTexts(), QStringList{"The drive's settings are stored in its non-volatile memory."});
    EXPECT_TRUE(app_.CurrentSession()->IsGroupCurrent(DriveSession::kDriveNonVolatile));
    Settle();
    EXPECT_TRUE(Frame().StatusPanes().IsPolling(jov::setup::qor::DriveStatusBar::DriveTimer))
        << "the drive is polled again once the store is done";

    // The restore brings it back into the drive and into the program.
    SetDriveValue(9);
    app_.CurrentSession()->MarkProjectSaved();  // nothing to save first
    boxes_.clear();
    {
        PaintProbe<jov::setup::qor::CWaitDialog> probe;
        app_.OnSessionCommand(cmd::RestoreFromDrive);
        EXPECT_EQ(probe.Showings(), 1);
        EXPECT_LT(probe.LongestGapMs(), kLongestUnpaintedMs);
        EXPECT_GE(probe.Paints(), 2);
    }
    EXPECT_EQ(BoxTexts(), (QStringList{"Press OK to restore drive parameters to the value in non-volatile memory.",
                                       "The drive's settings were restored from its non-volatile memory."}));
    EXPECT_EQ(DriveValue(), 5);
    EXPECT_EQ(CachedValue(), 5);
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
}

// A store the drive refuses (its memory cannot be written) ends with a word to the user, and the
// drive's memory counts as behind.
TEST_F(LongOperationTest, AFailedStoreSaysSo)
{
    app_.OnConnectCommand();
    ASSERT_NE(app_.CurrentSession(), nullptr);
    ASSERT_TRUE(app_.CurrentSession()->IsConnected());
    SetDriveValue(5);
    app_.CurrentSession()->RefreshGroupState(DriveSession::kDriveParameters);
    ASSERT_TRUE(std::filesystem::create_directory(MemoryFile()));
    boxes_.clear();

    app_.OnSessionCommand(cmd::StoreToDrive);
    ASSERT_FALSE(boxes_.empty());
    // The drive fails its store without a reply the host can read, and the link goes with it: what
    // the drive stored is not known.
    EXPECT_TRUE(BoxTexts().contains("The connection to the drive was lost while it stored its settings: the store "
                                    "may or may not have completed.\nConnect again and store once more before the "
                                    "drive is reset or switched off."))
        << BoxTexts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(boxes_.back().icon, QMessageBox::Critical);
    EXPECT_FALSE(app_.CurrentSession()->IsGroupCurrent(DriveSession::kDriveNonVolatile));
}

}  // namespace

// The paint probes count a thread that sleeps or works as standing still, and leave out only the
// time it waited for a processor: a thread that blocks for 150 ms stood still for all of it, less
// what another thread of the process waited for a processor meanwhile (the clock cannot tell that
// the sleeper did not wait for that one: on a loaded machine a few milliseconds).
TEST(StandstillClockTest, ABlockedThreadStandsStillForAllOfItsBlock)
{
    qortest::StandstillClock clock;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_GE(clock.Tick(), std::chrono::milliseconds(125));
    EXPECT_LT(clock.Tick(), std::chrono::milliseconds(150));
}
