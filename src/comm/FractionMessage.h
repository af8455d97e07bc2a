#pragma once

#include "comm/FixedPointField.h"
#include "comm/LittleEndian.h"
#include "comm/MessageBases.h"

namespace jov::motion::host::Messages {

// A read-write message of one signed fraction (FixedPoint16S14) in bytes 0..1.
template <std::uint16_t Index, std::uint8_t SubIndex>
class RW_FractionMessage : public AddressedMessage<RW_MessageBase, Index, SubIndex, 2> {
    using Base = AddressedMessage<RW_MessageBase, Index, SubIndex, 2>;

public:
    std::unique_ptr<MessageBuffer> Serialize() override
    {
        auto buffer = Base::Serialize();
        PutU16(buffer->GetData(), static_cast<std::uint16_t>(fraction_.GetBits()));
        return buffer;
    }

protected:
    // std::out_of_range for a fraction outside the field.
    RW_FractionMessage(bool isRead, double fraction) : Base(isRead), fraction_(fraction) {}

    double GetFraction() const { return fraction_.GetValue(); }

    void ParsePayload(const std::uint8_t* data, std::uint32_t) override
    {
        fraction_ = FixedPoint16S14::FromBits(GetU16(data));
    }

private:
    FixedPoint16S14 fraction_;
};

}  // namespace jov::motion::host::Messages
