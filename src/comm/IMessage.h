#pragma once

#include "comm/MessageBuffer.h"

#include <cstdint>
#include <memory>

namespace jov::motion::host::Messages {

// A typed drive message: one drive object that is not a configuration
// parameter, read or written as one SDO. The requester reads the payload size,
// index, sub-index and direction; for a write it sends what Serialize returns,
// for a read it hands the reply to Deserialize.
class IMessage {
public:
    // The fixed number of bytes of the object's data.
    virtual std::uint16_t GetPayloadSize() const = 0;
    virtual std::uint16_t GetIndex() const = 0;
    // May derive from a field; may throw a std::exception when it cannot.
    virtual std::uint8_t GetSubIndex() const = 0;
    // True only for the ErrorMessage that a failed execution returns.
    virtual bool IsError() const = 0;
    virtual bool IsRead() const = 0;
    // The bytes to write; ParseException when the message cannot be written.
    virtual std::unique_ptr<MessageBuffer> Serialize() = 0;
    // Takes over the bytes of a read reply and decodes them; ParseException
    // when they cannot be decoded.
    virtual void Deserialize(std::unique_ptr<MessageBuffer> buffer) = 0;
    virtual ~IMessage() = default;
};

}  // namespace jov::motion::host::Messages
