// The CANopen mode and bridge controllers on a simulated drive with a motor,
// reached over EtherCAT as the program reaches one: the EtherCAT plug-in's
// master sends its frames through a raw socket on one end of a veth pair, and
// a simulated slave on the other end serves the moving drive's dictionary as
// its CoE objects. The bridge controller walks the drive through its CiA 402
// states and the motor turns. The drive's clock is in the test's hand. The
// tests need a network namespace of their own (root or CAP_SYS_ADMIN) and are
// skipped where they cannot have one.

#include "control/ControlTestSupport.h"

#include "config/cache/ObjectIds.h"
#include "channel/EtherCATChannel.h"
#include "channel/ICommInterface.h"
#include "channel/StatusClass.h"
#include "config/cache/CacheEditor.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "ecatsim/DriveCoeDictionary.h"
#include "ecatsim/NetworkServer.h"
#include "plugins/ecatlink/NetworkNamespace.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace jov::motion::host::control {
namespace {

using std::chrono::milliseconds;
using testing::ConnectedController;
using State = CANOpenBridgeController::State;

// The station address the master gives the first slave on the line.
constexpr int kFirstStation = 0x1001;
using jov::motion::drive::config::kCANOpenStatus;
constexpr std::uint16_t kStateBits = 0x6F;
constexpr std::uint16_t kVoltageEnabled = 0x10;
constexpr std::uint16_t kRemote = 0x200;
constexpr std::uint16_t kTargetReached = 0x400;

// The interface id of a drive on EtherCAT.
constexpr std::uint16_t kEtherCatInterface = 16;

drivesim::CatalogueDriveSettings TunedForEtherCat(const drivesim::SimulationSettings& motion)
{
    drivesim::CatalogueDriveSettings settings;
    settings.identity.interfaceId = kEtherCatInterface;
    drivesim::MovingDrive::Prepare(settings, motion);
    return settings;
}

// The moving drive as the only slave of a network served on the slave end of
// the pair, and a drive controller connected to it through the master end.
// Made inside the namespace: the sockets belong to the namespace they were
// made in.
class EtherCatDrive {
public:
    EtherCatDrive()
    {
        network->AddSlave({}, std::make_shared<ecatsim::DriveCoeDictionary>(moving.Store()));
        channel.SetAdapterName("ecm0");
        channel.SetCycleTime(0.002);
    }

    bool Connect() { return server.IsServing() && connected.Connect(); }
    ChannelResources& Link() { return *connected.controller.GetHostResources().GetLink(0); }
    CANOpenBridgeController* Bridge() { return dynamic_cast<CANOpenBridgeController*>(&Link().GetBridgeController()); }
    CANOpenModeController* Modes() { return dynamic_cast<CANOpenModeController*>(&Link().GetModeController()); }

    // The statusword as the bridge controller last read it into the cache.
    std::uint16_t Statusword()
    {
        State state = State::kUnknown;
        Bridge()->ReadState(state);
        std::uint16_t word = 0;
        Link().GetOwner()->GetCacheEditor()->getValue<std::uint16_t>(kCANOpenStatus, 0, word);
        return word;
    }
    State ReadState()
    {
        State state = State::kUnknown;
        Bridge()->ReadState(state);
        return state;
    }

    // Objects of the drive the program's cache has no place for (targets and
    // actual values), read and written as a controller's process data would.
    template <typename T>
    T Read(std::uint16_t index)
    {
        T value{};
        int received = 0;
        EXPECT_EQ(Link().GetChannel()->ReadObject(index, 0, &value, sizeof value, &received),
                  fieldbus::status_class::Success);
        return value;
    }
    template <typename T>
    void Write(std::uint16_t index, T value)
    {
        EXPECT_EQ(Link().GetChannel()->WriteObject(index, 0, &value, sizeof value), fieldbus::status_class::Success);
    }
    // Runs the motor until the condition holds, at most for the time given.
    bool RunUntil(const std::function<bool()>& condition, milliseconds limit)
    {
        for (milliseconds run{0}; run < limit; run += milliseconds(10)) {
            if (condition())
                return true;
            clock.Advance(milliseconds(10));
        }
        return condition();
    }

    drivesim::SimulationSettings motion;
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{TunedForEtherCat(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    std::shared_ptr<ecatsim::SimulatedNetwork> network = ecatsim::SimulatedNetwork::Create();
    ecatsim::NetworkServer server{network, "ecs0"};
    fieldbus::EtherCATChannel channel;
    ConnectedController connected{channel, kFirstStation};
};

// Runs body on a connected drive inside a namespace of its own; skips the
// test where no namespace can be made.
void OnEtherCatDrive(const std::function<void(EtherCatDrive&)>& body)
{
    const fieldbus::ecatlink::testing::SlowLineSettings slowLine;
    std::string whyNot;
    const bool ran = fieldbus::ecatlink::testing::RunWithVethPair(
        "ecm0", "ecs0",
        [&] {
            EtherCatDrive drive;
            ASSERT_TRUE(drive.server.IsServing()) << drive.server.Error();
            ASSERT_TRUE(drive.Connect());
            ASSERT_NE(drive.Bridge(), nullptr) << "an EtherCAT link drives the CiA 402 states";
            ASSERT_NE(drive.Modes(), nullptr);
            body(drive);
        },
        whyNot);
    if (!ran)
        GTEST_SKIP() << whyNot;
}

TEST(Cia402EtherCatTest, BridgeWalksToOperationEnabledAndTheMotorTurns)
{
    OnEtherCatDrive([](EtherCatDrive& drive) {
        CANOpenBridgeController& bridge = *drive.Bridge();
        EXPECT_EQ(drive.ReadState(), State::kSwitchOnDisabled);
        EXPECT_FALSE(bridge.IsEnabled());
        // Cyclic synchronous velocity: F0 0, F1 2, F2 3 in a basic mode.
        ASSERT_TRUE(drive.Modes()->SelectSupervisor({0, 2, 3, 0, 0}, 2));
        EXPECT_EQ(drive.Read<std::int8_t>(0x6061), 9);

        ASSERT_TRUE(bridge.SetEnable(true));
        EXPECT_TRUE(bridge.IsEnabled());
        const std::uint16_t enabled = drive.Statusword();
        EXPECT_EQ(enabled & kStateBits, 0x27);
        EXPECT_EQ(enabled & (kVoltageEnabled | kRemote), kVoltageEnabled | kRemote) << "as a powered drive shows it";
        EXPECT_EQ(drive.Read<std::uint16_t>(0x6040), 0x0F) << "both software limits clear: no limit bits";
        bool bridgeActive = false;
        bool positiveClear = false;
        bool negativeClear = false;
        EXPECT_TRUE(bridge.ReadBridgeState(bridgeActive, positiveClear, negativeClear));
        EXPECT_TRUE(bridgeActive);

        const std::int32_t speed = 4 * 16384 * 10;  // ten turns a second
        drive.Write<std::int32_t>(0x60FF, speed);
        EXPECT_TRUE(drive.RunUntil([&] { return (drive.Statusword() & kTargetReached) != 0; }, milliseconds(1000)));
        EXPECT_NEAR(drive.Read<std::int32_t>(0x606C), speed, 0.05 * speed);
        const std::int32_t start = drive.Read<std::int32_t>(0x6064);
        drive.clock.Advance(milliseconds(100));
        EXPECT_NEAR(drive.Read<std::int32_t>(0x6064) - start, speed / 10, 0.05 * speed);

        // A quick stop brings the motor to rest and disables the drive; it cannot be released meanwhile.
        ASSERT_TRUE(bridge.SetStop(true));
        EXPECT_EQ(drive.ReadState(), State::kQuickStopActive);
        EXPECT_FALSE(bridge.SetStop(false));
        EXPECT_FALSE(bridge.SetEnable(true)) << "no walk out of quick stop active";
        EXPECT_TRUE(drive.RunUntil([&] { return drive.ReadState() == State::kSwitchOnDisabled; }, milliseconds(2000)));
        EXPECT_NEAR(drive.Read<std::int32_t>(0x606C), 0, 0.05 * speed);
        EXPECT_TRUE(bridge.SetEnable(false));
        EXPECT_FALSE(bridge.IsEnabled());
    });
}

TEST(Cia402EtherCatTest, AFaultIsResetOnARisingEdgeAndTheBridgeComesBack)
{
    OnEtherCatDrive([](EtherCatDrive& drive) {
        CANOpenBridgeController& bridge = *drive.Bridge();
        // Cyclic synchronous position: F0 0, F1 4, F2 3 in a basic mode.
        ASSERT_TRUE(drive.Modes()->SelectSupervisor({0, 4, 3, 0, 0}, 2));
        ASSERT_TRUE(bridge.SetEnable(true));
        // A controlword with bit 7 set changes nothing in operation enabled, but
        // a fault reset after it is no rising edge unless the bit goes low first.
        ASSERT_TRUE(bridge.WriteControlword(0x8F));
        EXPECT_EQ(drive.ReadState(), State::kOperationEnabled);

        // A position target beyond the following-error window faults the drive.
        drive.Write<std::uint32_t>(0x6065, 1000);
        drive.Write<std::int32_t>(0x607A, drive.Read<std::int32_t>(0x6064) + 50000);
        EXPECT_TRUE(drive.RunUntil([&] { return drive.ReadState() == State::kFault; }, milliseconds(100)));
        EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), 0x8611);
        EXPECT_EQ(drive.Statusword() & kVoltageEnabled, kVoltageEnabled);

        ASSERT_TRUE(bridge.SetEnable(true));
        EXPECT_EQ(drive.ReadState(), State::kOperationEnabled);
        EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), 0) << "the fault reset cleared the error code";
        EXPECT_TRUE(bridge.SetEnable(false));
        EXPECT_EQ(drive.ReadState(), State::kSwitchOnDisabled);
    });
}

}  // namespace
}  // namespace jov::motion::host::control
