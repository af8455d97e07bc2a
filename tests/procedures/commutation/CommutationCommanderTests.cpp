// The commutation procedures' commander on a simulated drive with a motor,
// reached over UDP. The drive's clock is in the test's hand: every pause the
// commander takes moves it on by as much.

#include "control/ControlTestSupport.h"

#include "config/cache/CacheEditor.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "model/DriveModelRegistry.h"
#include "procedures/commutation/CommutationCommander.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>

namespace jov::motion::host::AutoComm {
namespace {

using drive::transfer::TransferSet;
using std::chrono::milliseconds;
namespace cfg = drive::config;

constexpr int kModeState = 112;
constexpr int kCommanderObject = 133;
constexpr int kCommutationModeCode = 15;

// In front of the drive: refuses the writes a test names.
class RefusingStore : public drivesim::ObjectStoreDecorator {
public:
    RefusingStore(drivesim::IObjectStore& next, drivesim::CatalogueDictionary& dictionary)
        : ObjectStoreDecorator(next), dictionary_(dictionary)
    {}

    drivesim::StoreResult Write(drivesim::ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        const drivesim::EntryTarget* target = drivesim::EntryTargetOf(dictionary_, address, true);
        std::function<bool(int, std::span<const std::uint8_t>)> refuse;
        {
            std::lock_guard lock(lock_);
            refuse = refuseWrite_;
        }
        if (target != nullptr && refuse && refuse(target->objectId, data))
            return {drivesim::StoreStatus::Refused, 5};
        return Next().Write(address, data);
    }

    void RefuseWrites(std::function<bool(int, std::span<const std::uint8_t>)> refuse)
    {
        std::lock_guard lock(lock_);
        refuseWrite_ = std::move(refuse);
    }

private:
    drivesim::CatalogueDictionary& dictionary_;
    std::mutex lock_;
    std::function<bool(int, std::span<const std::uint8_t>)> refuseWrite_;
};

drivesim::CatalogueDriveSettings TunedFor(const drivesim::SimulationSettings& motion)
{
    drivesim::CatalogueDriveSettings settings;
    settings.protocolIndex = cfg::kLastProtocolVersion;
    drivesim::MovingDrive::Prepare(settings, motion);
    return settings;
}

drivesim::SimulationSettings MotorWithOffset()
{
    drivesim::SimulationSettings motion;
    motion.hardware.electricalOffset = 30;
    return motion;
}

// A drive with a motor, connected and uploaded, with its drive model read.
class ProcedureCommanderTest : public ::testing::Test {
protected:
    ProcedureCommanderTest()
    {
        TransferSet::SetEnvironment(&host, &factory);
        channel.SetAddress(0x7F000001);
        channel.SetPort(served.server.Port());
        ready = connected.Connect() && connected.controller.UploadAll() == 1;
    }
    void SetUp() override
    {
        ASSERT_TRUE(ready);
        TransferSet* transfers = TransferSet::Get(&connected.controller);
        for (const int group : {18, 38, 14}) {
            transfers->EnsureTransfer(group);
            transfers->TransferFromCache(group, 0);
            transfers->SyncTransfer(group);
        }
    }
    void TearDown() override
    {
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        drive::model::ReleaseAllDriveModels();
    }

    std::unique_ptr<Post1_0CommutationCommander> MakeCommander()
    {
        std::unique_ptr<ICommutationCommander> made =
            CreateCommutationCommander(&connected.controller.GetHostResources());
        auto* commander = dynamic_cast<Post1_0CommutationCommander*>(made.get());
        if (commander == nullptr)
            return nullptr;
        made.release();
        commander->SetPause([this](milliseconds time) { clock.Advance(time); });
        return std::unique_ptr<Post1_0CommutationCommander>(commander);
    }

    std::uint16_t ModeCode()
    {
        std::uint16_t value = 0;
        catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(kModeState, 1, value); });
        return value;
    }
    template <typename Access>
    auto Simulation(Access access)
    {
        return moving.Motion().With(access);
    }
    bool BridgeOn()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
    }
    // Lets the drive's time pass until the commander's action is over.
    void WaitIdle(ICommutationCommander& commander)
    {
        for (int step = 0; step < 1000 && commander.IsBusy(); ++step)
            clock.Advance(milliseconds(10));
        ASSERT_FALSE(commander.IsBusy());
    }

    drivesim::SimulationSettings motion = MotorWithOffset();
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{TunedFor(motion), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    RefusingStore refusing{moving.Store(), catalogue.Dictionary()};
    drivesim::RunningUdpDrive served{refusing, "127.0.0.1", 0};
    fieldbus::EthernetChannel channel;
    host::testing::ConnectedController connected{channel};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
    bool ready = false;
};

// Signed difference a - b of two electrical angles, in -180..180.
double AngleDifference(double a, double b)
{
    return std::remainder(a - b, 360.0);
}

TEST_F(ProcedureCommanderTest, InitializeMovesTheFieldAndShutdownGivesTheDriveBack)
{
    std::unique_ptr<Post1_0CommutationCommander> commander = MakeCommander();
    ASSERT_NE(commander, nullptr);
    const std::uint16_t modeBefore = ModeCode();
    ASSERT_NE(modeBefore, kCommutationModeCode);
    EXPECT_GT(commander->GetMaximumRampRate(), commander->GetMinimumRampRate());

    commander->Initialize();
    ASSERT_TRUE(commander->IsInitialized());
    EXPECT_EQ(ModeCode(), kCommutationModeCode);
    EXPECT_TRUE(BridgeOn());

    // The field moves by what was asked, forwards and back, and the rotor follows it.
    commander->SetCurrent(commander->GetMinimumRampRate() * 30, commander->GetMaximumRampRate());
    WaitIdle(*commander);
    const double start = commander->ReadRotorAngle();
    const std::int32_t countsBefore = commander->ReadCumulativeCommutationCounts();
    commander->MoveRelative(90, 360);
    WaitIdle(*commander);
    clock.Advance(milliseconds(500));
    EXPECT_NEAR(AngleDifference(commander->ReadRotorAngle(), start), 90, 5);
    EXPECT_GT(commander->ReadCumulativeCommutationCounts(), countsBefore) << "counts rise with the angle";
    commander->MoveAbsolute(0, 720);
    WaitIdle(*commander);
    clock.Advance(milliseconds(500));
    EXPECT_NEAR(AngleDifference(commander->ReadRotorAngle(), 0), 0, 5);

    // A steady run ends on End.
    commander->MoveVelocity(-360);
    clock.Advance(milliseconds(50));
    EXPECT_TRUE(commander->IsBusy());
    commander->End();
    EXPECT_FALSE(commander->IsBusy());

    commander->Shutdown();
    EXPECT_FALSE(commander->IsInitialized());
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(ModeCode(), modeBefore);
}

TEST_F(ProcedureCommanderTest, FailedInitializeLeavesTheBridgeOffAndTheModeAsItWas)
{
    std::unique_ptr<Post1_0CommutationCommander> commander = MakeCommander();
    ASSERT_NE(commander, nullptr);
    const std::uint16_t modeBefore = ModeCode();
    // The drive refuses the commander's start, after the bridge came on.
    refusing.RefuseWrites([](int object, std::span<const std::uint8_t> data) {
        return object == kCommanderObject && data.size() == 2 && data[0] == 7 && data[1] == 0;
    });
    try {
        commander->Initialize();
        FAIL() << "the start was refused";
    } catch (const AutoCommException& failure) {
        EXPECT_EQ(failure.GetCode(), 5);
    }
    EXPECT_FALSE(commander->IsInitialized());
    EXPECT_FALSE(BridgeOn());
    EXPECT_EQ(ModeCode(), modeBefore);

    // Once the drive accepts it again, the same commander starts.
    refusing.RefuseWrites(nullptr);
    commander->Initialize();
    EXPECT_TRUE(commander->IsInitialized());
    commander.reset();
    EXPECT_FALSE(BridgeOn()) << "the destructor shuts down";
    EXPECT_EQ(ModeCode(), modeBefore);
}

TEST_F(ProcedureCommanderTest, RefusesCallsOutOfStateAndOutOfRange)
{
    std::unique_ptr<Post1_0CommutationCommander> commander = MakeCommander();
    ASSERT_NE(commander, nullptr);
    auto codeOf = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const AutoCommException& failure) {
            return failure.GetCode();
        }
        return 0;
    };
    EXPECT_EQ(codeOf([&] { commander->SetCurrent(1, 1); }), 3);
    EXPECT_EQ(codeOf([&] { commander->MoveRelative(90, 360); }), 3);
    EXPECT_EQ(codeOf([&] { commander->End(); }), 3);
    commander->Initialize();
    EXPECT_EQ(codeOf([&] { commander->SetCurrent(1, commander->GetMinimumRampRate() / 2); }), 2);
    EXPECT_EQ(codeOf([&] { commander->MoveAbsolute(360, 360); }), 2);
    EXPECT_EQ(codeOf([&] { commander->MoveRelative(90, 5.5); }), 2);
    EXPECT_TRUE(commander->IsInitialized()) << "a refused call changes nothing";
}

TEST(ProcedureCommanderRules, AngleRampTimesAndTheirRefusals)
{
    EXPECT_EQ(Post1_0CommutationCommander::AngleRampTime(6), 60000);
    EXPECT_EQ(Post1_0CommutationCommander::AngleRampTime(360), 1000);
    EXPECT_EQ(Post1_0CommutationCommander::AngleRampTime(720), 500);
    try {
        Post1_0CommutationCommander::AngleRampTime(5.5);
        FAIL();
    } catch (const AutoCommException& failure) {
        EXPECT_EQ(std::string(failure.what()), "The valud of 5.5 is less than the minimum allowed NTA ramp rate of 6");
    }
    EXPECT_THROW(Post1_0CommutationCommander::AngleRampTime(-10), AutoCommException);
    EXPECT_TRUE(Post1_0CommutationCommander::IsBusyStatus(0b101));
    EXPECT_FALSE(Post1_0CommutationCommander::IsBusyStatus(1));
    EXPECT_FALSE(Post1_0CommutationCommander::IsBusyStatus(4));
}

}  // namespace
}  // namespace jov::motion::host::AutoComm
