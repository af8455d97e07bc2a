#pragma once

#include <cstdint>
#include <string>

namespace jov::motion::fieldbus {

// Channel types as the program and the plug-ins exchange them (int32 on both sides).
namespace channel_type {
inline constexpr int RS232 = 0;
inline constexpr int RS485 = 1;
inline constexpr int USB = 2;
inline constexpr int CAN = 3;
inline constexpr int SynqNet = 4;
inline constexpr int Ethernet = 5;
inline constexpr int EtherCAT = 6;
}  // namespace channel_type

// How to reach a drive: the kind of channel and its address and settings.
// Descriptions cross the boundary to the channel plug-ins, which read them with
// dynamic_cast; the program owns them, a plug-in only reads what it is given.
// They are neither copied nor compared.
class Channel {
public:
    virtual ~Channel();

    // Writes the channel's address as text.
    virtual void GetAddressText(std::string& out) const = 0;
    // Sets the address from text.
    virtual void SetAddressText(const std::string& text) = 0;

    std::int32_t GetType() const { return type_; }

    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

protected:
    explicit Channel(std::int32_t type) : type_(type) {}

private:
    const std::int32_t type_;
};

}  // namespace jov::motion::fieldbus
