#include "drivesim/motion/Cia402StateMachine.h"

namespace jov::motion::drivesim {

namespace {

// The device-control commands of the controlword (bits 0 to 3 and 7).
enum class Command { None, Shutdown, SwitchOn, EnableOperation, DisableOperation, DisableVoltage, QuickStop };

Command Decode(std::uint16_t controlword)
{
    const unsigned bits = controlword & 0x0F;
    if ((bits & Cia402StateMachine::kEnableVoltage) == 0)
        return Command::DisableVoltage;  // 0xxx xx0x
    if ((bits & Cia402StateMachine::kQuickStop) == 0)
        return Command::QuickStop;  // 0xxx x01x
    if ((bits & 0x07) == 0x06)
        return Command::Shutdown;  // 0xxx x110
    if (bits == 0x07)
        return Command::DisableOperation;  // 0xxx 0111 (switch on from ready to switch on)
    if (bits == 0x0F)
        return Command::EnableOperation;  // 0xxx 1111
    return Command::None;
}

}  // namespace

void Cia402StateMachine::PowerUp()
{
    if (state_ == State::NotReadyToSwitchOn)
        state_ = State::SwitchOnDisabled;
}

void Cia402StateMachine::Write(std::uint16_t controlword)
{
    const bool resetEdge = (controlword & kFaultReset) != 0 && (controlword_ & kFaultReset) == 0;
    controlword_ = controlword;
    if (state_ == State::Fault) {
        if (resetEdge) {
            state_ = State::SwitchOnDisabled;
            errorCode_ = 0;
        }
        return;
    }
    if (state_ == State::NotReadyToSwitchOn || state_ == State::FaultReactionActive)
        return;
    // While the fault-reset bit is high no other command counts.
    if ((controlword & kFaultReset) != 0)
        return;
    const Command command = Decode(controlword);
    switch (state_) {
        case State::SwitchOnDisabled:
            if (command == Command::Shutdown)
                state_ = State::ReadyToSwitchOn;
            break;
        case State::ReadyToSwitchOn:
            if (command == Command::DisableOperation)  // switch on
                state_ = State::SwitchedOn;
            else if (command == Command::EnableOperation)  // switch on and enable at once, as most drives allow
                state_ = State::OperationEnabled;
            else if (command == Command::DisableVoltage || command == Command::QuickStop)
                state_ = State::SwitchOnDisabled;
            break;
        case State::SwitchedOn:
            if (command == Command::EnableOperation)
                state_ = State::OperationEnabled;
            else if (command == Command::Shutdown)
                state_ = State::ReadyToSwitchOn;
            else if (command == Command::DisableVoltage || command == Command::QuickStop)
                state_ = State::SwitchOnDisabled;
            break;
        case State::OperationEnabled:
            if (command == Command::DisableOperation)
                state_ = State::SwitchedOn;
            else if (command == Command::Shutdown)
                state_ = State::ReadyToSwitchOn;
            else if (command == Command::DisableVoltage)
                state_ = State::SwitchOnDisabled;
            else if (command == Command::QuickStop)
                state_ = State::QuickStopActive;
            break;
        case State::QuickStopActive:
            // Quick-stop option 2: the drive stops and then disables; only
            // disable voltage ends the stop early.
            if (command == Command::DisableVoltage)
                state_ = State::SwitchOnDisabled;
            break;
        default: break;
    }
}

void Cia402StateMachine::RaiseFault(std::uint16_t errorCode)
{
    if (state_ == State::Fault || state_ == State::FaultReactionActive)
        return;
    errorCode_ = errorCode;
    state_ = State::FaultReactionActive;
}

void Cia402StateMachine::CompleteFaultReaction()
{
    if (state_ == State::FaultReactionActive)
        state_ = State::Fault;
}

void Cia402StateMachine::CompleteQuickStop()
{
    if (state_ == State::QuickStopActive)
        state_ = State::SwitchOnDisabled;
}

std::uint16_t Cia402StateMachine::Statusword() const
{
    // Bits: 0 ready to switch on, 1 switched on, 2 operation enabled, 3 fault,
    // 4 voltage enabled, 5 quick stop (low while stopping), 6 switch on disabled.
    // The drive's bus voltage is up once it has started, so bit 4 is set in
    // every state after not ready to switch on, as on a powered drive.
    std::uint16_t word = 0;
    switch (state_) {
        case State::NotReadyToSwitchOn: word = 0x0000; break;
        case State::SwitchOnDisabled: word = 0x0050; break;
        case State::ReadyToSwitchOn: word = 0x0031; break;
        case State::SwitchedOn: word = 0x0033; break;
        case State::OperationEnabled: word = 0x0037; break;
        case State::QuickStopActive: word = 0x0017; break;
        case State::FaultReactionActive: word = 0x001F; break;
        case State::Fault: word = 0x0018; break;
    }
    return static_cast<std::uint16_t>(word | kRemote);
}

}  // namespace jov::motion::drivesim
