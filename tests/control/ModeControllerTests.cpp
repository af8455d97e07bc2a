// The mode and bridge controllers on a simulated drive reached over UDP: the
// drive reports its supervisor state and takes the commands in its control
// objects.

#include "control/ControlTestSupport.h"

#include "config/cache/CacheEditor.h"
#include "config/support/DebugLog.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace jov::motion::host::control {
namespace {

using testing::ConnectedController;
using testing::Line;
using testing::NativeDrive;
using testing::ServedDrive;
namespace cfg = drive::config;

class ModeControllerTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(connected.Connect()); }

    // Sets a status bit the drive reports.
    void SetDriveStatus(int word, unsigned field, unsigned short value)
    {
        served.Catalogue().Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
            EXPECT_TRUE(editor.setField<unsigned short>(13, word, field, value));
            return true;
        });
    }
    std::uint16_t DriveWord(int objectId, int parameterId)
    {
        std::uint16_t value = 0;
        served.Catalogue().Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(objectId, parameterId, value); });
        return value;
    }

    ServedDrive served{Line::Udp, NativeDrive()};
    ConnectedController connected{served.Channel()};
    ChannelResources& link = *connected.controller.GetHostResources().GetLink(0);
};

TEST_F(ModeControllerTest, SupervisorsStartOnceAndStopUnlessBusy)
{
    ModeController& modes = link.GetModeController();
    EXPECT_NE(dynamic_cast<JOVModeController*>(&modes), nullptr) << "a native link";
    EXPECT_FALSE(modes.ChangeSupervisor(2)) << "a basic mode is no supervisor";
    ASSERT_TRUE(modes.ChangeSupervisor(supervisor::kHoming));
    const int requests = served.Drive().Server().Counters().requests;
    EXPECT_TRUE(modes.ChangeSupervisor(supervisor::kHoming));
    EXPECT_EQ(served.Drive().Server().Counters().requests, requests) << "already running: the drive is not asked";
    EXPECT_EQ(modes.GetActiveSupervisor(), supervisor::kHoming);

    SetDriveStatus(4, 12, 1);  // "Home Active"
    EXPECT_FALSE(modes.DeactivateSupervisor());
    EXPECT_EQ(modes.GetActiveSupervisor(), supervisor::kHoming);
    SetDriveStatus(4, 12, 0);
    EXPECT_TRUE(modes.DeactivateSupervisor());
    EXPECT_EQ(modes.GetActiveSupervisor(), supervisor::kNone);
    EXPECT_EQ(DriveWord(111, 1), 0) << "the saved basic mode is back";

    SetDriveStatus(3, 11, 1);  // "Phase Detect Active": the drive runs a supervisor of its own
    EXPECT_TRUE(modes.RefreshSupervisor());
    EXPECT_EQ(modes.GetActiveSupervisor(), supervisor::kPhaseDetect);
    EXPECT_FALSE(modes.ChangeSupervisor(supervisor::kJog));
}

TEST_F(ModeControllerTest, NativeConfigurationIsCheckedBeforeItIsWritten)
{
    ModeController& modes = link.GetModeController();
    const int writes = served.Drive().Server().Counters().writesApplied;
    EXPECT_FALSE(modes.ConfigureSupervisor({0, 5, 0, 0, 0}, 2)) << "F1 holds 0 to 4";
    EXPECT_EQ(served.Drive().Server().Counters().writesApplied, writes);
    EXPECT_TRUE(modes.ConfigureSupervisor({1, 4, 2, 3, 1}, 2));
    // Below protocol index 17: the word, then the mode code, as two parameters.
    EXPECT_EQ(DriveWord(111, 0), 1 | (4 << 1) | (2 << 4) | (3 << 8) | (1 << 13));
    EXPECT_EQ(DriveWord(111, 1), 2);
}

TEST(CANOpenModeTableTest, ModesOfOperation)
{
    struct Case {
        ModeConfiguration configuration;
        int mode;
        int expected;
    };
    const Case cases[] = {
        {{0, 4, 4, 0, 0}, 2, 1},   {{1, 4, 1, 0, 0}, 3, 199}, {{0, 3, 3, 0, 0}, 8, 6},
        {{0, 1, 1, 0, 0}, 6, 221}, {{0, 0, 0, 0, 0}, 1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CANOpenModeController::FindModeOfOperation(c.configuration, c.mode), c.expected) << c.mode;
}

TEST_F(ModeControllerTest, NativeBridgeCommandsAreFieldsOfTheAmplifierControl)
{
    BridgeController& bridge = link.GetBridgeController();
    EXPECT_NE(dynamic_cast<JOVBridgeController*>(&bridge), nullptr) << "a native link";
    EXPECT_FALSE(bridge.IsEnabled());
    EXPECT_TRUE(bridge.IsPositiveLimitClear());
    EXPECT_TRUE(bridge.SetLimitFlags(true, false)) << "applied at the next enable";

    EXPECT_TRUE(bridge.SetEnable(true));
    EXPECT_TRUE(bridge.IsEnabled());
    EXPECT_EQ(DriveWord(19, 0) & ((1u << 0) | (1u << 10) | (1u << 11)), 1u << 11)
        << "enabled, the negative limit blocked";
    EXPECT_TRUE(bridge.SetStop(true));
    EXPECT_NE(DriveWord(19, 0) & (1u << 6), 0u);
    EXPECT_TRUE(bridge.SetEnable(false));
    EXPECT_NE(DriveWord(19, 0) & 1u, 0u);

    SetDriveStatus(0, 0, 1);   // "Bridge Active"
    SetDriveStatus(5, 11, 1);  // "Software Positive Limit"
    bridge.Refresh();
    EXPECT_TRUE(bridge.IsEnabled());
    EXPECT_FALSE(bridge.IsPositiveLimitClear());
    EXPECT_TRUE(bridge.IsNegativeLimitClear());
}

// The host's cache may hold an older control word than the drive (a project opened before
// connecting leaves its own there, saved with the bridge enabled): a stop or an enable edits the
// drive's word, so a stop never enables a disabled drive.
TEST_F(ModeControllerTest, ABridgeCommandEditsTheDrivesControlWordNotTheCaches)
{
    BridgeController& bridge = link.GetBridgeController();
    ASSERT_TRUE(bridge.SetEnable(false));
    cfg::CacheEditor& cache = *connected.controller.GetHostResources().GetCacheEditor();
    ASSERT_TRUE(cache.setValue<std::uint16_t>(19, 0, 0)) << "an enabled word, not stopped";
    EXPECT_TRUE(bridge.SetStop(true));
    EXPECT_NE(DriveWord(19, 0) & 1u, 0u) << "still disabled";
    EXPECT_NE(DriveWord(19, 0) & (1u << 6), 0u) << "stopped";

    ASSERT_TRUE(cache.setValue<std::uint16_t>(19, 0, 0));
    EXPECT_TRUE(bridge.SetEnable(true));
    EXPECT_NE(DriveWord(19, 0) & (1u << 6), 0u) << "the stop the drive holds stays";
}

// The motion pages' poll workers ask whether the bridge is on while the user-interface thread
// switches it and refreshes the controller's flags.
TEST_F(ModeControllerTest, TheBridgeStateIsAskedOnOneThreadWhileAnotherSwitchesIt)
{
    BridgeController& bridge = link.GetBridgeController();
    std::atomic<bool> done{false};
    std::atomic<int> asked{0};
    std::thread poll([&] {
        while (!done) {
            static_cast<void>(bridge.IsEnabled());
            static_cast<void>(bridge.IsPositiveLimitClear());
            ++asked;
        }
    });
    // The switching starts once the poll runs: on a busy machine the thread may start late.
    while (asked == 0)
        std::this_thread::yield();
    for (int round = 0; round < 3; ++round) {
        EXPECT_TRUE(bridge.SetEnable(true));
        EXPECT_TRUE(bridge.SetLimitFlags(round % 2 == 0, true));
        EXPECT_TRUE(bridge.SetEnable(false));
        bridge.Refresh();
    }
    done = true;
    poll.join();
    EXPECT_GT(asked, 0);
    EXPECT_FALSE(bridge.IsEnabled()) << "the drive reports the bridge off";
}

TEST(Cia402StatuswordTest, DecodesTheProfilesStates)
{
    using B = CANOpenBridgeController;
    struct Case {
        std::uint16_t statusword;
        B::State state;
    };
    const Case cases[] = {
        {0x0000, B::kNotReadyToSwitchOn},
        {0x0040, B::kSwitchOnDisabled},
        {0x0221, B::kReadyToSwitchOn},
        {0x0233, B::kSwitchedOn},
        {0x0637, B::kOperationEnabled},
        {0x0007, B::kQuickStopActive},
        {0x0008, B::kFault},
        {0x000F, B::kUnknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(B::DecodeStatusword(c.statusword), c.state) << c.statusword;
}

}  // namespace
}  // namespace jov::motion::host::control
