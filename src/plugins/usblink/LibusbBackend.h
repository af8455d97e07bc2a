#pragma once

#include "plugins/usblink/IUsbBackend.h"

namespace jov::motion::fieldbus::usblink {

// The USB layer through libusb-1.0. Each backend has a libusb context of its
// own, which lives as long as the backend or any device opened through it.
class LibusbBackend : public IUsbBackend {
public:
    LibusbBackend();
    ~LibusbBackend() override;

    int ListDevices(std::uint16_t vendorId, std::uint16_t productId, std::vector<UsbDeviceRecord>& devices) override;
    std::unique_ptr<IUsbDevice> Open(std::uint16_t vendorId, std::uint16_t productId, const std::string& topology,
                                     int& result) override;

    struct Context;

private:
    std::shared_ptr<Context> context_;
};

}  // namespace jov::motion::fieldbus::usblink
