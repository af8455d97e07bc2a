/*
 * Holds the port name and baud rate of a serial line. The RS232 and RS485 types differ only in the
 * type number they pass down to Channel; the address text and the port name accessors work on the
 * same string.
 */
#pragma once

#include "channel/Channel.h"

namespace jov::motion::fieldbus {

// A serial line; its address text is the port name (a device path on Linux).
class SerialChannel : public Channel {
public:
    ~SerialChannel() override;

    void GetAddressText(std::string& out) const override;
    void SetAddressText(const std::string& text) override;

    std::int32_t GetBaudRate() const { return baudRate_; }
    void SetBaudRate(std::int32_t baudRate) { baudRate_ = baudRate; }
    const std::string& GetPortName() const { return portName_; }
    void SetPortName(const std::string& portName) { portName_ = portName; }

protected:
    // Protected, so that a line is made only through a derived type, which fixes the type number.
    explicit SerialChannel(std::int32_t type) : Channel(type) {}

private:
    // Starts at 115200 and is not restored by SetAddressText; it has to be set separately.
    std::int32_t baudRate_ = 115200;
    std::string portName_;
};

class RS232Channel : public SerialChannel {
public:
    RS232Channel() : SerialChannel(channel_type::RS232) {}
    ~RS232Channel() override;
};

class RS485Channel : public SerialChannel {
public:
    RS485Channel() : SerialChannel(channel_type::RS485) {}
    ~RS485Channel() override;
};

}  // namespace jov::motion::fieldbus
