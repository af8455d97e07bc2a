// The commanders on a simulated drive reached over UDP: the test mode is
// entered with the bridge enabled only once its supervisor runs, and a
// failed step leaves the bridge disabled.

#include "control/ControlTestSupport.h"

#include "config/cache/CacheEditor.h"
#include "control/commanders/DriveCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

namespace jov::motion::host::control {
namespace {

using testing::ConnectedController;
using testing::Line;
using testing::NativeDrive;
using testing::ServedDrive;
namespace cfg = drive::config;

// Each test gets a served drive, a controller connected to it and a commander on that controller.
// The test then compares what the commander reports with what the drive's own dictionary holds. A
// failed connection in SetUp is fatal, so the test body does not run on an unconnected commander.
class CommanderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(connected.Connect()); }

    // Writes a status field straight into the drive's dictionary, past the host. The host learns
    // of it when it next reads the status, so a test calls RefreshSupervisor() before it relies on
    // the change.
    void SetDriveStatus(int word, unsigned field, unsigned short value)
    {
        served.Catalogue().Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
            EXPECT_TRUE(editor.setField<unsigned short>(13, word, field, value));
            return true;
        });
    }
    // Bit 0 of the drive's AmplifierControl word holds the bridge disabled.
    bool DriveBridgeDisabled()
    {
        // If the read fails the value stays 0, which this helper reports as a bridge that is not
        // disabled.
        std::uint16_t value = 0;
        served.Catalogue().Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(19, 0, value); });
        return (value & 1u) != 0;
    }

    // The order of declaration matters: the controller needs the served channel and the commander
    // needs the controller. Destruction runs the other way, so the drive goes last.
    ServedDrive served{Line::Udp, NativeDrive()};
    ConnectedController connected{served.Channel()};
    WaveformCommander commander{&connected.controller};
};

TEST_F(CommanderTest, TestModeSelectsItsSupervisorBeforeTheBridgeIsEnabled)
{
    ASSERT_TRUE(commander.IsConnected());
    ASSERT_NE(commander.GetModeController(), nullptr);
    ModeController& modes = *commander.GetModeController();
    EXPECT_FALSE(commander.CanCommand());

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(commander.ActivateTestMode(1, true));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "the bridge settles";
    EXPECT_EQ(modes.GetActiveSupervisor(), supervisor::kTestMode);
    EXPECT_TRUE(commander.IsSupervisorInMode1Or6());
    EXPECT_TRUE(commander.CanCommand());
    EXPECT_FALSE(DriveBridgeDisabled());

    // The request counter is taken just before the refused call. An equal count afterwards proves
    // that the refusal was decided on the host.
    const int requests = served.Drive().Server().Counters().requests;
    EXPECT_FALSE(commander.ActivateTestMode(4, true)) << "a test mode is already on";
    EXPECT_EQ(served.Drive().Server().Counters().requests, requests) << "and nothing is sent";

    EXPECT_TRUE(commander.StopTestMode(true));
    EXPECT_EQ(modes.GetActiveSupervisor(), supervisor::kNone);
    EXPECT_TRUE(DriveBridgeDisabled());
    EXPECT_FALSE(commander.CanCommand());

    // The shaped targets run the other test-mode supervisor; without the
    // cycle flag the bridge is left as it is.
    ASSERT_TRUE(commander.ActivateTestMode(4, false));
    EXPECT_EQ(modes.GetActiveSupervisor(), supervisor::kTestModeShaped);
    EXPECT_TRUE(DriveBridgeDisabled());
    EXPECT_TRUE(commander.StopTestMode(false));
    EXPECT_TRUE(connected.Failures().empty());
}

TEST_F(CommanderTest, FailedSupervisorChangeLeavesTheBridgeDisabled)
{
    BridgeController& bridge = *commander.GetBridgeController();
    // The bridge is switched on first, so that finding it disabled below is the work of the failed
    // activation and not the state the drive started in.
    ASSERT_TRUE(bridge.SetEnable(true));
    ASSERT_FALSE(DriveBridgeDisabled());

    SetDriveStatus(3, 11, 1);  // "Phase Detect Active": the drive runs a supervisor of its own
    ASSERT_TRUE(commander.GetModeController()->RefreshSupervisor());
    EXPECT_FALSE(commander.ActivateTestMode(0, true));
    EXPECT_TRUE(DriveBridgeDisabled());
    EXPECT_FALSE(bridge.IsEnabled());
    EXPECT_EQ(commander.GetModeController()->GetActiveSupervisor(), supervisor::kPhaseDetect);
}

TEST_F(CommanderTest, SupervisorStatusIsReadFromTheDrive)
{
    ModeConfiguration configuration = DriveCommander::kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    EXPECT_TRUE(commander.ReadSupervisorStatus(configuration, mode, status));
    EXPECT_NE(configuration.f0, 2);
}

TEST(CommanderWithoutDriveTest, RefusesOrDoesNothing)
{
    // This controller is never connected, so the commander has no mode or bridge controller to
    // hand out. Stopping a test mode still succeeds, as there is nothing to stop.
    DriveController controller;
    WaveformCommander commander(&controller);
    EXPECT_FALSE(commander.IsConnected());
    EXPECT_EQ(commander.GetModeController(), nullptr);
    EXPECT_EQ(commander.GetBridgeController(), nullptr);
    EXPECT_FALSE(commander.ActivateTestMode(0, true)) << "nothing was switched";
    EXPECT_TRUE(commander.StopTestMode(false));
    ModeConfiguration configuration = DriveCommander::kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    EXPECT_FALSE(commander.ReadSupervisorStatus(configuration, mode, status));
    // ADD_FAILURE is reached if no exception comes. An exception of a type not derived from
    // std::runtime_error passes this handler and fails the test as well.
    try {
        commander.CreateRequester();
        ADD_FAILURE() << "a request handle without a connection";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "No connection");
    }
}

TEST(CommanderWaitTest, WaitsAtLeastTheTimeAsked)
{
    const auto start = std::chrono::steady_clock::now();
    // A wait of zero must simply return. The check has a lower bound and no upper one, so a busy
    // machine cannot fail it.
    DriveCommander::WaitMilliseconds(0);
    DriveCommander::WaitMilliseconds(20);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

}  // namespace
}  // namespace jov::motion::host::control
