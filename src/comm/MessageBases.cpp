#include "comm/MessageBases.h"

#include <string>

namespace jov::motion::host::Messages {

namespace {

std::unique_ptr<MessageBuffer> ZeroPayload(const IMessage& message)
{
    return std::make_unique<MessageBuffer>(message.GetPayloadSize());
}

// The reply rule: the reply is kept before any check, so after a refused reply
// the message holds the rejected bytes and its fields keep their former values.
template <typename Parse>
void AcceptReply(std::unique_ptr<MessageBuffer>& received, std::unique_ptr<MessageBuffer> reply,
                 std::uint16_t payloadSize, Parse parse)
{
    received = std::move(reply);
    if (received == nullptr)
        throw ParseException("Raw Data is a nullptr.", 0);
    if (received->GetSize() != payloadSize)
        throw ParseException("Invalid Data Size. Expected: " + std::to_string(payloadSize) +
                                 ", Received: " + std::to_string(received->GetSize()),
                             0);
    parse(received->GetData(), received->GetSize());
}

}  // namespace

std::unique_ptr<MessageBuffer> RW_MessageBase::Serialize()
{
    if (isRead_)
        throw ParseException("Can only Serialize Write Messages.", 0);
    return ZeroPayload(*this);
}

void RW_MessageBase::Deserialize(std::unique_ptr<MessageBuffer> buffer)
{
    if (!isRead_)
        throw ParseException("Can only Deserialize Read Messages.", 0);
    AcceptReply(received_, std::move(buffer), GetPayloadSize(),
                [this](const std::uint8_t* data, std::uint32_t size) { ParsePayload(data, size); });
}

std::unique_ptr<MessageBuffer> RO_MessageBase::Serialize()
{
    throw ParseException("Cannot Serialize Read-Only Message.", 0);
}

void RO_MessageBase::Deserialize(std::unique_ptr<MessageBuffer> buffer)
{
    AcceptReply(received_, std::move(buffer), GetPayloadSize(),
                [this](const std::uint8_t* data, std::uint32_t size) { ParsePayload(data, size); });
}

std::unique_ptr<MessageBuffer> WO_MessageBase::Serialize()
{
    return ZeroPayload(*this);
}

void WO_MessageBase::Deserialize(std::unique_ptr<MessageBuffer>)
{
    throw ParseException("Cannot Deserialize Write Only Message.", 0);
}

void CheckValidityMask(std::uint32_t rawValue, std::uint32_t mask)
{
    if ((rawValue & ~mask) != 0)
        throw std::invalid_argument("RawValue " + std::to_string(rawValue) + " is invalid based on validity mask " +
                                    std::to_string(mask));
}

void RequireInRange(std::int64_t value, std::int64_t minimum, std::int64_t maximum, const char* aboveText)
{
    if (value > maximum)
        throw ParseException(aboveText, 0);
    if (value < minimum)
        throw ParseException("Value is less than min allowed value of " + std::to_string(minimum), 0);
}

}  // namespace jov::motion::host::Messages
