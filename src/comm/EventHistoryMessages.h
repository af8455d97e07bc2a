#pragma once

#include "comm/LittleEndian.h"
#include "comm/MessageBases.h"

#include <cstdint>

// The drive's six event histories (0x2003) and its access-control word
// (0x2007). Each is one unsigned 16-bit word of which only the bits of its
// validity mask are defined; a history is cleared by writing its mask.

namespace jov::motion::host::Messages {

template <std::uint16_t Index, std::uint8_t SubIndex, std::uint16_t ValidityMask>
class MaskedWordMessage : public AddressedMessage<RW_MessageBase, Index, SubIndex, 2> {
    using Base = AddressedMessage<RW_MessageBase, Index, SubIndex, 2>;

public:
    static constexpr std::uint16_t kValidityMask = ValidityMask;

    explicit MaskedWordMessage(std::uint16_t value) : Base(false), value_(value) {}

    std::unique_ptr<MessageBuffer> Serialize() override
    {
        auto buffer = Base::Serialize();
        PutU16(buffer->GetData(), value_);
        return buffer;
    }

    std::uint16_t GetValue() const { return value_; }

protected:
    MaskedWordMessage() : Base(true) {}

    void ParsePayload(const std::uint8_t* data, std::uint32_t) override
    {
        ParseGuarded([&] {
            const std::uint16_t value = GetU16(data);
            CheckValidityMask(value, ValidityMask);
            value_ = value;
        });
    }

private:
    std::uint16_t value_ = 0;
};

class RW_ActionStatusHistory : public MaskedWordMessage<0x2003, 1, 0x00FF> {
public:
    using MaskedWordMessage::MaskedWordMessage;
};

class RW_DriveProtectionHistory : public MaskedWordMessage<0x2003, 2, 0x007F> {
public:
    using MaskedWordMessage::MaskedWordMessage;
};

class RW_SystemProtectionHistory : public MaskedWordMessage<0x2003, 3, 0x3FFF> {
public:
    using MaskedWordMessage::MaskedWordMessage;
};

class RW_DriveStatus1History : public MaskedWordMessage<0x2003, 4, 0xFFFF> {
public:
    using MaskedWordMessage::MaskedWordMessage;
};

// Bit 11 is not defined.
class RW_DriveStatus2History : public MaskedWordMessage<0x2003, 5, 0xF7FF> {
public:
    using MaskedWordMessage::MaskedWordMessage;
};

class RW_DriveStatus3History : public MaskedWordMessage<0x2003, 6, 0x1FFF> {
public:
    using MaskedWordMessage::MaskedWordMessage;
};

// The drive's write access mode (bits 0..3).
class RW_AccessControl : public MaskedWordMessage<0x2007, 1, 0x000F> {
public:
    RW_AccessControl() = default;
    using MaskedWordMessage::MaskedWordMessage;
};

}  // namespace jov::motion::host::Messages
