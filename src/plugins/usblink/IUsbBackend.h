#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::fieldbus::usblink {

// Results of the USB layer: 0 success, otherwise one of libusb's error codes,
// which the diagnostics name.
namespace usb_result {
inline constexpr int Success = 0;
inline constexpr int IoError = -1;
inline constexpr int InvalidParameter = -2;
inline constexpr int AccessDenied = -3;
inline constexpr int NoDevice = -4;
inline constexpr int NotFound = -5;
inline constexpr int Busy = -6;
inline constexpr int Timeout = -7;
inline constexpr int Overflow = -8;
inline constexpr int Pipe = -9;
inline constexpr int Interrupted = -10;
inline constexpr int NoMemory = -11;
inline constexpr int NotSupported = -12;
inline constexpr int Other = -99;

// "LIBUSB_ERROR_TIMEOUT" and so on; "UNKNOWN" for a code not listed.
const char* Name(int code);
}  // namespace usb_result

// A present device with the drive's vendor and product id.
struct UsbDeviceRecord {
    // Bus and port numbers ("1-2.3"): names the device for as long as it stays
    // plugged into the same port.
    std::string topology;
    // The device's serial number as it reports it; empty when it has none or
    // it could not be read. Drive-supplied: never used as a path.
    std::string serialNumber;
};

// One endpoint of the drive's interface 0.
struct UsbEndpoint {
    std::uint8_t address = 0;  // bit 7 set: IN (device to host)
    bool bulk = false;
    int maxPacketSize = 0;
};

// A device opened with its interface 0 claimed; closing releases both.
class IUsbDevice {
public:
    virtual ~IUsbDevice() = default;

    // The endpoints of interface 0, alternate setting 0.
    virtual std::vector<UsbEndpoint> Endpoints() = 0;
    // One bulk transfer on an endpoint: data goes out or comes in (up to
    // length bytes); transferred counts the bytes moved, also on failure.
    virtual int BulkTransfer(std::uint8_t endpoint, std::uint8_t* data, int length, int* transferred,
                             unsigned timeoutMs) = 0;
};

// The USB layer under the USB plug-in: libusb on a real machine, a fake in tests.
class IUsbBackend {
public:
    virtual ~IUsbBackend() = default;

    // The present devices with the vendor and product id; a usb_result code.
    virtual int ListDevices(std::uint16_t vendorId, std::uint16_t productId, std::vector<UsbDeviceRecord>& devices) = 0;
    // Opens the device with the ids at the topology and claims its interface 0;
    // null with a usb_result code when it cannot.
    virtual std::unique_ptr<IUsbDevice> Open(std::uint16_t vendorId, std::uint16_t productId,
                                             const std::string& topology, int& result) = 0;
};

}  // namespace jov::motion::fieldbus::usblink
