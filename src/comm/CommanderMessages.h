#pragma once

#include "comm/FixedPointField.h"
#include "comm/FractionMessage.h"
#include "comm/IMessageExecutor.h"
#include "comm/MessageBases.h"
#include "config/support/FancyEnum.h"

#include <cstdint>

// The drive's commander (0x20F0), which moves the motor field under host
// control during commutation: a ramp time, an initial current and angle, a
// target current or angle, the next action, and a status word to poll.

namespace jov::motion::host::Messages {

// The commander's status word (bits 0..10).
class RO_CommanderStatus : public AddressedMessage<RO_MessageBase, 0x20F0, 1, 2> {
public:
    static constexpr std::uint16_t kValidityMask = 0x07FF;

    std::uint16_t GetStatus() const { return status_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::uint16_t status_ = 0;
};

// The action the commander runs next (0..7; the commanders choose the values,
// such as 7 when a commutation run starts and 3 for an absolute move).
class RW_NextCommanderAction : public AddressedMessage<RW_MessageBase, 0x20F0, 2, 2> {
public:
    enum class E_CommandAction : unsigned short {};
    using CommandAction =
        JOV_SHARED::ENUM::FancyEnum<E_CommandAction, E_CommandAction{0}, E_CommandAction{7}, unsigned short>;

    RW_NextCommanderAction();
    explicit RW_NextCommanderAction(E_CommandAction action);

    std::unique_ptr<MessageBuffer> Serialize() override;

    unsigned short GetAction() const { return action_.Get(); }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    CommandAction action_;
};

// The target current as a fraction of the drive's current scale.
class RW_TargetCommanderCurrent : public RW_FractionMessage<0x20F0, 3> {
public:
    RW_TargetCommanderCurrent() : RW_FractionMessage(true, 0.0) {}
    explicit RW_TargetCommanderCurrent(double targetCurrent) : RW_FractionMessage(false, targetCurrent) {}

    double GetTargetCurrent() const { return GetFraction(); }
};

// The target as a number of turns from the present rotor angle.
class RW_TargetCommanderNTA : public AddressedMessage<RW_MessageBase, 0x20F0, 4, 4> {
public:
    RW_TargetCommanderNTA();
    explicit RW_TargetCommanderNTA(double target);

    std::unique_ptr<MessageBuffer> Serialize() override;

    double GetTarget() const { return target_.GetValue(); }

protected:
    // A reply outside the format's range (only -2^31 raw) is refused.
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    FixedPoint16_16 target_;
};

// Two ramp times, each carried in an unsigned 16-bit word.
class RW_CommanderRampTime : public AddressedMessage<RW_MessageBase, 0x20F0, 5, 4> {
public:
    RW_CommanderRampTime();
    RW_CommanderRampTime(std::int64_t firstTime, std::int64_t secondTime);

    // Refuses a time outside 0..65535 instead of sending its low bits.
    std::unique_ptr<MessageBuffer> Serialize() override;

    std::int64_t GetFirstTime() const { return firstTime_; }
    std::int64_t GetSecondTime() const { return secondTime_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::int64_t firstTime_ = 0;
    std::int64_t secondTime_ = 0;
};

// The initial current (fraction of the current scale) and field angle in degrees.
class RW_InitialCommanderValues : public AddressedMessage<RW_MessageBase, 0x20F0, 6, 4> {
public:
    RW_InitialCommanderValues();
    // std::out_of_range for a current outside its format, std::invalid_argument
    // for an angle outside 0..360.
    RW_InitialCommanderValues(double initialCurrent, double angleDegrees);

    std::unique_ptr<MessageBuffer> Serialize() override;

    double GetInitialCurrent() const { return current_.GetValue(); }
    double GetAngle() const { return angle_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    FixedPoint16S14 current_;
    double angle_ = 0.0;
};

}  // namespace jov::motion::host::Messages

namespace jov::motion::host {

// Reads the commander's status word; AutoComm::AutoCommException (code 5) with
// the failure's text when the read fails.
std::uint16_t ReadCommanderStatus(comm::IMessageExecutor& requester);

}  // namespace jov::motion::host
