#pragma once

#include "comm/IMessage.h"
#include "comm/ParseException.h"

#include <cstdint>
#include <memory>
#include <stdexcept>

namespace jov::motion::host::Messages {

// The direction bases of the drive messages. A concrete message supplies its
// payload size, index and sub-index, and as its direction needs: the filling
// of Serialize (calling its base's Serialize first, which returns the payload
// all 0) and ParsePayload, which decodes and validates a reply of exactly the
// payload size.

// A message read or written, chosen per instance.
class RW_MessageBase : public IMessage {
public:
    bool IsError() const override { return false; }
    bool IsRead() const override { return isRead_; }
    // Write instances only: the payload, all 0.
    std::unique_ptr<MessageBuffer> Serialize() override;
    // Read instances only: keeps the reply and parses it.
    void Deserialize(std::unique_ptr<MessageBuffer> buffer) override;

protected:
    explicit RW_MessageBase(bool isRead) : isRead_(isRead) {}
    virtual void ParsePayload(const std::uint8_t* data, std::uint32_t size) = 0;

private:
    bool isRead_;
    std::unique_ptr<MessageBuffer> received_;
};

// A message that can only be read.
class RO_MessageBase : public IMessage {
public:
    bool IsError() const override { return false; }
    bool IsRead() const override { return true; }
    std::unique_ptr<MessageBuffer> Serialize() override;
    void Deserialize(std::unique_ptr<MessageBuffer> buffer) override;

protected:
    virtual void ParsePayload(const std::uint8_t* data, std::uint32_t size) = 0;

private:
    std::unique_ptr<MessageBuffer> received_;
};

// A message that can only be written.
class WO_MessageBase : public IMessage {
public:
    bool IsError() const override { return false; }
    bool IsRead() const override { return false; }
    std::unique_ptr<MessageBuffer> Serialize() override;
    void Deserialize(std::unique_ptr<MessageBuffer> buffer) override;
};

// Supplies the fixed address and payload size of a concrete message.
template <typename Base, std::uint16_t Index, std::uint8_t SubIndex, std::uint16_t PayloadSize>
class AddressedMessage : public Base {
public:
    static constexpr std::uint16_t kIndex = Index;
    static constexpr std::uint8_t kSubIndex = SubIndex;
    static constexpr std::uint16_t kPayloadSize = PayloadSize;

    std::uint16_t GetPayloadSize() const override { return PayloadSize; }
    std::uint16_t GetIndex() const override { return Index; }
    std::uint8_t GetSubIndex() const override { return SubIndex; }

protected:
    using Base::Base;
};

// Runs the validations of a ParsePayload: a value they refuse (a
// std::invalid_argument for an enumeration value or a word outside its validity
// mask, a std::out_of_range for a fixed-point value the field cannot hold)
// becomes the ParseException of the message layer with the same text, so that
// a reply the message cannot represent is a failed execution, never an
// exception through the requester.
template <typename Validations>
void ParseGuarded(Validations&& validations)
{
    try {
        validations();
    } catch (const std::invalid_argument& refused) {
        throw ParseException(refused.what(), 0);
    } catch (const std::out_of_range& refused) {
        throw ParseException(refused.what(), 0);
    }
}

// Refuses a received word with bits outside its validity mask (std::invalid_argument).
void CheckValidityMask(std::uint32_t rawValue, std::uint32_t mask);

// Refuses (ParseException) a value to be written that its field cannot carry
// as it stands: above maximum with aboveText, below minimum with
// "Value is less than min allowed value of " and the minimum.
void RequireInRange(std::int64_t value, std::int64_t minimum, std::int64_t maximum, const char* aboveText);

// The largest value of the unsigned 16-bit fields.
inline constexpr std::int64_t kMaxU16 = 0xFFFF;

}  // namespace jov::motion::host::Messages
