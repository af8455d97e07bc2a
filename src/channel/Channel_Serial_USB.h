#pragma once

#include "channel/DeviceUSB.h"
#include "channel/SerialChannel.h"

namespace jov::motion::fieldbus {

// A USB drive. The USB plug-in creates these descriptions itself when it
// enumerates devices; the caller owns and deletes them.
class Channel_Serial_USB : public SerialChannel {
public:
    Channel_Serial_USB();
    ~Channel_Serial_USB() override;

    // "USB" while no device is selected, else the device id in decimal.
    void GetAddressText(std::string& out) const override;
    // A USB device is chosen with SetDevice, never by text: does nothing.
    void SetAddressText(const std::string& text) override;

    // A record with id -1 clears the selection; any other selects that device.
    void SetDevice(const DeviceUSB& device);
    std::int32_t GetDeviceId() const { return device_.index; }
    const std::string& GetDevicePath() const { return device_.path; }
    const std::string& GetDeviceLocation() const { return device_.location; }
    std::string GetDeviceText() const { return device_.description; }
    void SetDescription(const std::string& description) { device_.description = description; }

private:
    DeviceUSB device_;
};

}  // namespace jov::motion::fieldbus
