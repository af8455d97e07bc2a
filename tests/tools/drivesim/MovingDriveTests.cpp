#include "channel/EthernetChannel.h"
#include "comm/ConnectorTestSupport.h"
#include "comm/AcquisitionModuleMessages.h"
#include "comm/DataAcquisitionFile.h"
#include "comm/DriveConnector.h"
#include "comm/FileTransferMessages.h"
#include "comm/MessageBuffer.h"
#include "comm/TestGeneratorMessages.h"
#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "config/values/CachedParameter_Block.h"
#include "config/commands/JOVKalmirCommandSet.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/DigitalInputLevels.h"
#include "drivesim/motion/FeedbackSensors.h"
#include "drivesim/motion/MovingDrive.h"
#include "plugins/packet/SimulatedLink.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <numbers>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace jov::motion::drivesim {
namespace {

namespace cfg = drive::config;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

SimulationSettings BlockedMotor()
{
    SimulationSettings settings;
    settings.motor.rotorLocked = true;
    return settings;
}

CatalogueDriveSettings TunedFor(const SimulationSettings& motion, const std::filesystem::path& memoryFile = {})
{
    CatalogueDriveSettings drive;
    drive.memory.file = memoryFile;
    MovingDrive::Prepare(drive, motion);
    return drive;
}

// A catalogue drive with a motor, its clock in the test's hand, and a host
// connected to it through the packet protocol in one process.
class MovingLink {
public:
    // With a memory file the drive keeps its memory and flash there, as the drive program does.
    explicit MovingLink(const SimulationSettings& motion = {}, const std::filesystem::path& memoryFile = {})
        : MovingLink(motion, TunedFor(motion, memoryFile))
    {}
    // A drive of another protocol or control board, set up for the motor (TunedFor).
    MovingLink(const SimulationSettings& motion, const CatalogueDriveSettings& drive)
        : catalogue(drive, log), moving(catalogue, motion, clock, log), simulated(moving.Store(), log)
    {
        link.object->SetTimings(fieldbus::testing::FastTimings());
        connector.SetChannel(&channel);
        connector.SetNodeAddress(1);
        EXPECT_TRUE(connector.Connect());
    }

    template <typename T>
    T Read(std::uint16_t index, std::uint8_t subIndex = 0)
    {
        Bytes value(sizeof(T));
        int received = 0;
        EXPECT_EQ(link.object->ReadObject(index, subIndex, value.data(), static_cast<int>(value.size()), &received), 0)
            << std::hex << index;
        T typed{};
        std::memcpy(&typed, value.data(), sizeof(T));
        return typed;
    }
    template <typename T>
    int Write(std::uint16_t index, T typed, std::uint8_t subIndex = 0)
    {
        Bytes value(sizeof(T));
        std::memcpy(value.data(), &typed, sizeof(T));
        return link.object->WriteObject(index, subIndex, value.data(), static_cast<int>(value.size()));
    }
    // Sets a parameter of the drive's dictionary as a host does: the value
    // into its copy of the object, the object's words written to the drive.
    template <typename T = double>
    void WriteParameter(int objectId, int parameterId, T value)
    {
        WriteParameterAs(objectId, parameterId,
                         [&](cfg::CacheEditor& editor) { return editor.setValue<T>(objectId, parameterId, value); });
    }
    // An array parameter's elements 0 on.
    template <typename T>
    void WriteElements(int objectId, int parameterId, std::span<const T> values)
    {
        WriteParameterAs(objectId, parameterId,
                         [&](cfg::CacheEditor& editor) { return editor.setValues<T>(objectId, parameterId, values); });
    }
    void WriteParameterAs(int objectId, int parameterId, const std::function<bool(cfg::CacheEditor&)>& edit)
    {
        cfg::JOVKalmirCommandSet set(&catalogue.Dictionary().Version());
        cfg::CommandSet::Select select;
        ASSERT_TRUE(set.GetParameterSelect(objectId, parameterId, select));
        const ObjectAddress address{static_cast<std::uint16_t>(select.index),
                                    static_cast<std::uint8_t>(select.subIndex)};
        Bytes words(static_cast<std::size_t>(catalogue.Store().Lookup(address).info->size));
        int received = 0;
        ASSERT_EQ(link.object->ReadObject(address.index, address.subIndex, words.data(), static_cast<int>(words.size()),
                                          &received),
                  0);
        // The host's copy: the drive's bytes with the one value changed.
        ASSERT_TRUE(catalogue.Dictionary().WithEditor(edit));
        Bytes changed(words.size());
        ASSERT_EQ(catalogue.Store().Read(address, changed).status, StoreStatus::Done);
        // Put the drive back as it was, so that only the host's write changes it.
        ASSERT_EQ(catalogue.Store().Write(address, words).status, StoreStatus::Done);
        ASSERT_EQ(
            link.object->WriteObject(address.index, address.subIndex, changed.data(), static_cast<int>(changed.size())),
            0);
    }
    // A host message written to the drive, or read from it.
    void Send(host::Messages::IMessage& message)
    {
        const auto buffer = message.Serialize();
        ASSERT_EQ(link.object->WriteObject(message.GetIndex(), message.GetSubIndex(), buffer->GetData(),
                                           static_cast<int>(buffer->GetSize())),
                  0)
            << std::hex << message.GetIndex() << "/" << int{message.GetSubIndex()};
    }
    void Receive(host::Messages::IMessage& message)
    {
        auto buffer = std::make_unique<host::Messages::MessageBuffer>(message.GetPayloadSize());
        int received = 0;
        ASSERT_EQ(link.object->ReadObject(message.GetIndex(), message.GetSubIndex(), buffer->GetData(),
                                          static_cast<int>(buffer->GetSize()), &received),
                  0);
        message.Deserialize(std::move(buffer));
    }
    void Wait(std::chrono::nanoseconds time) { clock.Advance(time); }
    void EnableOperation()
    {
        for (const std::uint16_t word : {0x06, 0x07, 0x0F})
            ASSERT_EQ(Write<std::uint16_t>(0x6040, word), 0);
        ASSERT_EQ(Read<std::uint16_t>(0x6041) & 0x6F, 0x27);
    }

    SimulatorLog log;
    ManualClock clock;
    CatalogueDrive catalogue;
    MovingDrive moving;
    SimulatedDrive simulated;
    host::comm::testing::InProcessLink link{simulated};
    host::comm::testing::RecordingHost host{link};
    fieldbus::EthernetChannel channel;
    host::comm::DriveConnector connector{host, 0};
};

// A drive comes set up for its motor: the power board rates its peak from the current scale and
// half of it continuously, and the encoder's record holds the counts a revolution, the pole pairs
// and the winding.
TEST(MovingDrive, HoldsTheDataOfTheMotorItIsSetUpFor)
{
    SimulationSettings motor;
    motor.hardware.encoderLines = 2500;
    motor.motor.polePairs = 5;
    motor.motor.resistance = 1.5;
    motor.motor.inductanceQ = 2e-3;
    MovingLink drive(motor);
    std::uint16_t peak = 0;
    std::uint16_t continuous = 0;
    std::uint32_t counts = 0;
    double pairs = 0;
    float resistance = 0;
    float inductance = 0;
    ASSERT_TRUE(drive.catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
        return editor.getValue<std::uint16_t>(25, 57, peak) && editor.getValue<std::uint16_t>(25, 58, continuous) &&
               editor.getValue<std::uint32_t>(124, 1, counts) && editor.getValue<double>(124, 2, pairs) &&
               editor.getValue<float>(124, 3, resistance) && editor.getValue<float>(124, 4, inductance);
    }));
    EXPECT_EQ(peak, 200);  // tenths of an ampere: the 20 A scale
    EXPECT_EQ(continuous, 100);
    EXPECT_EQ(counts, 10000U);
    EXPECT_EQ(pairs, 5.0);
    EXPECT_NEAR(resistance, 1.5, 1.0 / 65536);
    EXPECT_NEAR(inductance, 2e-3, 1.0 / 65536);  // the record's fixed point
}

TEST(MovingDrive, Cia402WalkMovesTheMotorAndAFaultResets)
{
    MovingLink drive;
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041), 0x0250);  // switch on disabled
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 9), 0);     // cyclic synchronous velocity
    EXPECT_EQ(drive.Read<std::int8_t>(0x6061), 9);
    // Enabled at standstill with a target velocity of 0: target reached (bit 10).
    const std::uint16_t expected[] = {0x0231, 0x0233, 0x0637};
    int step = 0;
    for (const std::uint16_t word : {0x06, 0x07, 0x0F}) {
        ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, word), 0);
        EXPECT_EQ(drive.Read<std::uint16_t>(0x6041), expected[step++]);
    }
    const std::int32_t speed = 4 * 16384 * 10;  // ten turns a second
    ASSERT_EQ(drive.Write<std::int32_t>(0x60FF, speed), 0);
    drive.Wait(milliseconds(300));
    EXPECT_NEAR(drive.Read<std::int32_t>(0x606C), speed, 0.02 * speed);
    // The velocity-loop state's measured velocity: counts per velocity-loop cycle (10 kHz), 16
    // fraction bits, as a host's status list reads it.
    cfg::JOVKalmirCommandSet set(&drive.catalogue.Dictionary().Version());
    cfg::CommandSet::Select measured;
    ASSERT_TRUE(set.GetParameterSelect(50, 1, measured));
    EXPECT_NEAR(drive.Read<std::int32_t>(static_cast<std::uint16_t>(measured.index),
                                         static_cast<std::uint8_t>(measured.subIndex)) /
                    65536.0 * 10000,
                speed, 0.02 * speed);
    const std::int32_t start = drive.Read<std::int32_t>(0x6064);
    drive.Wait(milliseconds(100));
    EXPECT_NEAR(drive.Read<std::int32_t>(0x6064) - start, speed / 10, 0.01 * speed);

    // In position mode a target beyond the following-error window faults the drive.
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 8), 0);
    ASSERT_EQ(drive.Write<std::uint32_t>(0x6065, 1000), 0);
    ASSERT_EQ(drive.Write<std::int32_t>(0x607A, drive.Read<std::int32_t>(0x6064) + 50000), 0);
    drive.Wait(milliseconds(1));
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & 0x4F, 0x08);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), 0x8611);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x80), 0);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041), 0x0250);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), 0);
}

// The drive's position limits hold its following-error window, which the drive profile's 0x6065
// names: written under either name, the other reads it and a position mode faults beyond it.
TEST(MovingDrive, TheFollowingErrorWindowIsOneValueUnderBothItsNames)
{
    MovingLink drive;
    const auto native = [&drive] {
        std::int32_t window = 0;
        drive.catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::int32_t>(60, 6, window); });
        return window;
    };
    ASSERT_EQ(drive.Write<std::uint32_t>(0x6065, 0xFFFFFFFFu), 0);
    EXPECT_EQ(native(), 0x7FFFFFFF) << "as wide as the drive's own window goes";
    drive.WriteParameter<std::int32_t>(60, 6, 300);
    EXPECT_EQ(drive.Read<std::uint32_t>(0x6065), 300u);

    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 8), 0);
    drive.EnableOperation();
    ASSERT_EQ(drive.Write<std::int32_t>(0x607A, drive.Read<std::int32_t>(0x6064) + 1000), 0);
    drive.Wait(milliseconds(1));
    EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), 0x8611) << "1000 counts beyond a window of 300";
}

// Events 16 to 31 as the drive's status object reports them: whether the event of that bit is active.
bool EventActive(MovingLink& drive, unsigned bit)
{
    cfg::JOVKalmirCommandSet set(&drive.catalogue.Dictionary().Version());
    cfg::CommandSet::Select events;
    EXPECT_TRUE(set.GetParameterSelect(13, 4, events));
    return (drive.Read<std::uint16_t>(static_cast<std::uint16_t>(events.index),
                                      static_cast<std::uint8_t>(events.subIndex)) &
            1u << bit) != 0;
}

// A window of the position limits (object 60) judged for its time: for each case the window written
// with the time, the event read 5 ms and 50 ms later (a window of 0 first, so the event starts off).
struct WindowCase {
    std::int32_t window;
    std::uint16_t milliseconds;
    bool after5ms, after50ms;
};
void ExpectJudgedForItsTime(MovingLink& drive, int windowParameter, int timeObject, int timeParameter,
                            unsigned eventBit, std::initializer_list<WindowCase> cases)
{
    for (const WindowCase& c : cases) {
        SCOPED_TRACE(c.window);
        drive.WriteParameter<std::int32_t>(60, windowParameter, 0);
        drive.Wait(milliseconds(1));
        ASSERT_FALSE(EventActive(drive, eventBit)) << "outside a window of 0";
        drive.WriteParameter<std::uint16_t>(timeObject, timeParameter, c.milliseconds);
        drive.WriteParameter<std::int32_t>(60, windowParameter, c.window);
        drive.Wait(milliseconds(5));
        EXPECT_EQ(EventActive(drive, eventBit), c.after5ms);
        drive.Wait(milliseconds(45));
        EXPECT_EQ(EventActive(drive, eventBit), c.after50ms);
    }
}

// In a position mode "At Command" (event 17) is judged on the position: within the in-position
// window of the position limits of the target, for the at-position delay.
TEST(MovingDrive, InAPositionModeAtCommandIsJudgedOnTheInPositionWindow)
{
    MovingLink drive(BlockedMotor());
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 8), 0);
    drive.EnableOperation();
    // The rotor blocked 300 counts short of its target.
    ASSERT_EQ(drive.Write<std::int32_t>(0x607A, drive.Read<std::int32_t>(0x6064) + 300), 0);
    ExpectJudgedForItsTime(drive, 5, cfg::kCANAtPositionDelayConfig, 0, 1,
                           {{1000, 0, true, true}, {100, 0, false, false}, {1000, 20, false, true}});
}

// "In Home Position" (event 22) is judged on the measured position: within the in-home window of the
// position limits of the home position, for the event's response time, homed or not. The factory
// drive stands at its home position when it powers up (position and home position 0).
TEST(MovingDrive, InHomePositionIsJudgedOnTheInHomeWindowOfTheHomePosition)
{
    MovingLink drive(BlockedMotor());
    constexpr unsigned kInHomePosition = 22 - 16;
    cfg::JOVKalmirCommandSet set(&drive.catalogue.Dictionary().Version());
    cfg::CommandSet::Select counter;
    ASSERT_TRUE(set.GetParameterSelect(cfg::kFaultCounterState, 36, counter));
    const auto count = [&] {
        return drive.Read<std::uint16_t>(static_cast<std::uint16_t>(counter.index),
                                         static_cast<std::uint8_t>(counter.subIndex));
    };
    drive.Wait(milliseconds(1));
    EXPECT_TRUE(EventActive(drive, kInHomePosition)) << "powered up at the home position";
    EXPECT_EQ(count(), 1);
    // Home 1000 counts from where the rotor stands, under either of its names.
    ASSERT_EQ(drive.Write<std::int32_t>(0x607C, 1000), 0);
    drive.Wait(milliseconds(1));
    EXPECT_FALSE(EventActive(drive, kInHomePosition)) << "beyond the factory's window of a hundredth of a turn";
    ExpectJudgedForItsTime(
        drive, 4, cfg::kFaultDelayConfig, 20, kInHomePosition,
        {{2000, 0, true, true}, {999, 0, false, false}, {1000, 0, true, true}, {2000, 20, false, true}});
    EXPECT_EQ(count(), 4) << "counted each time it came";
    drive.WriteParameter<std::int32_t>(cfg::kHomeOffsetConfig, 0, -5000);
    drive.Wait(milliseconds(50));
    EXPECT_FALSE(EventActive(drive, kInHomePosition))
        << "5000 counts from the home position written to the drive's own object";
}

// The capture units of a drive whose capture configuration is its own object (protocol index 16):
// the control board puts them on its last three inputs; a unit set up to capture the measured
// position on the rising edge latches where the motor stands when its input rises, once (single)
// until its "Set/Reset Capture" input arms it again, or at every rising edge (continuous), and
// reports "Capture 1 Complete" (event 40).
TEST(MovingDrive, ACaptureUnitLatchesThePositionOnItsInputsEdge)
{
    SimulationSettings motion;
    auto levels = std::make_shared<DigitalInputLevels>();
    motion.inputLevels = levels;
    CatalogueDriveSettings board = TunedFor(motion);
    board.protocolIndex = 16;
    board.identity.digitalInputs = 8;
    MovingLink drive(motion, board);
    const auto word = [&drive](int object, int parameter) {
        std::uint16_t value = 0;
        drive.catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(object, parameter, value); });
        return value;
    };
    ASSERT_EQ(word(cfg::kSignalConfig, 117) & 1, 1) << "the board has capture units";
    EXPECT_EQ(word(cfg::kSignalConfig, 121), 1u << 5) << "capture A on input 6";
    constexpr std::uint32_t kCaptureInput = 1u << 5;
    constexpr std::uint32_t kArmInput = 1u << 3;  // input 4, given the "Set/Reset Capture A" function
    drive.WriteParameter<std::uint16_t>(cfg::kDigitalInputConfig, 11, static_cast<std::uint16_t>(kArmInput));
    cfg::JOVKalmirCommandSet set(&drive.catalogue.Dictionary().Version());
    cfg::CommandSet::Select captured;
    ASSERT_TRUE(set.GetParameterSelect(cfg::kCaptureState, 0, captured));
    cfg::CommandSet::Select events;
    ASSERT_TRUE(set.GetParameterSelect(13, 5, events));  // events 32 to 47
    const auto value = [&] {
        return drive.Read<std::int32_t>(static_cast<std::uint16_t>(captured.index),
                                        static_cast<std::uint8_t>(captured.subIndex));
    };
    const auto complete = [&] {
        return (drive.Read<std::uint16_t>(static_cast<std::uint16_t>(events.index),
                                          static_cast<std::uint8_t>(events.subIndex)) &
                1u << (40 - 32)) != 0;
    };
    // The motor turning at a turn a second in velocity mode; the position when an input changes.
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 3), 0);
    drive.EnableOperation();
    ASSERT_EQ(drive.Write<std::int32_t>(0x60FF, 65536), 0);
    drive.Wait(milliseconds(300));
    const auto setInputs = [&](std::uint32_t inputs) {
        levels->Set(inputs);
        drive.Read<std::int32_t>(0x6064);  // the drive takes the levels at an access
        return drive.Read<std::int32_t>(0x6064);
    };
    struct Case {
        std::uint16_t trigger;  // 0 single, 1 continuous
        bool secondEdgeLatches;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.trigger);
        // Capture A: rising edge, the measured position (its low and high signal codes).
        drive.WriteParameter<std::uint16_t>(cfg::kCaptureConfig, 1, c.trigger);
        drive.WriteParameter<std::uint16_t>(cfg::kCaptureConfig, 3, 27);
        drive.WriteParameter<std::uint16_t>(cfg::kCaptureConfig, 2, 26);
        drive.WriteParameter<std::uint16_t>(cfg::kCaptureConfig, 0, 1);
        drive.Wait(milliseconds(20));
        EXPECT_FALSE(complete()) << "armed, no edge yet";
        const std::int32_t first = setInputs(kCaptureInput);
        drive.Wait(milliseconds(50));
        EXPECT_TRUE(complete());
        EXPECT_NEAR(value(), first, 20) << "where the motor stood when the input rose";
        setInputs(0);
        drive.Wait(milliseconds(50));
        EXPECT_NEAR(value(), first, 20) << "a falling edge latches nothing";
        const std::int32_t second = setInputs(kCaptureInput);
        ASSERT_GT(std::abs(second - first), 5000) << "the motor turned between the edges";
        drive.Wait(milliseconds(50));
        EXPECT_NEAR(value(), c.secondEdgeLatches ? second : first, 20);
        setInputs(0);
        if (c.trigger == 0) {
            setInputs(kArmInput);
            drive.Wait(milliseconds(5));
            EXPECT_FALSE(complete()) << "armed again";
            const std::int32_t third = setInputs(kArmInput | kCaptureInput);
            drive.Wait(milliseconds(50));
            EXPECT_NEAR(value(), third, 20);
            setInputs(0);
        }
    }
}

TEST(MovingDrive, RefusesWhatADriveRefuses)
{
    MovingLink drive;
    EXPECT_NE(drive.Write<std::int8_t>(0x6060, 1), 0);  // profile position: not played
    EXPECT_NE(drive.Write<std::uint16_t>(0x6041, 0), 0);
    EXPECT_NE(drive.Write<std::int32_t>(0x6040, 0), 0);
}

// The step response of a blocked winding, read cycle by cycle while the clock
// moves on with the cycles.
std::vector<double> CurrentStep(MovingLink& drive, double amperes, int cycles)
{
    std::vector<double> samples;
    drive.moving.Motion().With([&](MotionSimulation& simulation) {
        simulation.SetCurrentTargets(amperes);
        for (int cycle = 0; cycle < cycles; ++cycle) {
            simulation.Step();
            samples.push_back(simulation.Signals().iq);
        }
        simulation.SetCurrentTargets(0);
    });
    drive.Wait(std::chrono::nanoseconds(50000) * cycles);  // 20 kHz
    return samples;
}

double RiseTime(const std::vector<double>& samples, double final)
{
    auto crossing = [&](double level) {
        for (std::size_t k = 1; k < samples.size(); ++k)
            if (samples[k] >= level * final)
                return k - 1 + (level * final - samples[k - 1]) / (samples[k] - samples[k - 1]);
        return -1.0;
    };
    return crossing(0.9) - crossing(0.1);
}

TEST(MovingDrive, AWrittenGainChangesTheResponse)
{
    MovingLink drive(BlockedMotor());
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 10), 0);
    drive.EnableOperation();
    const double tuned = RiseTime(CurrentStep(drive, 5, 200), 5);
    const auto gains = NativeMotionObjects::ReadGains(drive.catalogue.Dictionary());
    ASSERT_TRUE(gains);
    drive.WriteParameter(178, 1, gains->currentKp / 2);
    drive.Wait(milliseconds(20));
    const double halved = RiseTime(CurrentStep(drive, 5, 200), 5);
    // Nearly twice the rise time (less, by the half cycle the sampling adds).
    EXPECT_GT(halved / tuned, 1.5);
    EXPECT_LT(halved / tuned, 2.1);
    // A gain no drive runs: a parameter fault, the bridge off.
    drive.WriteParameter(178, 1, -1.0);
    drive.Wait(milliseconds(1));
    EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), MotionSimulation::kParameterError);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & 0x4F, 0x08);
}

// Gain set 1 (velocity loop parameters 5 and 6, position loop 7 to 11) is what the loops run with
// while it is selected: by the host's first bank selector (bit 0 of the amplifier control's
// parameter 2) or by command configuration 0's gain set; deselected, set 0 again.
TEST(MovingDrive, TheLoopsRunWithGainSet1WhileItIsSelected)
{
    MovingLink drive;
    const auto set0 = NativeMotionObjects::ReadGains(drive.catalogue.Dictionary());
    ASSERT_TRUE(set0);
    drive.WriteParameter(179, 5, set0->velocityKp * 2);
    drive.WriteParameter(179, 6, set0->velocityCutoff);
    drive.WriteParameter(187, 7, set0->positionKp / 2);
    drive.WriteParameter(187, 8, set0->positionCutoff);
    const auto running = [&drive] {
        return drive.moving.Motion().With([](MotionSimulation& simulation) { return simulation.Gains(); });
    };
    EXPECT_DOUBLE_EQ(running().velocityKp, set0->velocityKp) << "set 0 until set 1 is selected";

    drive.WriteParameter<std::uint16_t>(19, 2, 1);
    EXPECT_NEAR(running().velocityKp, set0->velocityKp * 2, 1e-6);
    EXPECT_NEAR(running().positionKp, set0->positionKp / 2, 1e-6);
    drive.WriteParameter<std::uint16_t>(19, 2, 0);
    EXPECT_NEAR(running().velocityKp, set0->velocityKp, 1e-6);

    // Command configuration 0's gain set: field 6 of its word (drive configuration parameter 1).
    std::uint16_t word = 0;
    drive.catalogue.Dictionary().WithEditor([&word](cfg::CacheEditor& editor) {
        std::uint16_t before = 0;
        return editor.getValue<std::uint16_t>(47, 1, before) && editor.setField<unsigned short>(47, 1, 6, 1) &&
               editor.getValue<std::uint16_t>(47, 1, word) && editor.setValue<std::uint16_t>(47, 1, before);
    });
    drive.WriteParameter<std::uint16_t>(47, 1, word);
    EXPECT_NEAR(running().velocityKp, set0->velocityKp * 2, 1e-6);
}

// A quick stop ramps the motor down at the stop configuration's deceleration of the mode it stops
// from (object 68: 2 the position modes', 3 the velocity modes'), then disables; without one it
// stops at the current limit.
TEST(MovingDrive, AQuickStopDeceleratesAtTheConfiguredDecelerationOfItsMode)
{
    constexpr std::int32_t kSpeed = 100000;  // counts a second: 10 counts a velocity-loop cycle
    const auto stopTime = [](double deceleration) {
        MovingLink drive;
        drive.WriteParameter(68, 3, deceleration);  // counts per velocity-loop cycle squared
        drive.WriteParameter(68, 2, 0.25);          // the position modes': not this stop's
        EXPECT_EQ(drive.Write<std::int8_t>(0x6060, 9), 0);
        drive.EnableOperation();
        EXPECT_EQ(drive.Write<std::int32_t>(0x60FF, kSpeed), 0);
        drive.Wait(milliseconds(300));
        EXPECT_EQ(drive.Write<std::uint16_t>(0x6040, 0x02), 0);  // quick stop
        for (int ms = 1; ms <= 1000; ++ms) {
            drive.Wait(milliseconds(1));
            if ((drive.Read<std::uint16_t>(0x6041) & 0x6F) == 0x40)  // switch on disabled
                return ms;
        }
        return 0;
    };
    // 10 counts a cycle at 0.005 a cycle squared: 2000 cycles, 200 ms, then the loop's lag and
    // 16 cycles at rest.
    const int slow = stopTime(0.005);
    EXPECT_GE(slow, 200);
    EXPECT_LT(slow, 240);
    const int fast = stopTime(0.01);
    EXPECT_GE(fast, 100);
    EXPECT_LT(fast, 140);
    EXPECT_LT(stopTime(0.49), 40) << "at the current limit, nearly";
}

// The current limits hold the peak current for their peak time, then fold it back to the continuous
// current over their foldback time, reporting "Continuous Current Foldback" meanwhile; a motor that
// rested as long gets its peak back.
TEST(MovingDrive, TheCurrentLimitFoldsBackToTheContinuousCurrentAndRecovers)
{
    MovingLink drive(BlockedMotor());
    // From the factory 20 A peak and 10 A continuous; the peak held 100 ms, folded back over 100 ms.
    drive.WriteParameter<std::uint16_t>(11, 3, 100);
    drive.WriteParameter<std::uint16_t>(11, 4, 100);
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 10), 0);
    drive.EnableOperation();
    const auto torqueCurrent = [&] {
        return drive.moving.Motion().With([](MotionSimulation& simulation) { return simulation.Signals().iq; });
    };
    const auto command = [&](double amperes) {
        ASSERT_EQ(drive.Write<std::int16_t>(0x6071, static_cast<std::int16_t>(std::lround(amperes / 20 * 1000))), 0);
    };
    // An I2t budget: 18 A uses up what 20 A uses in 100 ms in (20^2 - 10^2) / (18^2 - 10^2) x 100 ms
    // = 134 ms; then the limit falls by 10 A in 100 ms.
    const struct {
        int milliseconds;  // since the command
        double amperes;    // the torque current then
    } held[] = {{50, 18}, {130, 18}, {200, 13.4}, {250, 10}, {400, 10}};
    command(18);
    int elapsed = 0;
    for (const auto& at : held) {
        drive.Wait(milliseconds(at.milliseconds - elapsed));
        elapsed = at.milliseconds;
        EXPECT_NEAR(torqueCurrent(), at.amperes, 0.3) << at.milliseconds << " ms";
        // Event 6 "Continuous Current Foldback" (event word 0, bit 6) while the limit is below the peak.
        EXPECT_EQ((drive.Read<std::uint16_t>(0x2002, 4) >> 6 & 1u) != 0, at.amperes < 18) << at.milliseconds << " ms";
    }
    command(0);
    drive.Wait(milliseconds(300));
    command(18);
    drive.Wait(milliseconds(50));
    EXPECT_NEAR(torqueCurrent(), 18, 0.3) << "the limit back at the peak, the budget filled again by resting";

    // Just above the continuous current the budget lasts far longer than the peak time.
    command(0);
    drive.Wait(milliseconds(2000));
    command(12);
    drive.Wait(milliseconds(500));
    EXPECT_NEAR(torqueCurrent(), 12, 0.3) << "12 A lasts (20^2 - 10^2) / (12^2 - 10^2) x 100 ms = 680 ms";
    drive.Wait(milliseconds(400));
    EXPECT_NEAR(torqueCurrent(), 10, 0.3) << "then it folds back as well";
}

// A fault is an active event in the drive's event words until it is reset, stays in their history,
// is counted once and reaches the fault log with its status word (bit 8, parameter restore error).
TEST(MovingDrive, AParameterFaultReachesTheEventWordsTheCountersAndTheFaultLog)
{
    MovingLink drive(BlockedMotor());
    drive.EnableOperation();
    const auto value = [&drive](int object, int parameter) {
        std::uint16_t word = 0;
        drive.catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(object, parameter, word); });
        return word;
    };
    constexpr int kStatus = 13, kHistory = 39, kCounters = 56, kFaultWord = 2, kBit = 1;  // event 48
    drive.WriteParameter(178, 1, -1.0);
    drive.Wait(milliseconds(5));
    ASSERT_EQ(drive.Read<std::uint16_t>(0x603F), MotionSimulation::kParameterError);
    EXPECT_EQ(value(kStatus, kFaultWord) & kBit, kBit);
    EXPECT_EQ(value(kHistory, kFaultWord) & kBit, kBit);
    EXPECT_EQ(value(kCounters, 8), 1);

    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x80), 0);  // fault reset
    drive.Wait(milliseconds(5));
    drive.Read<std::uint16_t>(0x6041);
    EXPECT_EQ(value(kStatus, kFaultWord) & kBit, 0) << "no longer active";
    EXPECT_EQ(value(kHistory, kFaultWord) & kBit, kBit) << "in the history until it is reset";
    EXPECT_EQ(value(kCounters, 8), 1);
    // The log's first entry: the fault, then none.
    drive.WriteParameter<std::uint16_t>(57, 0, 0);
    EXPECT_NE(value(58, 0), 0xFFFF);
    EXPECT_EQ(value(58, 3), DriveEventObjects::kParameterRestoreFault);
    EXPECT_EQ(value(58, 6), 0);
}

// The fault log is kept in the drive's flash: the drive program started again from its memory
// file shows the faults it logged before, and logs the next one after them, its time going on.
TEST(MovingDrive, TheFaultLogOutlivesARestartFromTheMemoryFile)
{
    const std::filesystem::path memoryFile =
        std::filesystem::temp_directory_path() / ("drivesim-faultlog-" + std::to_string(::getpid()));
    struct Removed {
        std::filesystem::path file;
        ~Removed()
        {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
            std::filesystem::remove(StorageFlash::BesideMemory(file), ignored);
        }
    } removed{memoryFile};
    const auto entryWord = [](MovingLink& drive, int entry, int word) {
        drive.WriteParameter<std::uint16_t>(57, 0, 0);
        std::uint16_t value = 0;
        drive.catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
            if (entry == 0)
                return editor.getValue<std::uint16_t>(58, word, value);
            cfg::ByteBlock more;
            if (!editor.getValue<cfg::ByteBlock>(58, 16, more))
                return false;
            const std::size_t at = 2 * static_cast<std::size_t>((entry - 1) * FaultLogObjects::kEntryWords + word);
            value = static_cast<std::uint16_t>(more.at(at) | more.at(at + 1) << 8);
            return true;
        });
        return value;
    };
    const auto raiseAndReset = [](MovingLink& drive) {
        drive.EnableOperation();
        drive.WriteParameter(178, 1, -1.0);
        drive.Wait(milliseconds(5));
        ASSERT_EQ(drive.Read<std::uint16_t>(0x603F), MotionSimulation::kParameterError);
        ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x80), 0);
        drive.Wait(milliseconds(5));
        drive.Read<std::uint16_t>(0x6041);
    };
    std::uint32_t firstTime = 0;
    {
        MovingLink drive(BlockedMotor(), memoryFile);
        drive.Wait(milliseconds(200));
        ASSERT_NO_FATAL_FAILURE(raiseAndReset(drive));
        firstTime = entryWord(drive, 0, 1) | static_cast<std::uint32_t>(entryWord(drive, 0, 2)) << 16;
        EXPECT_GE(firstTime, 200u);
        EXPECT_EQ(entryWord(drive, 0, 3), DriveEventObjects::kParameterRestoreFault);
        EXPECT_EQ(entryWord(drive, 1, 0), 0xFFFF) << "one entry";
    }
    MovingLink restarted(BlockedMotor(), memoryFile);
    EXPECT_EQ(entryWord(restarted, 0, 3), DriveEventObjects::kParameterRestoreFault) << "the fault logged before";
    EXPECT_EQ(entryWord(restarted, 0, 1) | static_cast<std::uint32_t>(entryWord(restarted, 0, 2)) << 16, firstTime);
    EXPECT_EQ(entryWord(restarted, 1, 0), 0xFFFF);
    ASSERT_NO_FATAL_FAILURE(raiseAndReset(restarted));
    EXPECT_EQ(entryWord(restarted, 1, 0) >> 8, 1) << "the new entry says the drive started";
    EXPECT_EQ(entryWord(restarted, 1, 3), DriveEventObjects::kParameterRestoreFault);
    const std::uint32_t secondTime = entryWord(restarted, 1, 1) | static_cast<std::uint32_t>(entryWord(restarted, 1, 2))
                                                                      << 16;
    EXPECT_GT(secondTime, firstTime) << "the log's time goes on from the last change";
}

// A biquad stage written to 0x203B filters the velocity loop's current
// command at once: a stage of gain one half halves the loop's gain and slows
// the velocity step; an unstable stage is a parameter fault.
TEST(MovingDrive, AWrittenBiquadStageChangesTheVelocityResponse)
{
    MovingLink drive;
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 3), 0);
    drive.EnableOperation();
    constexpr std::int32_t kTarget = 20000;  // counts per second
    const auto riseTime = [&drive] {
        EXPECT_EQ(drive.Write<std::int32_t>(0x60FF, kTarget), 0);
        int elapsed = 0;
        while (elapsed < 1000 && drive.Read<std::int32_t>(0x606C) < 0.9 * kTarget) {
            drive.Wait(milliseconds(1));
            ++elapsed;
        }
        EXPECT_EQ(drive.Write<std::int32_t>(0x60FF, 0), 0);
        drive.Wait(milliseconds(500));
        return elapsed;
    };
    const int unfiltered = riseTime();
    ASSERT_LT(unfiltered, 1000);
    drive.WriteParameter(93, 36, 0.5);  // stage 1: gain
    drive.WriteParameter(93, 37, 1.0);  // B0
    const int halved = riseTime();
    EXPECT_GT(static_cast<double>(halved) / unfiltered, 1.4) << unfiltered << " ms, then " << halved << " ms";

    drive.WriteParameter(93, 40, 1.5);  // A1: the output adds A1 times the last one
    drive.WriteParameter(93, 41, 0.5);  // A2: a pole outside the unit circle
    drive.Wait(milliseconds(1));
    EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), MotionSimulation::kParameterError);
}

TEST(MovingDrive, AmplifierControlSwitchesTheBridgeAndTheStatusShowsIt)
{
    MovingLink drive;
    cfg::JOVKalmirCommandSet set(&drive.catalogue.Dictionary().Version());
    cfg::CommandSet::Select control;
    cfg::CommandSet::Select status;
    ASSERT_TRUE(set.GetParameterSelect(19, 0, control));
    ASSERT_TRUE(set.GetParameterSelect(13, 0, status));
    auto bridgeActive = [&] {
        return (drive.Read<std::uint16_t>(static_cast<std::uint16_t>(status.index),
                                          static_cast<std::uint8_t>(status.subIndex)) &
                1) != 0;
    };
    const auto controlIndex = static_cast<std::uint16_t>(control.index);
    const auto controlSub = static_cast<std::uint8_t>(control.subIndex);
    EXPECT_EQ(drive.Read<std::uint16_t>(controlIndex, controlSub) & 1, 1);  // starts disabled
    EXPECT_FALSE(bridgeActive());
    ASSERT_EQ(drive.Write<std::uint16_t>(controlIndex, 0, controlSub), 0);
    EXPECT_TRUE(bridgeActive());
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & 0x6F, 0x27);
    ASSERT_EQ(drive.Write<std::uint16_t>(controlIndex, 1, controlSub), 0);
    EXPECT_FALSE(bridgeActive());
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041), 0x0250);
}

// A fault latches: the drive keeps its bridge off through every other write of the amplifier
// control (a stop released, the word written again with the enable still asked for) and through the
// disable; the enable's edge clears it once its cause is gone. The drive profile's fault reset
// clears it too, on the rising edge of its bit.
TEST(MovingDrive, AFaultHeldOffIsClearedOnlyByTheEnablesEdgeOrTheFaultReset)
{
    MovingLink drive(BlockedMotor());
    cfg::JOVKalmirCommandSet set(&drive.catalogue.Dictionary().Version());
    cfg::CommandSet::Select control;
    ASSERT_TRUE(set.GetParameterSelect(19, 0, control));
    const auto writeControl = [&](std::uint16_t word) {
        ASSERT_EQ(drive.Write<std::uint16_t>(static_cast<std::uint16_t>(control.index), word,
                                             static_cast<std::uint8_t>(control.subIndex)),
                  0);
        drive.Wait(milliseconds(5));
    };
    const auto state = [&] { return drive.Read<std::uint16_t>(0x6041) & 0x6F; };
    const auto fault = [&] {
        writeControl(0);  // enabled
        ASSERT_EQ(state(), 0x27);
        drive.WriteParameter(178, 1, -1.0);  // a gain no drive runs: a parameter fault, not taken
        drive.Wait(milliseconds(5));
        ASSERT_EQ(drive.Read<std::uint16_t>(0x603F), MotionSimulation::kParameterError);
    };

    fault();
    constexpr std::uint16_t kStop = 1u << 6;
    for (const std::uint16_t word : {std::uint16_t{0}, kStop, std::uint16_t{0}, std::uint16_t{1}}) {
        writeControl(word);
        EXPECT_EQ(state() & 0x4F, 0x08) << "held through a write of " << word;
        EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), MotionSimulation::kParameterError);
    }
    writeControl(0);  // the enable's edge
    EXPECT_EQ(state(), 0x27) << "cleared and enabled";
    EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), 0);

    fault();
    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x80), 0);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041), 0x0250) << "the fault reset leaves switch on disabled";
    EXPECT_EQ(drive.Read<std::uint16_t>(0x603F), 0);
}

// The host sets the scope up, a current step triggers it, and the host reads
// both buffers of the single capture as its collector does.
TEST(MovingDrive, AcquisitionModuleRecordsACurrentStepForTheHost)
{
    namespace msg = host::Messages;
    namespace daq = host::DataAcquisition;
    using Signal = daq::E_HiResSignals;
    MovingLink drive(BlockedMotor());
    std::array<Signal, 16> signals{};
    signals[0] = Signal{38};  // current measured
    signals[1] = Signal{36};  // current target
    signals[2] = Signal{58};  // position measured
    msg::RW_TraceTable table(signals);
    drive.Send(table);
    // Trigger 1: the current target rising through 2.5 A, a quarter of the buffer before it.
    msg::RW_TriggerConfig trigger(msg::RW_TriggerConfig::E_TriggerNumber::First, daq::E_TriggerType{1}, Signal{36}, 0,
                                  0, 8192);
    drive.Send(trigger);
    msg::RW_EventTriggerConfig event(daq::E_TriggerPolarity{0}, daq::E_TriggerPolarity{0}, daq::E_TriggerCombination{1},
                                     25.0);
    drive.Send(event);
    msg::RW_AcquisitionModeConfig mode(daq::E_DataAqDecimationRate{0}, daq::E_DataAqOperationalMode{4});
    drive.Send(mode);

    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 10), 0);
    drive.EnableOperation();
    drive.Wait(milliseconds(10));
    msg::RO_ModuleStatus status;
    drive.Receive(status);
    EXPECT_EQ(status.GetRuntimeMode().Get(), 3);           // waiting for the trigger
    ASSERT_EQ(drive.Write<std::int16_t>(0x6071, 250), 0);  // 5 A
    drive.Wait(milliseconds(50));
    drive.Receive(status);
    EXPECT_EQ(status.GetFirstBufferStatus().Get(), 2);
    EXPECT_EQ(status.GetSecondBufferStatus().Get(), 2);

    msg::RW_FileTransferCommand reset(msg::E_FileTransferAction::ResetFileTransferSystem,
                                      msg::E_FileTransferFileType::NoFile,
                                      msg::E_FileTransferTransferType::TransferSize16Words);
    drive.Send(reset);
    msg::RO_FileTransferStatus transfer;
    drive.Receive(transfer);
    EXPECT_EQ(transfer.GetStatus().Get(), 0u);
    std::vector<msg::RO_DataAcquisitionFile> blocks(2);
    for (msg::RO_DataAcquisitionFile& block : blocks) {
        msg::RW_FileTransferCommand read(msg::E_FileTransferAction::ReadFromExternalFile,
                                         msg::E_FileTransferFileType::DataAcquisitionFile,
                                         msg::E_FileTransferTransferType::ScopeDeepTraceData);
        drive.Send(read);
        drive.Receive(transfer);
        EXPECT_EQ(transfer.GetStatus().Get(), 3u);  // read transfer complete
        drive.Receive(block);
        ASSERT_EQ(block.GetRecords().size(), 200u);
    }
    EXPECT_EQ(blocks[0].GetFrameNumber(), 0);
    EXPECT_EQ(blocks[1].GetFrameNumber(), 1);
    const auto& channels = blocks[0].GetChannels();
    EXPECT_EQ(channels[0].signal.Get(), 38);
    EXPECT_EQ(channels[0].sampleSize, 2);
    EXPECT_EQ(channels[1].signal.Get(), 36);
    EXPECT_EQ(channels[1].sampleSize, 4);
    EXPECT_EQ(channels[2].sampleSize, 4);
    EXPECT_EQ(channels[3].sampleSize, 0);
    auto target = [](const msg::RO_DataAcquisitionFile& block, int record) {
        std::int32_t value = 0;
        std::memcpy(&value, block.GetRecords()[static_cast<std::size_t>(record)].data.data() + 2, 4);
        return value;
    };
    auto measured = [](const msg::RO_DataAcquisitionFile& block, int record) {
        std::int16_t value = 0;
        std::memcpy(&value, block.GetRecords()[static_cast<std::size_t>(record)].data.data(), 2);
        return value;
    };
    EXPECT_EQ(target(blocks[0], 49), 0);
    EXPECT_EQ(target(blocks[0], 50), 16384);         // 5 A of 20, 16.16
    EXPECT_NEAR(measured(blocks[1], 199), 4096, 8);  // 5 A of 20, 16.14
    // Both read: nothing more to read.
    drive.Receive(status);
    EXPECT_EQ(status.GetFirstBufferStatus().Get(), 0);
    EXPECT_EQ(status.GetSecondBufferStatus().Get(), 0);
}

// Both buffers of an immediate capture of two 16-bit signals, as the host reads them; `midway`, when
// given, runs 5 ms into it.
std::vector<std::array<std::int16_t, 2>> CaptureTwoSignals(MovingLink& drive, std::array<int, 2> ids,
                                                           const std::function<void()>& midway = {})
{
    namespace msg = host::Messages;
    namespace daq = host::DataAcquisition;
    std::array<daq::E_HiResSignals, 16> signals{};
    signals[0] = daq::E_HiResSignals(ids[0]);
    signals[1] = daq::E_HiResSignals(ids[1]);
    msg::RW_TraceTable table(signals);
    drive.Send(table);
    msg::RW_AcquisitionModeConfig mode(daq::E_DataAqDecimationRate{0}, daq::E_DataAqOperationalMode{2});
    drive.Send(mode);
    // Two buffers of 275 samples at 20 kHz.
    if (midway) {
        drive.Wait(milliseconds(5));
        midway();
        drive.Wait(milliseconds(25));
    } else {
        drive.Wait(milliseconds(30));
    }
    msg::RW_FileTransferCommand reset(msg::E_FileTransferAction::ResetFileTransferSystem,
                                      msg::E_FileTransferFileType::NoFile,
                                      msg::E_FileTransferTransferType::TransferSize16Words);
    drive.Send(reset);
    std::vector<std::array<std::int16_t, 2>> samples;
    for (int buffer = 0; buffer < 2; ++buffer) {
        msg::RW_FileTransferCommand read(msg::E_FileTransferAction::ReadFromExternalFile,
                                         msg::E_FileTransferFileType::DataAcquisitionFile,
                                         msg::E_FileTransferTransferType::ScopeDeepTraceData);
        drive.Send(read);
        msg::RO_DataAcquisitionFile block;
        drive.Receive(block);
        EXPECT_EQ(block.GetFrameNumber(), buffer);
        for (const auto& record : block.GetRecords()) {
            std::array<std::int16_t, 2> pair{};
            std::memcpy(pair.data(), record.data.data(), 4);
            samples.push_back(pair);
        }
    }
    return samples;
}

// The scope records the drive's status words as its objects report them: the processed digital
// inputs (81) and the first system status word (193, "Software Disable" its bit 1) change in the
// same sample, once the host has read the inputs that levels were put on (1 and 3) and enabled the
// bridge by the amplifier control.
TEST(MovingDrive, TheScopeRecordsTheStatusWordsAsTheDriveReportsThem)
{
    constexpr int kProcessedInputs = 81;
    constexpr int kSystemStatus1 = 193;
    constexpr std::int16_t kSoftwareDisable = 1 << 1;
    SimulationSettings motion = BlockedMotor();
    motion.inputLevels = std::make_shared<DigitalInputLevels>();
    MovingLink drive(motion);
    cfg::JOVKalmirCommandSet set(&drive.catalogue.Dictionary().Version());
    cfg::CommandSet::Select control;
    cfg::CommandSet::Select inputs;
    ASSERT_TRUE(set.GetParameterSelect(19, 0, control));
    ASSERT_TRUE(set.GetParameterSelect(22, 0, inputs));
    const auto samples = CaptureTwoSignals(drive, {kProcessedInputs, kSystemStatus1}, [&] {
        motion.inputLevels->Set(0x5);
        EXPECT_EQ(drive.Read<std::uint16_t>(static_cast<std::uint16_t>(inputs.index),
                                            static_cast<std::uint8_t>(inputs.subIndex)),
                  0x5);
        ASSERT_EQ(drive.Write<std::uint16_t>(static_cast<std::uint16_t>(control.index), 0,
                                             static_cast<std::uint8_t>(control.subIndex)),
                  0);
    });
    ASSERT_EQ(samples.size(), 550u);
    const auto changed = static_cast<std::size_t>(
        std::find_if(samples.begin(), samples.end(), [](const auto& sample) { return sample[0] != 0; }) -
        samples.begin());
    EXPECT_NEAR(static_cast<double>(changed), 100.0, 2.0) << "5 ms at 20 kHz";
    ASSERT_LT(changed, samples.size());
    EXPECT_EQ(samples[changed - 1][1] & kSoftwareDisable, kSoftwareDisable) << "disabled from the start";
    EXPECT_EQ(samples[changed][0], 0x5);
    EXPECT_EQ(samples[changed][1] & kSoftwareDisable, 0) << "enabled in the same sample";
    EXPECT_EQ(samples.back()[0], 0x5);
    EXPECT_EQ(samples.back()[1] & kSoftwareDisable, 0);
}

// A stepped sine from the test generator, recorded by the acquisition module:
// the current's response to the voltage is the blocked winding's, as the
// drive samples it (the RL solution between samples, the voltage held for a
// cycle): H = b z^-1 / (1 - a z^-1) with a = exp(-R T / L), b = (1 - a) / R.
TEST(MovingDrive, SteppedSineGivesTheWindingsFrequencyResponse)
{
    namespace msg = host::Messages;
    const SimulationSettings settings = BlockedMotor();
    MovingLink drive(settings);
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 10), 0);
    drive.EnableOperation();
    const double rate = settings.hardware.currentLoopRate;
    const double period = 1 / rate;
    const double a = std::exp(-settings.motor.resistance * period / settings.motor.inductanceQ);
    const double b = (1 - a) / settings.motor.resistance;
    msg::RW_OffsetConfiguration amplitude(0.2, 0, 0);  // 20 % of the bus voltage
    drive.Send(amplitude);
    // Whole periods in 500 samples: multiples of 40 Hz, up to a tenth of the loop rate.
    for (const double frequency : {80.0, 400.0, 800.0, 1600.0, 2000.0}) {
        msg::RW_TestFrequencies frequencies(frequency, frequency);
        drive.Send(frequencies);
        msg::RW_TestControl start(msg::RW_TestControl::E_ControlAction::Start,
                                  msg::RW_TestControl::E_OffsetInsertion::Off);
        drive.Send(start);
        drive.Wait(milliseconds(20));                             // the winding's transient (1 ms) has gone
        const auto samples = CaptureTwoSignals(drive, {40, 38});  // voltage output, current measured
        msg::RW_TestControl stop(msg::RW_TestControl::E_ControlAction::Stop,
                                 msg::RW_TestControl::E_OffsetInsertion::Off);
        drive.Send(stop);
        ASSERT_GE(samples.size(), 500u);
        const double w = 2 * std::numbers::pi * frequency * period;
        std::complex<double> voltage;
        std::complex<double> current;
        for (std::size_t k = 0; k < 500; ++k) {
            const std::complex<double> turn = std::polar(1.0, -w * static_cast<double>(k));
            voltage += turn * (samples[k][0] / 16384.0 * settings.hardware.busVoltage);
            current += turn * (samples[k][1] / 16384.0 * settings.hardware.currentScale);
        }
        const std::complex<double> measured = current / voltage;
        const std::complex<double> delay = std::polar(1.0, -w);
        const std::complex<double> expected = b * delay / (1.0 - a * delay);
        EXPECT_NEAR(std::abs(measured) / std::abs(expected), 1, 0.01) << frequency << " Hz";
        EXPECT_NEAR(std::arg(measured / expected) * 180 / std::numbers::pi, 0, 1) << frequency << " Hz";
    }
}

// The commutation commander pulls the rotor to its field; the rotor angle the
// drive reports then shows how far its commutation offset is from the motor's.
TEST(MovingDrive, CommutationCommanderPullsTheRotorToItsField)
{
    SimulationSettings settings;
    settings.hardware.electricalOffset = 30;
    settings.motor.viscousFriction = 2e-3;
    MovingLink drive(settings);
    drive.WriteParameter<std::int16_t>(11, 8, 0);  // the drive believes the offset is 0
    drive.EnableOperation();
    auto rotorAngle = [&] { return drive.Read<std::uint16_t>(0x200E, 6) * 360.0 / 65536; };
    // Where the encoder says the rotor is, in the drive's electrical degrees (offset 0).
    auto encoderAngle = [&] {
        const double turns = drive.Read<std::int32_t>(0x200E, 9) / (4.0 * settings.hardware.encoderLines);
        return std::fmod(std::fmod(turns * settings.motor.polePairs * 360, 360) + 360, 360);
    };
    auto busy = [&] {
        const auto status = drive.Read<std::uint16_t>(0x20F0, 1);
        return (status & 1) != 0 && status != 1;
    };
    ASSERT_EQ(drive.Write<std::uint32_t>(0x20F0, 100 | 1000u << 16, 5), 0);  // ramp times
    ASSERT_EQ(drive.Write<std::uint32_t>(0x20F0, 16384u << 16, 6), 0);       // no current, 90 degrees
    ASSERT_EQ(drive.Write<std::uint16_t>(0x20F0, 7, 2), 0);                  // start
    EXPECT_EQ(drive.Read<std::uint16_t>(0x20F0, 1), 1);
    ASSERT_EQ(drive.Write<std::int16_t>(0x20F0, 4096, 3), 0);  // a quarter of the current scale
    EXPECT_TRUE(busy());                                       // ramping
    drive.Wait(milliseconds(1000));
    EXPECT_FALSE(busy());
    EXPECT_NEAR(drive.Read<std::int16_t>(0x2010, 7), 4096, 40);
    // The rotor's d axis is at the field's 90 degrees, the angle the drive
    // commutates with while the commander runs; the encoder counts 30 fewer.
    EXPECT_NEAR(rotorAngle(), 90, 1);
    EXPECT_NEAR(encoderAngle(), 60, 1);

    // Half an electrical turn on, at a turn a second.
    ASSERT_EQ(drive.Write<std::int32_t>(0x20F0, 32768, 4), 0);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x20F0, 3, 2), 0);
    drive.Wait(milliseconds(250));
    EXPECT_TRUE(busy());
    drive.Wait(milliseconds(1000));
    EXPECT_FALSE(busy());
    EXPECT_NEAR(rotorAngle(), 270, 1);
    EXPECT_NEAR(encoderAngle(), 240, 1);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x20F0, 6, 2), 0);  // latch
    EXPECT_EQ(drive.Read<std::int32_t>(0x200E, 2), drive.Read<std::int32_t>(0x200E, 9));
    EXPECT_NE(drive.Read<std::int32_t>(0x200E, 2), 0);
    EXPECT_NE(drive.Write<std::uint16_t>(0x20F0, 9, 2), 0);  // no such action
    // Without the bridge the commander stops.
    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0), 0);
    drive.Wait(milliseconds(1));
    EXPECT_EQ(drive.Read<std::uint16_t>(0x20F0, 1), 0);
}

// The waveform pane's test: the waveform set up through its messages, the
// test supervisor configured on the velocity loop, the bridge enabled; the
// motor follows the wave until the basic mode comes back.
TEST(MovingDrive, WaveformTestModeDrivesTheVelocityLoop)
{
    MovingLink drive;
    const double turn = 65536;          // counts
    const double velocityRate = 10000;  // the default loop: 20 kHz, velocity every second cycle
    const double amplitude = 2 * turn;  // counts/s
    using namespace host::Messages;
    RW_WaveformGeneratorType type(3);  // sine
    RW_WaveformGeneratorSymmetry symmetry(0.5);
    RW_WaveformGeneratorAmplitude waveAmplitude(static_cast<std::int32_t>(amplitude / velocityRate * 65536));
    RW_WaveformGeneratorOffset offset(0);
    RW_WaveformGeneratorPeriod period(2000);  // 0.2 s
    for (IMessage* message : std::initializer_list<IMessage*>{&type, &symmetry, &waveAmplitude, &offset, &period})
        drive.Send(*message);
    // Test mode (code 1) on the velocity loop (F1 2), enabled (F3 1).
    const std::uint32_t word = 2u << 1 | 1u << 4 | 1u << 8 | 1u << 13;
    ASSERT_EQ(drive.Write<std::uint32_t>(0x20D1, 1u << 16 | word, 1), 0);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x20D3, 1), word);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x20D3, 2), 1);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 0, 1), 0);  // bridge on

    auto velocityRange = [&] {
        double lowest = 1e300;
        double highest = -1e300;
        for (int k = 0; k < 40; ++k) {  // one period, every 5 ms
            drive.Wait(milliseconds(5));
            const double velocity = drive.Read<std::int32_t>(0x606C);
            lowest = std::min(lowest, velocity);
            highest = std::max(highest, velocity);
        }
        return std::pair{lowest, highest};
    };
    drive.Wait(milliseconds(300));
    const auto [lowest, highest] = velocityRange();
    EXPECT_NEAR(highest, amplitude, 0.1 * amplitude);
    EXPECT_NEAR(lowest, -amplitude, 0.1 * amplitude);

    // Back to the basic mode: the wave stops and the motor coasts.
    ASSERT_EQ(drive.Write<std::uint32_t>(0x20D1, 0, 1), 0);
    drive.Wait(milliseconds(100));
    const auto [coastLow, coastHigh] = velocityRange();
    EXPECT_LT(coastHigh - coastLow, 0.1 * amplitude);
}

// A host writes the waveform sub-index by sub-index, the type first (a transfer of the whole
// object). The drive takes a wave once it is whole: a type written alone leaves the running wave
// as it was. A wave taken while another runs starts at its beginning: a square rewritten in its
// low half goes high at once.
TEST(MovingDrive, TheWaveformGeneratorTakesAWholeWaveAndStartsItAtItsBeginning)
{
    MovingLink drive;
    const double velocityRate = 10000;
    const double speed = 2 * 65536;  // counts/s
    const auto raw = [&](double countsPerSecond) {
        return static_cast<std::int32_t>(countsPerSecond / velocityRate * 65536);
    };
    using namespace host::Messages;
    const auto writeWave = [&](std::int32_t type, double amplitude, double offset) {
        RW_WaveformGeneratorType shape(type);
        RW_WaveformGeneratorSymmetry symmetry(0.5);
        RW_WaveformGeneratorAmplitude waveAmplitude(raw(amplitude));
        RW_WaveformGeneratorOffset waveOffset(raw(offset));
        RW_WaveformGeneratorPeriod period(20000);  // 2 s: a second high, a second low
        for (IMessage* message :
             std::initializer_list<IMessage*>{&shape, &symmetry, &waveAmplitude, &waveOffset, &period})
            drive.Send(*message);
    };
    writeWave(1, speed, 0);  // a square
    const std::uint32_t velocityTest = 2u << 1 | 1u << 4 | 1u << 8 | 1u << 13;
    ASSERT_EQ(drive.Write<std::uint32_t>(0x20D1, 1u << 16 | velocityTest, 1), 0);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 0, 1), 0);  // bridge on
    const auto velocity = [&] { return static_cast<double>(drive.Read<std::int32_t>(0x606C)); };
    drive.Wait(milliseconds(1500));
    EXPECT_NEAR(velocity(), -speed, 0.1 * speed) << "the low half";

    writeWave(1, speed, 0);
    drive.Wait(milliseconds(200));
    EXPECT_NEAR(velocity(), speed, 0.1 * speed) << "the same square again, from its start";

    RW_WaveformGeneratorType constant(4);
    drive.Send(constant);
    drive.Wait(milliseconds(200));
    EXPECT_NEAR(velocity(), speed, 0.1 * speed) << "the type alone changes nothing yet";
    writeWave(4, 0, speed / 2);
    drive.Wait(milliseconds(200));
    EXPECT_NEAR(velocity(), speed / 2, 0.1 * speed) << "the constant, once whole";
}

// Homing and jogging as the native mode controller starts them: the homing
// bit and the jog fields of the amplifier control, with the drive's homing and
// jogging configuration; the mode state and status words report them busy.
TEST(MovingDrive, HomingAndJoggingThroughTheAmplifierControl)
{
    SimulationSettings motion;
    motion.hardware.indexCount = 20000;
    MovingLink drive(motion);
    const double turn = 65536;
    // Speeds in counts per velocity-loop cycle, accelerations in counts per
    // velocity-loop cycle squared, both with 16 fraction bits.
    auto fixed = [](double value) { return static_cast<std::int32_t>(std::lround(value * 65536)); };
    ASSERT_EQ(drive.Write<std::uint16_t>(0x203A, 34, 3), 0);                      // the index, searching forward
    ASSERT_EQ(drive.Write<std::int32_t>(0x203A, fixed(2 * turn / 10000), 2), 0);  // at 2 turns a second
    ASSERT_EQ(drive.Write<std::int32_t>(0x607C, 5000), 0);                        // home offset
    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 0, 1), 0);                       // bridge on
    auto supervisorStatus = [&] { return drive.Read<std::uint16_t>(0x20D3, 3); };

    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 1u << 5, 1), 0);  // home
    EXPECT_EQ(supervisorStatus(), 1);
    EXPECT_NE(drive.Read<std::uint16_t>(0x2002, 5) & 1u << 12, 0);  // "Home Active"
    for (int k = 0; k < 300 && supervisorStatus() == 1; ++k)
        drive.Wait(milliseconds(10));
    EXPECT_EQ(supervisorStatus(), 0);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x2002, 5) & 1u << 12, 0);
    EXPECT_NEAR(drive.Read<std::int32_t>(0x6064), 5000, 3);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 0, 1), 0);  // homing off

    ASSERT_EQ(drive.Write<std::int32_t>(0x203E, fixed(0.05), 1), 0);              // acceleration
    ASSERT_EQ(drive.Write<std::int32_t>(0x203E, fixed(0.05), 2), 0);              // deceleration
    ASSERT_EQ(drive.Write<std::int32_t>(0x203E, fixed(3 * turn / 10000), 4), 0);  // jog speed 1: 3 turns a second
    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 2u << 3 | 1u << 5, 2), 0);       // backwards at speed 1
    drive.Wait(milliseconds(300));
    EXPECT_EQ(supervisorStatus(), 2);
    EXPECT_NE(drive.Read<std::uint16_t>(0x2002, 7) & 1u << 3, 0);  // "Jog Active"
    EXPECT_NEAR(drive.Read<std::int32_t>(0x606C), -3 * turn, 0.05 * 3 * turn);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 0, 2), 0);  // stop jogging
    drive.Wait(milliseconds(300));
    EXPECT_EQ(supervisorStatus(), 0);
    EXPECT_NEAR(drive.Read<std::int32_t>(0x606C), 0, 0.02 * turn);

    // The bridge going off ends a jog; enabling it again does not restart it.
    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 1u << 3 | 1u << 5, 2), 0);
    drive.Wait(milliseconds(100));
    EXPECT_EQ(supervisorStatus(), 2);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 1, 1), 0);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x2001, 0, 1), 0);
    drive.Wait(milliseconds(100));
    EXPECT_EQ(supervisorStatus(), 0);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x2002, 7) & 1u << 3, 0);
}

// A motor with two phases swapped on the terminals: its field turns against the encoder's count.
// As commutation set-up applies it, the encoder's commutation word inverts the polarity (the drive's
// electrical angle, offset included, runs against the count) and both loops' feedback directions
// are inverted (the velocity and position loops count the encoder the other way): the drive then
// runs the motor smoothly at its command, forwards as the loops count, while the encoder counts
// backwards. (With the directions ignored, the velocity loop pushed the motor the wrong way.)
TEST(MovingDrive, APhasesReversedMotorRunsWithItsPolarityAndFeedbackDirectionsInverted)
{
    SimulationSettings motion;
    motion.hardware.phasesReversed = true;
    motion.hardware.electricalOffset = 30;
    MovingLink drive(motion);
    constexpr int kEncoder = 124;
    constexpr std::uint32_t kStandardPolarity = 1u << 6;
    std::uint32_t word = 0;
    ASSERT_TRUE(drive.catalogue.Dictionary().WithEditor(
        [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint32_t>(kEncoder, 0, word); }));
    ASSERT_NE(word & kStandardPolarity, 0u) << "standard from the factory";
    drive.WriteParameter<std::uint32_t>(kEncoder, 0, word & ~kStandardPolarity);
    // Gain set 0's bit of each direction word cleared: inverted.
    drive.WriteParameter<std::uint16_t>(cfg::kVelocityLimitsConfig2, 0, 0x2);
    drive.WriteParameter<std::uint16_t>(cfg::kPositionLoopConfig2, 5, 0x2);
    const auto encoderCount = [&] { return drive.Read<std::int32_t>(0x200E, 9); };

    constexpr std::int32_t kTurn = 65536;
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 3), 0);  // profile velocity
    drive.EnableOperation();
    const std::int32_t position = drive.Read<std::int32_t>(0x6064);
    const std::int32_t count = encoderCount();
    EXPECT_EQ(position, -count) << "the position reads the count negated";
    ASSERT_EQ(drive.Write<std::int32_t>(0x60FF, 2 * kTurn), 0);  // two turns a second
    for (int k = 0; k < 10; ++k) {
        drive.Wait(milliseconds(100));
        // A reading is whole counts per velocity-loop cycle: 10000 counts/s a step.
        EXPECT_NEAR(drive.Read<std::int32_t>(0x606C), 2 * kTurn, 10001) << (k + 1) * 100 << " ms";
    }
    EXPECT_GT(drive.Read<std::int32_t>(0x6064) - position, kTurn) << "forwards as the loops count";
    EXPECT_LT(encoderCount() - count, -kTurn) << "backwards as the encoder counts";
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & 0x6F, 0x27) << "operation enabled, no fault";

    // In position mode the axis goes to a target and holds it.
    ASSERT_EQ(drive.Write<std::int32_t>(0x60FF, 0), 0);
    drive.Wait(milliseconds(300));
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 8), 0);
    const std::int32_t target = drive.Read<std::int32_t>(0x6064) + 50000;
    ASSERT_EQ(drive.Write<std::int32_t>(0x607A, target), 0);
    drive.Wait(milliseconds(1500));
    EXPECT_NEAR(drive.Read<std::int32_t>(0x6064), target, 10);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & 0x6F, 0x27) << "no following error";
}

// The Hall table a host's commutation set-up writes for a wiring: each state's angle of the torque
// axis at the middle of its sector, in 1/65536 of a turn.
std::array<std::uint16_t, 8> HallTableOf(const DriveHardware& wiring)
{
    const HallSensors halls(wiring);
    std::array<std::uint16_t, 8> angles{};
    for (int sector = 0; sector < 6; ++sector) {
        const double torqueAxis = wiring.hallAngle + 30 + 60 * sector;
        const int state = halls.State((torqueAxis - 90) * std::numbers::pi / 180);
        angles[static_cast<std::size_t>(state)] =
            static_cast<std::uint16_t>(std::lround(std::fmod(torqueAxis + 360, 360) * 65536 / 360) & 0xFFFF);
    }
    return angles;
}

// A drive whose encoder's commutation word synchronises the commutation (a phase synchronisation
// with the Hall states valid) does not know where the rotor is until the index has passed: it
// commutates on its Hall sensors, by the angle its Hall table gives each state, and on the encoder
// once the index has registered it. With the table of the motor's own wiring it starts smoothly;
// with the table of another Hall order the field points the wrong way in some sectors and the
// motor lurches from sector to sector, until the index has passed. (Before, the drive commutated on
// its encoder from power-up whatever the table said.)
TEST(MovingDrive, UntilTheIndexRegistersTheEncoderTheDriveCommutatesOnItsHallTable)
{
    constexpr std::int32_t kTurn = 65536;
    constexpr int kEncoder = 124;
    constexpr int kHallTable = 9;
    constexpr std::uint32_t kPhaseSyncIndex = 1u << 18;
    for (const int tableOrder : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE("the table of Hall order " + std::to_string(tableOrder));
        SimulationSettings motion;
        motion.hardware.electricalOffset = 30;
        motion.hardware.hallAngle = 15;
        motion.hardware.indexCount = kTurn / 2;  // half a turn from where the rotor stands
        MovingLink drive(motion);
        DriveHardware tableWiring = motion.hardware;
        tableWiring.hallOrder = tableOrder;
        drive.WriteElements<std::uint16_t>(kEncoder, kHallTable, HallTableOf(tableWiring));
        std::uint32_t word = 0;
        ASSERT_TRUE(drive.catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint32_t>(kEncoder, 0, word); }));
        drive.WriteParameter<std::uint32_t>(kEncoder, 0, word | kPhaseSyncIndex);

        // A quarter turn a second, short of the index: how far the motor strays from the ramp.
        ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 3), 0);  // profile velocity
        drive.EnableOperation();
        const std::int32_t start = drive.Read<std::int32_t>(0x6064);
        ASSERT_EQ(drive.Write<std::int32_t>(0x60FF, kTurn / 4), 0);
        double strayed = 0;
        for (int ms = 10; ms <= 400; ms += 10) {
            drive.Wait(milliseconds(10));
            const double ramp = start + kTurn / 4.0 * ms / 1000;
            strayed = std::max(strayed, std::fabs(drive.Read<std::int32_t>(0x6064) - ramp));
        }
        if (tableOrder == motion.hardware.hallOrder)
            EXPECT_LT(strayed, kTurn / 40) << "smooth on the right table";
        else
            EXPECT_GT(strayed, kTurn / 20) << "lurching on a wrong one";

        // On past the index: from there the encoder commutates, smoothly whatever the table.
        ASSERT_EQ(drive.Write<std::int32_t>(0x60FF, 2 * kTurn), 0);
        drive.Wait(milliseconds(600));
        for (int k = 0; k < 5; ++k) {
            drive.Wait(milliseconds(100));
            EXPECT_NEAR(drive.Read<std::int32_t>(0x606C), 2 * kTurn, 10001);
        }
        EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & 0x6F, 0x27) << "operation enabled, no fault";
    }
}

// CiA 402 homing mode: method 33 (the index, searching backwards), started by
// controlword bit 4; the statusword tells attained, a halt stops the search and
// holds the axis, and an error for a method that needs a switch the axis does
// not have.
TEST(MovingDrive, Cia402HomingFindsTheIndex)
{
    SimulationSettings motion;
    motion.hardware.indexCount = 40000;
    MovingLink drive(motion);
    ASSERT_EQ(drive.Write<std::int8_t>(0x6060, 6), 0);
    EXPECT_EQ(drive.Read<std::int8_t>(0x6061), 6);
    ASSERT_EQ(drive.Write<std::int8_t>(0x6098, 33), 0);
    ASSERT_EQ(drive.Write<std::uint32_t>(0x6099, 65536, 2), 0);  // a turn a second
    ASSERT_EQ(drive.Write<std::uint32_t>(0x609A, 20 * 65536), 0);
    ASSERT_EQ(drive.Write<std::int32_t>(0x607C, -1234), 0);
    EXPECT_EQ(drive.Read<std::uint8_t>(0x6099, 0), 2);
    EXPECT_EQ(drive.Read<std::uint32_t>(0x6099, 2), 65536u);
    drive.EnableOperation();
    constexpr std::uint16_t kStatusBits = 0x3400;                        // attained, error, target reached
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & kStatusBits, 0x0400);  // not started

    // Halt (bit 8) mid-search: the drive slows down at the homing acceleration (a twentieth of a
    // second from a turn a second) and holds the axis where it came to rest.
    ASSERT_EQ(drive.Write<std::int8_t>(0x6098, 34), 0);  // forwards, the index 0.6 turns away
    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x1F), 0);
    drive.Wait(milliseconds(300));
    ASSERT_GT(drive.Read<std::int32_t>(0x606C), 50000);
    const std::int32_t halted = drive.Read<std::int32_t>(0x6064);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x11F), 0);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & 0x000F, 0x0007) << "operation enabled";
    drive.Wait(milliseconds(200));
    EXPECT_EQ(drive.Read<std::int32_t>(0x606C), 0);
    const std::int32_t rest = drive.Read<std::int32_t>(0x6064);
    EXPECT_NEAR(rest - halted, 65536 / 40, 400);  // v^2 / 2a: a fortieth of a turn
    drive.Wait(milliseconds(2000));
    EXPECT_NEAR(drive.Read<std::int32_t>(0x6064), rest, 2);
    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x0F), 0);
    ASSERT_EQ(drive.Write<std::int8_t>(0x6098, 33), 0);

    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x1F), 0);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & kStatusBits, 0);  // under way
    drive.Wait(milliseconds(100));
    // Backwards at the search speed (a reading is whole counts per velocity-loop cycle).
    EXPECT_NEAR(drive.Read<std::int32_t>(0x606C), -65536, 10001);
    for (int k = 0; k < 300 && (drive.Read<std::uint16_t>(0x6041) & kStatusBits) == 0; ++k)
        drive.Wait(milliseconds(10));
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & kStatusBits, 0x1400);
    EXPECT_NEAR(drive.Read<std::int32_t>(0x6064), -1234, 3);

    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x0F), 0);
    ASSERT_EQ(drive.Write<std::int8_t>(0x6098, 15), 0);  // a method the drive does not run: 15 is reserved
    ASSERT_EQ(drive.Write<std::uint16_t>(0x6040, 0x1F), 0);
    EXPECT_EQ(drive.Read<std::uint16_t>(0x6041) & kStatusBits, 0x2400);
}

// A host switches the motion engine on with its enable bit in the amplifier control, over the
// drive's own mode. The mode state names the engine's supervisor (code 17) while the bit is set and
// the configuration's mode once it is clear, however the host switches it off, as a CiA 402 mode
// display follows the mode in force. The drive drivesim --motion-engine-on starts as is set up so
// that the engine can be switched on again: command configuration 0 and the mode configuration
// run the position loop around the velocity loop, on the motor's encoder.
TEST(MovingDrive, AnEngineLeftOnIsReportedUntilItsEnableBitIsCleared)
{
    constexpr std::uint16_t kEngineBit = 1u << 4;
    const struct {
        const char* name;
        bool configurationRestored;  // as a host leaving a supervisor it did not start writes it
    } ways[] = {{"the enable bit alone", false}, {"and the mode configuration written", true}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        MovingLink drive;
        drive.moving.LeaveMotionEngineOn();
        cfg::JOVKalmirCommandSet set(&drive.catalogue.Dictionary().Version());
        auto read = [&](int object, int parameter) {
            cfg::CommandSet::Select select;
            EXPECT_TRUE(set.GetParameterSelect(object, parameter, select));
            return drive.Read<std::uint16_t>(static_cast<std::uint16_t>(select.index),
                                             static_cast<std::uint8_t>(select.subIndex));
        };
        // What the drive holds of its configuration (a 32-bit or a 16-bit parameter).
        auto dictionary = [&](int object, int parameter) {
            std::uint32_t wide = 0;
            std::uint16_t narrow = 0;
            drive.catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
                return editor.getValue<std::uint32_t>(object, parameter, wide) ||
                       editor.getValue<std::uint16_t>(object, parameter, narrow);
            });
            return wide != 0 ? wide : narrow;
        };
        const auto modeCode = [&] { return read(cfg::kActiveModeState, 1); };
        const auto supervisorStatus = [&] { return read(cfg::kActiveModeState, 2); };
        EXPECT_EQ(modeCode(), 17);
        EXPECT_EQ(supervisorStatus(), 3);
        const std::uint32_t configuration = dictionary(cfg::kActiveModeControl, 2);
        EXPECT_EQ(configuration >> 16, 0u) << "no host writes the engine's code";
        EXPECT_EQ(configuration >> 1 & 0x7, 4u) << "over the position loop around the velocity loop";
        unsigned short operatingMode = 0;
        drive.catalogue.Dictionary().WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getField<unsigned short>(47, 1, 0, operatingMode); });
        EXPECT_EQ(operatingMode, 4) << "command configuration 0 as well";
        EXPECT_EQ(dictionary(47, 7), 7u) << "on the encoder of port 0";

        const std::uint16_t control = read(cfg::kAmplifierControl, 0);
        ASSERT_NE(control & kEngineBit, 0);
        drive.WriteParameter<std::uint16_t>(cfg::kAmplifierControl, 0, control & ~kEngineBit);
        if (way.configurationRestored)
            drive.WriteParameter<std::uint32_t>(cfg::kActiveModeControl, 2, 0);
        EXPECT_EQ(modeCode(), 0);
        EXPECT_EQ(supervisorStatus(), 0);

        drive.WriteParameter<std::uint16_t>(cfg::kAmplifierControl, 0, control);
        EXPECT_EQ(modeCode(), 17) << "switched on again";
    }
    // A serial encoder is the loop feedback from the factory, and stays it.
    SimulationSettings serial;
    serial.hardware.serialEncoder = 1;
    MovingLink drive(serial);
    drive.moving.LeaveMotionEngineOn();
    std::uint16_t velocity = 0;
    std::uint16_t position = 0;
    drive.catalogue.Dictionary().WithEditor([&](cfg::CacheEditor& editor) {
        return editor.getValue<std::uint16_t>(47, 5, velocity) && editor.getValue<std::uint16_t>(47, 7, position);
    });
    EXPECT_EQ(velocity, 33);
    EXPECT_EQ(position, 31);
}

}  // namespace
}  // namespace jov::motion::drivesim
