/*
 * Puts the serial-framed packet protocol on a UsbTransport created here and handed to the base
 * class.
 */
#include "plugins/usblink/UsbLink.h"

#include "plugins/usblink/UsbTransport.h"

namespace jov::motion::fieldbus::usblink {

UsbLink::UsbLink() : JOVPacketInterface_Serial(std::make_unique<UsbTransport>())
{}

UsbLink::~UsbLink() = default;

}  // namespace jov::motion::fieldbus::usblink
