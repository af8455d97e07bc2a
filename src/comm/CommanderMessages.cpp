#include "comm/CommanderMessages.h"

#include "comm/AutoCommException.h"
#include "comm/LittleEndian.h"

#include <cmath>
#include <stdexcept>

namespace jov::motion::host::Messages {

// --- RO_CommanderStatus

void RO_CommanderStatus::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] {
        const std::uint16_t status = GetU16(data);
        CheckValidityMask(status, kValidityMask);
        status_ = status;
    });
}

// --- RW_NextCommanderAction

RW_NextCommanderAction::RW_NextCommanderAction() : AddressedMessage(true)
{}

RW_NextCommanderAction::RW_NextCommanderAction(E_CommandAction action) : AddressedMessage(false), action_(action)
{}

std::unique_ptr<MessageBuffer> RW_NextCommanderAction::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), action_.Get());
    return buffer;
}

void RW_NextCommanderAction::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] { action_.Set(GetU16(data)); });
}

// --- RW_TargetCommanderNTA

RW_TargetCommanderNTA::RW_TargetCommanderNTA() : AddressedMessage(true)
{}

RW_TargetCommanderNTA::RW_TargetCommanderNTA(double target) : AddressedMessage(false), target_(target)
{}

std::unique_ptr<MessageBuffer> RW_TargetCommanderNTA::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    PutU32(buffer->GetData(), target_.GetBits());
    return buffer;
}

void RW_TargetCommanderNTA::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] { target_ = FixedPoint16_16(FixedPoint16_16::FromBits(GetU32(data)).GetValue()); });
}

// --- RW_CommanderRampTime

RW_CommanderRampTime::RW_CommanderRampTime() : AddressedMessage(true)
{}

RW_CommanderRampTime::RW_CommanderRampTime(std::int64_t firstTime, std::int64_t secondTime)
    : AddressedMessage(false), firstTime_(firstTime), secondTime_(secondTime)
{}

std::unique_ptr<MessageBuffer> RW_CommanderRampTime::Serialize()
{
    RequireInRange(firstTime_, 0, kMaxU16, "Value is greater than max allowed value of 65535");
    RequireInRange(secondTime_, 0, kMaxU16, "Value is greater than max allowed value of 65535");
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), static_cast<std::uint16_t>(firstTime_));
    PutU16(buffer->GetData() + 2, static_cast<std::uint16_t>(secondTime_));
    return buffer;
}

void RW_CommanderRampTime::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    firstTime_ = GetU16(data);
    secondTime_ = GetU16(data + 2);
}

// --- RW_InitialCommanderValues

RW_InitialCommanderValues::RW_InitialCommanderValues() : AddressedMessage(true)
{}

RW_InitialCommanderValues::RW_InitialCommanderValues(double initialCurrent, double angleDegrees)
    : AddressedMessage(false), current_(initialCurrent)
{
    if (!(angleDegrees >= 0.0 && angleDegrees <= 360.0))
        throw std::invalid_argument("Value must be between 0 and 360 degrees.");
    angle_ = angleDegrees;
}

std::unique_ptr<MessageBuffer> RW_InitialCommanderValues::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), static_cast<std::uint16_t>(current_.GetBits()));
    // A full turn is 65536 steps, so 360 degrees goes out as 0, the same angle.
    const auto steps = static_cast<std::uint32_t>(std::round(angle_ * 65536.0 / 360.0));
    PutU16(buffer->GetData() + 2, static_cast<std::uint16_t>(steps));
    return buffer;
}

void RW_InitialCommanderValues::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    current_ = FixedPoint16S14::FromBits(GetU16(data));
    angle_ = GetU16(data + 2) * 360.0 / 65536.0;
}

}  // namespace jov::motion::host::Messages

namespace jov::motion::host {

std::uint16_t ReadCommanderStatus(comm::IMessageExecutor& requester)
{
    Messages::RO_CommanderStatus status;
    if (const std::unique_ptr<Messages::ErrorMessage> failure = requester.Execute(&status))
        throw AutoComm::AutoCommException(failure->GetText(), 5);
    return status.GetStatus();
}

}  // namespace jov::motion::host
