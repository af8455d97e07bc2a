/*
 * Feeds series of controlwords to the CiA 402 state machine and checks the state, statusword,
 * bridge and error code that result. One test walks a table of commands through the states without
 * a fault; the other takes a machine into a fault and out again. Every machine is powered up
 * before its first command, and what a controlword does depends on those written before it.
 */
#include "drivesim/motion/Cia402StateMachine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace jov::motion::drivesim {
namespace {

using State = Cia402StateMachine::State;

// The controlwords are written in order after PowerUp; end and statusword hold after the last one,
// or right after PowerUp when the list is empty.
struct Walk {
    const char* name;
    std::vector<std::uint16_t> controlwords;
    State end;
    std::uint16_t statusword;
};

// Walks from switch on disabled, each a series of controlwords.
TEST(Cia402StateMachine, ControlwordsMoveTheStateAsTheProfileSays)
{
    // Quick stop active differs from operation enabled in bit 5, which is low while stopping:
    // 0x0237 less 0x0020 is 0x0217. In the last row 0x86 is 0x06 plus the reset bit, so without a
    // fault it acts as a plain shutdown.
    const Walk walks[] = {
        {"power up", {}, State::SwitchOnDisabled, 0x0250},
        {"shutdown", {0x06}, State::ReadyToSwitchOn, 0x0231},
        {"switch on", {0x06, 0x07}, State::SwitchedOn, 0x0233},
        {"enable operation", {0x06, 0x07, 0x0F}, State::OperationEnabled, 0x0237},
        {"enable from ready", {0x06, 0x0F}, State::OperationEnabled, 0x0237},
        {"switch on needs shutdown first", {0x07}, State::SwitchOnDisabled, 0x0250},
        {"disable operation", {0x06, 0x07, 0x0F, 0x07}, State::SwitchedOn, 0x0233},
        {"shutdown from enabled", {0x06, 0x0F, 0x06}, State::ReadyToSwitchOn, 0x0231},
        {"disable voltage", {0x06, 0x0F, 0x00}, State::SwitchOnDisabled, 0x0250},
        {"quick stop", {0x06, 0x0F, 0x02}, State::QuickStopActive, 0x0217},
        {"quick stop keeps stopping", {0x06, 0x0F, 0x02, 0x0F}, State::QuickStopActive, 0x0217},
        {"quick stop while switched on", {0x06, 0x07, 0x02}, State::SwitchOnDisabled, 0x0250},
        {"disable voltage ends a quick stop", {0x06, 0x0F, 0x02, 0x00}, State::SwitchOnDisabled, 0x0250},
        {"high bits do not matter", {0x7006, 0x700F}, State::OperationEnabled, 0x0237},
        {"fault reset without a fault", {0x06, 0x86}, State::ReadyToSwitchOn, 0x0231},
    };
    for (const Walk& walk : walks) {
        Cia402StateMachine machine;
        EXPECT_EQ(machine.Current(), State::NotReadyToSwitchOn);
        EXPECT_EQ(machine.Statusword() & 0x4F, 0x00);
        machine.PowerUp();
        for (const std::uint16_t word : walk.controlwords)
            machine.Write(word);
        EXPECT_EQ(machine.Current(), walk.end) << walk.name;
        EXPECT_EQ(machine.Statusword(), walk.statusword) << walk.name;
        // The bridge stays on during a quick stop, since the motor is braked under power.
        EXPECT_EQ(machine.BridgeOn(), walk.end == State::OperationEnabled || walk.end == State::QuickStopActive)
            << walk.name;
    }
}

TEST(Cia402StateMachine, FaultNeedsARisingResetEdge)
{
    Cia402StateMachine machine;
    machine.PowerUp();
    machine.Write(0x06);
    machine.Write(0x0F);
    machine.RaiseFault(0x2310);
    EXPECT_EQ(machine.Current(), State::FaultReactionActive);
    // The mask takes in bit 5 as well, because operation enabled has the same low four bits:
    // 0x0237 would give 0x27 here, not 0x0F.
    EXPECT_EQ(machine.Statusword() & 0x6F, 0x0F);
    EXPECT_FALSE(machine.BridgeOn());
    // Commands do not count while the reaction runs, nor in fault.
    machine.Write(0x80);
    EXPECT_EQ(machine.Current(), State::FaultReactionActive);
    machine.CompleteFaultReaction();
    EXPECT_EQ(machine.Current(), State::Fault);
    EXPECT_EQ(machine.Statusword() & 0x4F, 0x08);
    EXPECT_EQ(machine.ErrorCode(), 0x2310);
    // The reset bit was already high: no edge.
    machine.Write(0x80);
    EXPECT_EQ(machine.Current(), State::Fault);
    // Takes the reset bit low while the fault stands, so that the next 0x80 is a rising edge.
    machine.Write(0x0F);
    EXPECT_EQ(machine.Current(), State::Fault);
    machine.Write(0x80);
    EXPECT_EQ(machine.Current(), State::SwitchOnDisabled);
    EXPECT_EQ(machine.ErrorCode(), 0);
    // A second fault is only one fault: its first code stays.
    machine.Write(0x06);
    machine.Write(0x0F);
    machine.RaiseFault(0x8611);
    machine.RaiseFault(0x2310);
    machine.CompleteFaultReaction();
    EXPECT_EQ(machine.ErrorCode(), 0x8611);
    machine.Write(0x00);
    machine.Write(0x80);
    EXPECT_EQ(machine.Current(), State::SwitchOnDisabled);
}

}  // namespace
}  // namespace jov::motion::drivesim
