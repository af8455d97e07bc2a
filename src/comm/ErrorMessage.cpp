#include "comm/ErrorMessage.h"

#include "comm/ParseException.h"

namespace jov::motion::host::Messages {

ErrorMessage::ErrorMessage(std::string text, std::int32_t kind, bool isRead, std::uint16_t index,
                           std::uint16_t subIndex, std::uint16_t payloadSize)
    : text_(std::move(text)), kind_(kind), isRead_(isRead), index_(index), subIndex_(subIndex),
      payloadSize_(payloadSize)
{}

std::unique_ptr<MessageBuffer> ErrorMessage::Serialize()
{
    throw ParseException("Cannot Serialize Error Message.", 0);
}

void ErrorMessage::Deserialize(std::unique_ptr<MessageBuffer>)
{
    throw ParseException("Cannot DeSerialize Error Message.", 0);
}

}  // namespace jov::motion::host::Messages
