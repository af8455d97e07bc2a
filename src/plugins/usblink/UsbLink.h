#pragma once

#include "plugins/packet/JOVPacketInterface_Serial.h"

namespace jov::motion::fieldbus::usblink {

// The channel object of a drive on USB: the drive packet protocol over the
// device's bulk pipes. The description (a Channel_Serial_USB from device
// discovery) names the device.
class UsbLink : public JOVPacketInterface_Serial {
public:
    UsbLink();
    ~UsbLink() override;
};

}  // namespace jov::motion::fieldbus::usblink
