// The commutation, encoder-memory and phase-detection commanders on a
// simulated drive with a motor, reached over UDP: what they write, in what
// order, and what the motor then does. The drive's clock is in the test's hand.

#include "control/ControlTestSupport.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigParameter.h"
#include "control/commanders/EncoderMemoryCommander.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "control/commanders/commutation/CommutationCommander.h"
#include "control/commanders/commutation/ManualCommCommander.h"
#include "model/status/Waveform.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/DriveTransferHost.h"
#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/MovingDrive.h"
#include "drivesim/motion/SimulationClock.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "storage/StorageAreaRegistry.h"
#include "transfer/DriveTransferFactory.h"
#include "transfer/TransferSet.h"
#include "control/TunedDrive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <mutex>
#include <numbers>
#include <utility>
#include <vector>

namespace jov::motion::host::control {
namespace {

using jov::motion::testing::TunedFor;

using drive::transfer::TransferSet;
using std::chrono::milliseconds;
using testing::ConnectedController;
namespace cfg = drive::config;

// Position counts in one mechanical turn of the motor. With four pole pairs an electrical turn is
// a quarter of it, 16384 counts.
constexpr double kTurn = 65536;  // counts
using jov::motion::drive::config::kActiveModeState;
using jov::motion::drive::config::kEncoderMemoryConfig;
constexpr int kEncoderState = 138;
using jov::motion::drive::config::kCommutationCommanderConfig;
using jov::motion::drive::transfer::kCurrentIndicationGroup;
using jov::motion::drive::transfer::kDriveConfigurationGroup;
using jov::motion::drive::transfer::kPowerBoardGroup;

// One write that reached the drive: the object and the parameters it carried.
struct DriveWrite {
    // The object is -1 when the written address belongs to no entry of the dictionary; the
    // parameter list is then empty.
    int object;
    std::vector<int> parameters;
    std::vector<std::uint8_t> data;

    std::uint32_t Word() const
    {
        // Puts the first four bytes together with the lowest byte first. Shorter data leaves the
        // upper bits zero and longer data is cut off. The bytes D0 07 10 0E give 0x0E1007D0, which
        // is 2000 in the low half and 3600 in the high half.
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < data.size() && i < 4; ++i)
            value |= static_cast<std::uint32_t>(data[i]) << (8 * i);
        return value;
    }
};

// A hook a test sets while the drive's server thread calls it.
template <class Function>
class SharedHook {
public:
    // Assigning nullptr takes the hook away for later calls. A copy that Get() has already handed
    // out still runs to its end.
    SharedHook& operator=(Function function)
    {
        std::lock_guard lock(lock_);
        function_ = std::move(function);
        return *this;
    }
    // Returns a copy, so the caller runs the function without holding the lock. A hook may
    // therefore take its time, or be replaced while it runs.
    Function Get() const
    {
        std::lock_guard lock(lock_);
        return function_;
    }

private:
    mutable std::mutex lock_;
    Function function_;
};

// In front of the drive: keeps every write the host makes, lets a test look
// at the drive right after one, and refuses what a test tells it to.
class RecordingStore : public drivesim::ObjectStoreDecorator {
public:
    // The dictionary serves to translate an address into an object and its parameters; reads and
    // writes themselves go to the next store.
    RecordingStore(drivesim::IObjectStore& next, drivesim::CatalogueDictionary& dictionary)
        : ObjectStoreDecorator(next), dictionary_(dictionary)
    {}

    drivesim::StoreResult Read(drivesim::ObjectAddress address, std::vector<std::uint8_t>& value) override
    {
        // A read is refused when its address resolves to an entry and the hook says so for that
        // object. Addresses that resolve to nothing go on to the drive.
        const auto refuse = refuseRead.Get();
        if (const auto* target = drivesim::EntryTargetOf(dictionary_, address, false);
            target && refuse && refuse(target->objectId))
            return {drivesim::StoreStatus::Refused, 8};
        return Next().Read(address, value);
    }
    drivesim::StoreResult Write(drivesim::ObjectAddress address, std::span<const std::uint8_t> data) override
    {
        // The target is looked up before the write is passed on, because both the refusing hook
        // and the record need the object and its parameters.
        const drivesim::EntryTarget* target = drivesim::EntryTargetOf(dictionary_, address, true);
        DriveWrite write{target != nullptr ? target->objectId : -1, {}, {data.begin(), data.end()}};
        if (target != nullptr) {
            for (const drivesim::EntryParameter& p : target->parameters)
                write.parameters.push_back(p.parameter->GetParameterId());
        }
        // A write refused here reaches neither the drive nor the record, so WritesOf() does not
        // show it.
        if (const auto refuse = refuseWrite.Get(); refuse && refuse(write, data))
            return {drivesim::StoreStatus::Refused, 5};
        drivesim::StoreResult result = Next().Write(address, data);
        std::function<void(const DriveWrite&)> observer;
        {
            // The lock is released before the observer is called. An observer that used WritesOf()
            // or Clear() under it would wait for itself, as std::mutex cannot be locked twice by
            // one thread.
            std::lock_guard lock(lock_);
            writes_.push_back(write);
        }
        observer = afterWrite.Get();
        // The observer sees writes the drive accepted, while the record above also keeps those the
        // drive itself turned down. It runs before the result is returned, so whatever it changes
        // has happened before the host gets its answer and sends the next step.
        if (observer && result.status == drivesim::StoreStatus::Done)
            observer(write);
        return result;
    }

    // Returns copies in the order of arrival, so a test can check the sequence while the server
    // thread goes on recording.
    std::vector<DriveWrite> WritesOf(int object)
    {
        std::lock_guard lock(lock_);
        std::vector<DriveWrite> found;
        for (const DriveWrite& write : writes_) {
            if (write.object == object)
                found.push_back(write);
        }
        return found;
    }
    void Clear()
    {
        std::lock_guard lock(lock_);
        writes_.clear();
    }

    SharedHook<std::function<bool(int object)>> refuseRead;
    SharedHook<std::function<bool(const DriveWrite&, std::span<const std::uint8_t>)>> refuseWrite;
    SharedHook<std::function<void(const DriveWrite&)>> afterWrite;

private:
    drivesim::CatalogueDictionary& dictionary_;
    std::mutex lock_;
    std::vector<DriveWrite> writes_;
};

drivesim::SimulationSettings MotorWithOffset()
{
    // The phase detection test expects the drive to find this offset of 30 degrees again.
    drivesim::SimulationSettings motion;
    motion.hardware.electricalOffset = 30;
    return motion;
}

// A drive with a motor of the given protocol version, connected and uploaded.
class CommutationTest : public ::testing::Test {
protected:
    // The environment is set before connecting and uploading. It points at members of this
    // fixture, so TearDown() has to take it back. The outcome goes into a flag because a fatal
    // assertion cannot be used in a constructor; SetUp() checks it.
    explicit CommutationTest(int protocol = cfg::kLastProtocolVersion) : protocol_(protocol)
    {
        TransferSet::SetEnvironment(&host, &factory);
        channel.SetAddress(0x7F000001);
        // The server was asked for port 0, so the system picked a free one, and the channel has to
        // be told which.
        channel.SetPort(served.server.Port());
        ready = connected.Connect() && connected.controller.UploadAll() == 1;
    }
    void SetUp() override
    {
        ASSERT_TRUE(ready);
        // The drive model as a session holds it: how the drive's loops and
        // feedbacks are wired, its power board and its current limits.
        TransferSet* transfers = TransferSet::Get(&connected.controller);
        // Each group goes through the same three calls in this order. The cache they take their
        // values from was filled by the upload in the constructor, so the model starts out with
        // what the drive holds.
        for (const int group : {kDriveConfigurationGroup, kPowerBoardGroup, kCurrentIndicationGroup}) {
            transfers->EnsureTransfer(group);
            transfers->TransferFromCache(group, 0);
            transfers->SyncTransfer(group);
        }
    }
    void TearDown() override
    {
        // The transfers, storage areas and drive models are reached through static calls and so
        // are not tied to this fixture's lifetime. They are dropped here, while the controller,
        // host and factory are still alive, so that the next test starts without them.
        TransferSet::Remove(nullptr);
        TransferSet::SetEnvironment(nullptr, nullptr);
        jov::persist::storagearea::StorageAreaRegistry::Remove(nullptr);
        drive::model::ReleaseAllDriveModels();
    }

    template <typename T>
    T OnDrive(int object, int parameter)
    {
        // Reads the drive's own dictionary, not the host's cache, and sends no request, so the
        // recorder does not notice. A failed read gives a zero value. The hooks call this from the
        // server thread too.
        T value{};
        catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<T>(object, parameter, value); });
        return value;
    }
    // A failed write is a fatal failure, but it returns from this helper alone; the calling test
    // goes on.
    template <typename T>
    void SetOnDrive(int object, int parameter, T value)
    {
        ASSERT_TRUE(catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.setValue<T>(object, parameter, value); }));
    }
    template <typename Access>
    auto Simulation(Access access)
    {
        // The plain auto return type drops references, so a caller gets a copy of what the access
        // function returns.
        return moving.Motion().With(access);
    }
    drivesim::DriveSignals After(milliseconds time)
    {
        // The motor moves when this clock is advanced, so results do not depend on how fast the
        // machine is. After(milliseconds(0)) takes the signals without letting time pass.
        clock.Advance(time);
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.Signals(); });
    }
    bool BridgeOn()
    {
        return Simulation([](drivesim::MotionSimulation& drive) { return drive.PowerState().BridgeOn(); });
    }

    // The members below are built in this order and depend on it. The protocol version and the
    // motion settings go into the catalogue drive, the recorder stands in front of the moving
    // drive's store, and the server serves the recorder. In reverse, the connection and the server
    // end before the drive they use.
    int protocol_;
    drivesim::SimulationSettings motion = MotorWithOffset();
    drivesim::SimulatorLog log;
    drivesim::ManualClock clock;
    drivesim::CatalogueDrive catalogue{TunedFor(motion, protocol_), log};
    drivesim::MovingDrive moving{catalogue, motion, clock, log};
    RecordingStore recorder{moving.Store(), catalogue.Dictionary()};
    drivesim::RunningUdpDrive served{recorder, "127.0.0.1", 0};
    fieldbus::EthernetChannel channel;
    ConnectedController connected{channel};
    DriveTransferHost host;
    drive::transfer::DriveTransferFactory factory;
    bool ready = false;
};

class CommutationCommanderTest : public CommutationTest {};

TEST_F(CommutationCommanderTest, RunEnergizesSweepsAndRestoresTheDrive)
{
    CommutationCommander commander(&connected.controller);
    ASSERT_TRUE(commander.IsAdvanced());
    ModeConfiguration before = DriveCommander::kUnreadConfiguration;
    int beforeMode = 0;
    std::uint16_t status = 0;
    ASSERT_TRUE(commander.ReadSupervisorStatus(before, beforeMode, status));
    // The code of the mode the drive is in now, kept to show after Restore() that the same mode is
    // back.
    const std::uint16_t beforeCode = OnDrive<std::uint16_t>(kActiveModeState, 1);
    EXPECT_FALSE(BridgeOn());

    // Time passes between the supervisor's selection and the bridge, as it does on a line.
    recorder.afterWrite = [this](const DriveWrite& write) {
        if (write.object == 111)
            clock.Advance(milliseconds(10));
    };
    ASSERT_TRUE(commander.Run());
    // From here on time passes through After() alone, so the distances and currents below can be
    // worked out from the times given.
    recorder.afterWrite = nullptr;
    EXPECT_TRUE(Simulation([](drivesim::MotionSimulation& drive) { return drive.Commander().Active(); }));
    EXPECT_TRUE(commander.IsCommutating());
    EXPECT_EQ(OnDrive<std::uint16_t>(kActiveModeState, 1), 15) << "the commutation supervisor runs";
    EXPECT_TRUE(BridgeOn());
    EXPECT_TRUE(commander.Run()) << "already commutating: nothing changes";

    // Five amperes at the field angle, ramped in over the commander's 2 s.
    commander.SetCommutationCurrent(5.0);
    // Forgets the writes made by Run(), so that the list below holds what Energize() sent and
    // nothing else.
    recorder.Clear();
    std::atomic<bool> abort{false};
    ASSERT_TRUE(commander.Energize(&abort));
    EXPECT_FALSE(commander.IsStopped());
    // The ramp times first (2 s for the current, 3.6 s a turn), then the current.
    const std::vector<DriveWrite> energize = recorder.WritesOf(kCommutationCommanderConfig);
    ASSERT_EQ(energize.size(), 2u);
    // Parameter 4 carries two times in milliseconds in one word: the current ramp in the low half
    // and the time for a turn in the high half.
    EXPECT_EQ(energize[0].parameters, std::vector<int>{4});
    EXPECT_EQ(energize[0].Word(), 2000u + 3600u * 65536u);
    EXPECT_EQ(energize[1].parameters, std::vector<int>{2});
    // With 14 fraction bits full scale is 16384. Five of twenty amperes is a quarter of it, 4096.
    EXPECT_EQ(energize[1].Word(), 16384u / 4) << "5 A of 20 A full scale, 14 fraction bits";
    // The 2.5 s are longer than the 2 s ramp, so the current has reached its final value.
    After(milliseconds(2500));
    EXPECT_NEAR(Simulation([](drivesim::MotionSimulation& drive) { return drive.FieldCurrent(); }), 5.0, 0.25);

    // A sweep turns the field one electrical turn in the sweep period; the
    // rotor follows it (four pole pairs: a quarter of a turn mechanically).
    const std::int64_t start = After(milliseconds(0)).position;
    recorder.Clear();
    ASSERT_TRUE(commander.SweepAngleUp());
    const std::vector<DriveWrite> sweep = recorder.WritesOf(kCommutationCommanderConfig);
    ASSERT_EQ(sweep.size(), 3u);
    EXPECT_EQ(sweep[0].Word(), 1u) << "the present action ends";
    // The same word as before the ramp, but the time for a turn is now the sweep period, 15000 ms
    // in place of 3600 ms. It is sent before the action code, so the sweep starts with the new
    // period.
    EXPECT_EQ(sweep[1].Word(), 2000u + 15000u * 65536u);
    EXPECT_EQ(sweep[2].Word(), 5u) << "sweep up";
    const double moved = static_cast<double>(After(milliseconds(3000)).position - start);
    // Three of fifteen seconds are a fifth of an electrical turn, which is a twentieth of a
    // mechanical one: 3276.8 counts. The tolerance is 15 percent of that distance, about 492
    // counts, to leave room for the rotor lagging behind the field.
    EXPECT_NEAR(moved, -3.0 / 15.0 * kTurn / 4, 0.15 * kTurn / 20) << "the drive turns the field backwards";
    ASSERT_TRUE(commander.Halt());
    // The rotor gets half a second to settle after the halt before the position it should keep is
    // taken.
    const std::int64_t held = After(milliseconds(500)).position;
    EXPECT_NEAR(static_cast<double>(After(milliseconds(1000)).position - held), 0, 20) << "halted";

    ASSERT_TRUE(commander.Restore());
    EXPECT_TRUE(commander.IsStopped());
    EXPECT_FALSE(BridgeOn());
    EXPECT_FALSE(Simulation([](drivesim::MotionSimulation& drive) { return drive.Commander().Active(); }));
    EXPECT_EQ(OnDrive<std::uint16_t>(kActiveModeState, 1), beforeCode) << "the drive's own mode again";
    EXPECT_FALSE(commander.IsCommutating());
    EXPECT_TRUE(commander.Restore()) << "not commutating: nothing to do";
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

// What each of the host's commander actions does on the drive: the code it
// writes and where the field and its current are 3 s later. The field starts
// away from 0 (the commander's initial angle is 100 degrees), so a move that
// is taken from 0 instead of from the field's present angle shows.
TEST_F(CommutationCommanderTest, EachActionHasItsEffectOnTheDrive)
{
    constexpr double kInitialDegrees = 100;
    constexpr double kAmperes = 5;
    // Used on the left of && in the table below, so the second of sweeping is over before Halt()
    // or Finish() is sent. In that second the field moves 24 degrees.
    const auto sweepForASecond = [this](CommutationCommander& commander) {
        const bool swept = commander.SweepAngleDown();
        // The drive runs through the second now, not inside the reply to the next request.
        After(milliseconds(1000));
        return swept;
    };
    struct ActionCase {
        const char* name;
        std::function<bool(CommutationCommander&)> act;
        // The code expected in the last action write. Earlier ones may differ, since a sweep first
        // ends the present action with code 1.
        std::uint16_t code;
        double degrees;  // where the field is 3 s later
        double amperes;  // and its current
    };
    // The commander's sweep period is 15 s: 72 degrees in 3 s, 24 in 1 s.
    const std::vector<ActionCase> cases = {
        {"sweep down runs the field forwards", [](CommutationCommander& c) { return c.SweepAngleDown(); }, 4,
         kInitialDegrees + 72, kAmperes},
        {"sweep up runs it backwards", [](CommutationCommander& c) { return c.SweepAngleUp(); }, 5,
         kInitialDegrees - 72, kAmperes},
        {"halt ends a sweep where it is", [&](CommutationCommander& c) { return sweepForASecond(c) && c.Halt(); }, 1,
         kInitialDegrees + 24, kAmperes},
        {"finish starts the commander afresh",
         [&](CommutationCommander& c) { return sweepForASecond(c) && c.Finish(); }, 7, kInitialDegrees, 0},
        {"a move forwards ends at the angle", [](CommutationCommander& c) { return c.MoveToAngle(250); }, 3, 250,
         kAmperes},
        {"a move backwards ends at the angle", [](CommutationCommander& c) { return c.MoveToAngle(30); }, 3, 30,
         kAmperes},
        {"a move across zero ends at the angle", [](CommutationCommander& c) { return c.MoveToAngle(350); }, 3, 350,
         kAmperes},
    };
    Simulation([&](drivesim::MotionSimulation& drive) {
        // The angle is given as a fraction of 65536 for a turn: 100 degrees become 18204, which is
        // within a hundredth of a degree.
        drive.Commander().SetInitial(0, static_cast<std::uint16_t>(kInitialDegrees / 360 * 65536));
    });
    for (const ActionCase& action : cases) {
        SCOPED_TRACE(action.name);
        // Each case has a commander of its own and ends with Restore(), so it starts from a drive
        // that is not commutating, with the field at the initial angle again.
        CommutationCommander commander(&connected.controller);
        ASSERT_TRUE(commander.Run());
        commander.SetCommutationCurrent(kAmperes);
        std::atomic<bool> abort{false};
        ASSERT_TRUE(commander.Energize(&abort));
        After(milliseconds(2500));
        recorder.Clear();
        ASSERT_TRUE(action.act(commander));
        std::vector<DriveWrite> actions;
        for (const DriveWrite& write : recorder.WritesOf(kCommutationCommanderConfig)) {
            // Keeps the writes that carry parameter 1 and no other, which hold the action code.
            // The ramp times (parameter 4) and the current (parameter 2) go to the same object and
            // are left out.
            if (write.parameters == std::vector<int>{1})
                actions.push_back(write);
        }
        ASSERT_FALSE(actions.empty());
        EXPECT_EQ(actions.back().Word(), action.code);
        After(milliseconds(3000));
        const auto [turns, amperes] = Simulation([](drivesim::MotionSimulation& drive) {
            return std::pair(drive.Commander().FieldTurns(), drive.FieldCurrent());
        });
        // The remainder compares angles without regard to whole turns. A field at -332 degrees
        // matches an expected 28, because the difference of -360 has the remainder 0.
        EXPECT_NEAR(std::remainder(turns * 360 - action.degrees, 360), 0, 1) << turns * 360 << " degrees";
        EXPECT_NEAR(amperes, action.amperes, 0.25);
        ASSERT_TRUE(commander.Restore());
    }
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

TEST_F(CommutationCommanderTest, TheCommutationWordIsRestoredExactly)
{
    // The encoder on port 0 commutates with its Hall sensors (drive-level
    // source 7): the host takes the angle over while it commutates. Without
    // the Halls the top byte is cleared instead; both come back as they were.
    const int object = 124;
    const std::uint32_t original = OnDrive<std::uint32_t>(object, 0);
    // With a top byte of zero, clearing it would change nothing and the case without Halls would
    // prove nothing.
    ASSERT_NE(original >> 24, 0u);
    // The Hall case comes first, while the wiring in the drive model is still as it was uploaded.
    for (const bool halls : {true, false}) {
        SCOPED_TRACE(halls ? "Hall sensors" : "no Hall sensors");
        CommutationCommander commander(&connected.controller);
        // This is the host's model of the drive. Changing the source here decides what Run()
        // writes, but sends nothing to the drive by itself.
        auto& wiring = commander.GetDriveModel()->GetControl().driveConfiguration;
        if (!halls)
            wiring.SetControlSource(7, {0, 0});
        ASSERT_TRUE(commander.Run());
        // The lower 24 bits stay and the top byte is replaced. An original of 0x03001234 would
        // become 0x7E001234 with Halls, 126 being 0x7E, and 0x00001234 without.
        EXPECT_EQ(OnDrive<std::uint32_t>(object, 0), (original & 0x00FFFFFFu) | (halls ? 126u << 24 : 0u));
        ASSERT_TRUE(commander.Restore());
        EXPECT_EQ(OnDrive<std::uint32_t>(object, 0), original);
    }
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

TEST_F(CommutationCommanderTest, AFailedStepLeavesTheBridgeDisabled)
{
    CommutationCommander commander(&connected.controller);
    // The bridge is on before the failing call, so the check below shows that Run() switches it
    // off and does not merely leave it off.
    ASSERT_TRUE(commander.GetBridgeController()->SetEnable(true));
    ASSERT_TRUE(BridgeOn());

    // Another supervisor runs: the commutation supervisor cannot be selected,
    // and the bridge is not left on for a motor nobody commands.
    ASSERT_TRUE(commander.ActivateTestMode(1, false));
    EXPECT_FALSE(commander.CanRun());
    EXPECT_FALSE(commander.Run());
    EXPECT_FALSE(BridgeOn());
    ASSERT_TRUE(commander.StopTestMode(false));

    // The drive refuses the supervisor: the bridge stays off.
    ASSERT_TRUE(commander.GetBridgeController()->SetEnable(false));
    // Writes of object 111 select the supervisor. Refusing them makes the selection fail on the
    // drive, whereas in the step above another supervisor stood in the way.
    recorder.refuseWrite = [](const DriveWrite& write, std::span<const std::uint8_t>) { return write.object == 111; };
    EXPECT_FALSE(commander.Run());
    EXPECT_FALSE(BridgeOn());
    recorder.refuseWrite = nullptr;

    // The drive cannot be read while commutating: Restore switches the bridge off all the same.
    ASSERT_TRUE(commander.Run());
    ASSERT_TRUE(BridgeOn());
    recorder.refuseRead = [](int object) { return object == kActiveModeState; };
    EXPECT_FALSE(commander.Restore());
    EXPECT_FALSE(BridgeOn());
    recorder.refuseRead = nullptr;
    // The failed Restore() can be repeated: once the drive can be read again, the second call
    // succeeds.
    EXPECT_TRUE(commander.Restore());

    // A commutation word the program cannot read is reported, and nothing is switched on.
    ASSERT_TRUE(connected.controller.GetHostResources().GetCacheEditor()->setValue<std::uint32_t>(124, 0, 5));
    // The value 5 was set in the host's cache and not on the drive, so Run() fails on what it
    // takes from the cache.
    EXPECT_FALSE(commander.Run());
    EXPECT_FALSE(BridgeOn());
    const std::vector<std::string> reports = connected.reporter.Reports();
    ASSERT_FALSE(reports.empty());
    // Searching backwards from position 0 gives 0 exactly when the report starts with this text.
    // What follows it is left open.
    EXPECT_EQ(
        reports.back().rfind("Commutation Commander: Caught invalid argument setting up commutation commander: ", 0),
        0u)
        << reports.back();
}

TEST_F(CommutationCommanderTest, TraceSignalsAreRecordedOnce)
{
    AutoCommCommander commander(&connected.controller);
    commander.CaptureTrace();
    commander.CaptureTrace();
    const auto& signals = commander.GetDriveModel()->GetStatus().trace.GetSignals();
    // Counts the matches instead of looking for one, so that a signal added twice by the second
    // CaptureTrace() shows as 2.
    int angle = 0;
    for (const auto& signal : signals)
        angle += signal.number == CommutationCommander::kAngleSignal ? 1 : 0;
    EXPECT_EQ(angle, 1);
    EXPECT_DOUBLE_EQ(commander.GetTracePeriod(), 0.01);
    EXPECT_DOUBLE_EQ(commander.GetSweepPeriod(), 3.6);
    auto& motor = commander.GetDriveModel()->GetElectrical().GetMotor();
    // The sweep period follows the motor type set in the model at the time of the call. For a
    // stepper motor the 3.6 s are divided by 10.1, about 0.356 s.
    motor.SetMotorType(AutoCommCommander::kStepperMotor);
    EXPECT_NEAR(commander.GetSweepPeriod(), 3.6 / 10.1, 1e-12);
}

// A drive without a commutation commander: the host ramps the current itself.
class ClassicCommutationTest : public CommutationTest {
protected:
    // IsAdvanced() answers false for a drive of this protocol version, which makes the commander
    // take the path where the host does the ramp.
    ClassicCommutationTest() : CommutationTest(CommutationCommander::kLastClassicProtocol) {}
};

TEST_F(ClassicCommutationTest, EnergizeRampsTheCurrentAndAnAbortTakesItAway)
{
    CommutationCommander commander(&connected.controller);
    ASSERT_FALSE(commander.IsAdvanced());
    auto& board = commander.GetDriveModel()->GetElectrical().GetPowerBoard();
    // The drive holds the current as a fraction of the rated peak current. Two amperes of ten are
    // 0.2, the value the ramp ends at.
    board.ratedPeakCurrent = 10.0;
    commander.SetCommutationCurrent(2.0);

    std::vector<double> ramp;
    // Runs on the server's thread before the reply goes out, so when Energize() returns every step
    // it sent is in the list.
    recorder.afterWrite = [&](const DriveWrite& write) {
        if (write.object == 52)
            ramp.push_back(OnDrive<double>(52, 3));
    };
    std::atomic<bool> abort{false};
    ASSERT_TRUE(commander.Energize(&abort));
    ASSERT_EQ(ramp.size(), 37u) << "zero first, then 36 steps";
    EXPECT_EQ(ramp.front(), 0.0);
    // The steps are equal, 0.2 / 36 or about 0.0056 each: step 18 is at 0.1 and step 36 at the
    // full 0.2. The tolerance allows for the rounding of the stored value.
    for (std::size_t i = 1; i < ramp.size(); ++i)
        EXPECT_NEAR(ramp[i], 0.2 / 36 * static_cast<double>(i), 1e-4);

    // Another thread stops the ramp: here the drive's answer to the tenth step.
    ramp.clear();
    recorder.afterWrite = [&](const DriveWrite& write) {
        if (write.object != 52)
            return;
        ramp.push_back(OnDrive<double>(52, 3));
        // Eleven entries are the zero at the start and ten steps. The flag is set before the
        // answer to the tenth step leaves, so the host finds it before sending another. The
        // twelfth write is the one that takes the current back to zero.
        if (ramp.size() == 11)
            abort = true;
    };
    EXPECT_FALSE(commander.Energize(&abort));
    EXPECT_TRUE(commander.IsStopped());
    ASSERT_EQ(ramp.size(), 12u);
    EXPECT_EQ(ramp.back(), 0.0) << "an aborted ramp leaves no current";
}

TEST_F(ClassicCommutationTest, ManualMoveTurnsTheFieldOnceFromItsPresentAngle)
{
    ManualCommCommander commander(&connected.controller);
    commander.GetDriveModel()->GetElectrical().GetPowerBoard().ratedPeakCurrent = 10.0;
    commander.SetCommutationCurrent(1.0);
    // One radian is 180 / pi, about 57.3 degrees. It is chosen so that the offset expected below
    // is simply 1 - pi.
    ASSERT_TRUE(commander.SetAngle(180.0 / std::numbers::pi));  // 1 rad
    commander.SyncWaveformCopy();

    ASSERT_TRUE(commander.MoveOneCycle(false));
    EXPECT_TRUE(commander.IsCommutating());
    const auto* wave = commander.GetDriveModel()->GetStatus().GetWaveform();
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->GetType(), drive::model::status::Waveform::kSawtooth);
    EXPECT_EQ(wave->GetTarget(), drive::model::status::Waveform::kCommutation);
    // The sawtooth swings by pi to either side of its offset. Around 1 - pi it rises from 1 - 2 pi
    // to 1, which is one full turn that starts and ends at the present angle of 1 rad.
    EXPECT_NEAR(wave->GetOffset(), 1 - std::numbers::pi, 1e-12);
    EXPECT_NEAR(wave->GetAmplitude(), std::numbers::pi, 1e-12);
    EXPECT_EQ(wave->GetSymmetry(), 1.0) << "rising";
    EXPECT_EQ(OnDrive<std::uint16_t>(46, 0), 2) << "the drive's generator runs the sawtooth";
    ASSERT_NE(commander.GetWaveformCopy(), nullptr);
    EXPECT_EQ(commander.GetWaveformCopy()->GetType(), drive::model::status::Waveform::kSawtooth);

    // Holding replaces the sawtooth with a constant waveform at the new angle, so the field no
    // longer turns.
    ASSERT_TRUE(commander.HoldAtAngle(90));
    EXPECT_EQ(commander.GetDriveModel()->GetStatus().GetWaveform()->GetType(), drive::model::status::Waveform::kDC);
    EXPECT_NEAR(OnDrive<double>(52, 3), 0.0, 1e-9) << "held without current";
    ASSERT_TRUE(commander.Restore());
    EXPECT_FALSE(BridgeOn());
}

// --- encoder memory

class RecordingSubscriber : public IEncoderMemoryResetSubscriber {
public:
    // The texts are kept in the order they come, so a test can check which one belongs to which
    // step.
    void OnProgress(const std::string& text) override { progress.push_back(text); }
    void OnError(const std::string& text) override { errors.push_back(text); }
    void OnFinished() override { ++finished; }
    std::vector<std::string> progress;
    std::vector<std::string> errors;
    int finished = 0;
};

class EncoderMemoryTest : public CommutationTest {
protected:
    // The commands the drive took, with location and value as it held them then.
    struct Command {
        std::uint16_t command, location, value;
        // Lets a test compare the whole list of commands at once, order included.
        bool operator==(const Command&) const = default;
    };
    void SetUp() override
    {
        // The base fixture connects and loads the drive model first. The hook is set after that,
        // so writes made during loading are not taken for commands.
        CommutationTest::SetUp();
        recorder.afterWrite = [this](const DriveWrite& write) {
            // A command is recorded when a write carries parameter 2, the value. All three
            // parameters are then read back from the drive, so the entry is complete even if the
            // write itself carried only some of them.
            if (write.object == kEncoderMemoryConfig &&
                std::count(write.parameters.begin(), write.parameters.end(), 2)) {
                const Command taken{OnDrive<std::uint16_t>(kEncoderMemoryConfig, 0),
                                    OnDrive<std::uint16_t>(kEncoderMemoryConfig, 1),
                                    OnDrive<std::uint16_t>(kEncoderMemoryConfig, 2)};
                // The hook runs on the server's thread while the test reads the list on its own,
                // hence a lock for this list.
                std::lock_guard lock(commandsLock_);
                taken_.push_back(taken);
            }
        };
    }
    // The commands taken so far; the drive's server thread adds to them.
    std::vector<Command> Commands()
    {
        std::lock_guard lock(commandsLock_);
        return taken_;
    }
    void ClearCommands()
    {
        std::lock_guard lock(commandsLock_);
        taken_.clear();
    }

private:
    std::mutex commandsLock_;
    std::vector<Command> taken_;
};

TEST_F(EncoderMemoryTest, TheSequenceResetsTheMultiTurnCount)
{
    SetOnDrive<std::uint16_t>(kEncoderState, 3, 0x1A5C);
    // Three whole turns and 100 counts. The reset should take away the turns and leave the 100.
    Simulation([](drivesim::MotionSimulation& drive) { drive.PresetPosition(3 * 65536 + 100); });
    EncoderMemoryCommander commander(&connected.controller);
    RecordingSubscriber subscriber;
    ASSERT_TRUE(commander.Run(185, 3, &subscriber));
    EXPECT_FALSE(commander.IsBusy());
    // The location 0xB903 is made of the two arguments of Run(), 185 (0xB9) in the high byte and 3
    // in the low one. The two written values come from the state word 0x1A5C set above: the first
    // has bit 12 cleared, giving 0x0A5C, and the second has bit 12 back and bit 11 cleared, giving
    // 0x125C.
    const std::vector<Command> expected{{0, 0, 0},      {1, 0xB903, 0},      {2, 0xB903, 0x0A5C},
                                        {3, 0xB903, 0}, {2, 0xB903, 0x125C}, {4, 0xB903, 0}};
    EXPECT_EQ(Commands(), expected);
    EXPECT_EQ(After(milliseconds(0)).position, 100) << "only the place within the turn is left";
    EXPECT_EQ(subscriber.progress.size(), 7u);
    EXPECT_EQ(subscriber.progress[4], "Execute MT Reset.\n");
    EXPECT_EQ(subscriber.finished, 1);
    EXPECT_TRUE(subscriber.errors.empty());
}

TEST_F(EncoderMemoryTest, AFailedStepRestartsThePositionTransfersAndTheNextRunStartsAfresh)
{
    EncoderMemoryCommander commander(&connected.controller);
    RecordingSubscriber subscriber;
    recorder.refuseWrite = [](const DriveWrite& write, std::span<const std::uint8_t> data) {
        // The multi-turn reset command (3 in the command parameter).
        return write.object == kEncoderMemoryConfig && write.parameters.front() == 0 && !data.empty() && data[0] == 3;
    };
    EXPECT_FALSE(commander.Run(185, 3, &subscriber));
    // After a failure the commander stays at the step that failed and still counts as busy. The
    // next Run() must not take that as a reason to refuse or to go on from there.
    EXPECT_EQ(commander.GetStep(), 4);
    EXPECT_TRUE(commander.IsBusy());
    ASSERT_FALSE(subscriber.errors.empty());
    EXPECT_EQ(subscriber.errors.back(), "Error executing MT Reset.\n");
    ASSERT_FALSE(Commands().empty());
    // Command 4 also ends a successful sequence. Here it has to be sent although the reset before
    // it was refused.
    EXPECT_EQ(Commands().back().command, 4) << "the drive takes positions from its encoder again";

    recorder.refuseWrite = nullptr;
    // Without this the commands of the failed run would be counted among the six of the second
    // one.
    ClearCommands();
    ASSERT_TRUE(commander.Run(185, 3, &subscriber));
    const std::vector<Command> commands = Commands();
    ASSERT_EQ(commands.size(), 6u);
    EXPECT_EQ(commands.front().command, 0) << "from the beginning";
    EXPECT_FALSE(commander.IsBusy());
}

// --- phase detection and position preset

class PhaseDetectTest : public CommutationTest {};

TEST_F(PhaseDetectTest, FindsTheMotorsElectricalOffset)
{
    PhaseDetectCommander commander(&connected.controller);
    // The drive has lost its commutation offset.
    Simulation([](drivesim::MotionSimulation& drive) { drive.SetCommutationOffset(200); });
    // Detection needs the bridge on and does not switch it on itself, as the next test shows.
    ASSERT_TRUE(commander.GetBridgeController()->SetEnable(true));
    // A feedback sensor error from before is cleared as part of starting.
    SetOnDrive<std::uint16_t>(39, 2, 1u << 6);
    // In these tests Release() comes between a change on the drive and the look at IsFinished() or
    // HasFailed(). Here it makes the error bit just set on the drive visible to the commander.
    commander.Release();
    ASSERT_TRUE(commander.HasFailed());

    ASSERT_TRUE(commander.StartDetection());
    // Reads the bit on the drive itself, so this shows that the start cleared it there and not
    // just in the host's view.
    EXPECT_EQ(OnDrive<std::uint16_t>(39, 2) & (1u << 6), 0u);
    EXPECT_TRUE(commander.IsPhaseDetecting());
    commander.Release();
    // The drive's clock has not moved since the start, so the detection cannot have ended yet,
    // however slow the machine is.
    EXPECT_FALSE(commander.IsFinished());
    EXPECT_EQ(commander.GetModeController()->GetActiveSupervisor(), supervisor::kPhaseDetect);

    After(milliseconds(1000));
    commander.Release();
    EXPECT_TRUE(commander.IsFinished());
    EXPECT_FALSE(commander.HasFailed());
    ASSERT_TRUE(commander.EndRequest());
    commander.Release();
    EXPECT_FALSE(commander.IsPhaseDetecting());
    EXPECT_TRUE(commander.IsFinished()) << "\"Phase Detect Done\" stays latched";
    const double offset = Simulation([](drivesim::MotionSimulation& drive) { return drive.CommutationOffset(); });
    // Offsets are compared without whole turns, so 389 degrees would count as 29. The drive
    // started from 200 degrees and has to come within 3 degrees of the motor's 30.
    EXPECT_NEAR(std::remainder(offset - 30, 360), 0, 3);
    EXPECT_EQ(connected.Failures(), std::vector<std::string>{});
}

TEST_F(PhaseDetectTest, WithoutTheBridgeTheDriveReportsAnError)
{
    PhaseDetectCommander commander(&connected.controller);
    ASSERT_TRUE(commander.StartDetection());
    EXPECT_FALSE(BridgeOn()) << "asking for phase detection does not switch the bridge on";
    // No time has to pass here: with the bridge off the drive ends the request at once, and it
    // shows as both finished and failed.
    commander.Release();
    EXPECT_TRUE(commander.IsFinished());
    EXPECT_TRUE(commander.HasFailed());
    EXPECT_TRUE(commander.EndRequest());
}

TEST_F(PhaseDetectTest, PresetPositionMovesTheReadingNotTheMotor)
{
    WaveformCommander commander(&connected.controller);
    ASSERT_TRUE(commander.GetBridgeController()->SetEnable(true));
    // The true angle of the simulated motor, which a preset must not change, as opposed to the
    // position the drive reports.
    const double angle = Simulation([](drivesim::MotionSimulation& drive) { return drive.Motor().State().motorAngle; });
    ASSERT_TRUE(commander.PresetPosition(1234));
    const std::int32_t preset = OnDrive<std::int32_t>(60, 0);
    // A preset of zero could match a position that was never changed, so the comparison below
    // would prove nothing.
    ASSERT_NE(preset, 0);
    // The bridge is on during these 200 ms. If the drive took the new reading for a position
    // error, the motor would turn and the angle check below would fail.
    const drivesim::DriveSignals signals = After(milliseconds(200));
    EXPECT_NEAR(static_cast<double>(signals.position), preset, 2);
    EXPECT_NEAR(Simulation([](drivesim::MotionSimulation& drive) { return drive.Motor().State().motorAngle; }), angle,
                1e-3);
}

}  // namespace
}  // namespace jov::motion::host::control
