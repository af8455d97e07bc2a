#pragma once

#include <cstdint>

namespace jov::motion::drivesim {

// The power state machine of a CiA 402 drive: the controlword a host writes
// moves it, the statusword tells its state. Operation enabled and quick stop
// active are the states with the bridge on. A fault (over-current, following
// error, parameters the drive cannot run) goes through fault reaction active
// (the bridge is switched off at once) to fault, which only a rising edge of
// the fault-reset bit leaves, to switch on disabled.
class Cia402StateMachine {
public:
    enum class State {
        NotReadyToSwitchOn,
        SwitchOnDisabled,
        ReadyToSwitchOn,
        SwitchedOn,
        OperationEnabled,
        QuickStopActive,
        FaultReactionActive,
        Fault,
    };

    // Controlword bits and commands.
    static constexpr std::uint16_t kSwitchOn = 0x01;
    static constexpr std::uint16_t kEnableVoltage = 0x02;
    static constexpr std::uint16_t kQuickStop = 0x04;  // active low
    static constexpr std::uint16_t kEnableOperation = 0x08;
    static constexpr std::uint16_t kFaultReset = 0x80;
    static constexpr std::uint16_t kShutdown = 0x06;
    static constexpr std::uint16_t kSwitchOnCommand = 0x07;
    static constexpr std::uint16_t kEnableOperationCommand = 0x0F;
    static constexpr std::uint16_t kDisableVoltage = 0x00;
    static constexpr std::uint16_t kQuickStopCommand = 0x02;

    // Statusword bits beyond the state.
    static constexpr std::uint16_t kWarning = 0x80;
    static constexpr std::uint16_t kRemote = 0x200;
    static constexpr std::uint16_t kTargetReached = 0x400;
    static constexpr std::uint16_t kInternalLimit = 0x800;
    static constexpr std::uint16_t kFollowingError = 0x2000;

    // Starts in not ready to switch on; PowerUp ends the drive's start.
    State Current() const { return state_; }
    void PowerUp();

    // Applies a controlword as the profile's transitions allow; a command the
    // present state has no transition for changes nothing.
    void Write(std::uint16_t controlword);
    std::uint16_t Controlword() const { return controlword_; }

    // The drive found a fault: to fault reaction active. The code is kept
    // (the error code object) until a fault reset clears it.
    void RaiseFault(std::uint16_t errorCode);
    // The fault reaction is done (the bridge is off): to fault.
    void CompleteFaultReaction();
    // The quick stop brought the motor to rest: to switch on disabled.
    void CompleteQuickStop();
    std::uint16_t ErrorCode() const { return errorCode_; }

    bool BridgeOn() const { return state_ == State::OperationEnabled || state_ == State::QuickStopActive; }
    // The state bits of the statusword (0 to 6) with voltage enabled and remote.
    std::uint16_t Statusword() const;

private:
    State state_ = State::NotReadyToSwitchOn;
    std::uint16_t controlword_ = 0;
    std::uint16_t errorCode_ = 0;
};

}  // namespace jov::motion::drivesim
