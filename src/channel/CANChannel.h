#pragma once

#include "channel/Channel.h"

namespace jov::motion::fieldbus {

// A CAN interface; its address text is the interface number.
class CANChannel : public Channel {
public:
    CANChannel() : Channel(channel_type::CAN) {}
    ~CANChannel() override;

    void GetAddressText(std::string& out) const override;
    // Interface number from the decimal at the start of text; 0 when there is none.
    void SetAddressText(const std::string& text) override;

    std::int32_t GetBitRate() const { return bitRate_; }
    void SetBitRate(std::int32_t bitRate) { bitRate_ = bitRate; }
    std::int32_t GetInterfaceNumber() const { return interfaceNumber_; }
    void SetInterfaceNumber(std::int32_t interfaceNumber) { interfaceNumber_ = interfaceNumber; }

private:
    std::int32_t bitRate_ = 1000000;
    std::int32_t interfaceNumber_ = 0;
};

}  // namespace jov::motion::fieldbus
