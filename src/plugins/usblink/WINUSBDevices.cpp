#include "plugins/usblink/WINUSBDevices.h"

#include "channel/Channel_Serial_USB.h"
#include "plugins/usblink/UsbLinkSettings.h"

#include <cstdio>
#include <new>
#include <vector>

namespace jov::motion::fieldbus::usblink {

namespace {

constexpr std::uint32_t kFnvOffsetBasis = 0x811C9DC5u;
constexpr std::uint32_t kFnvPrime = 16777619u;

long StatusOf(int usbResult)
{
    switch (usbResult) {
        case usb_result::NoMemory: return discovery_status::OutOfMemory;
        case usb_result::AccessDenied: return discovery_status::AccessDenied;
        default: return discovery_status::Failed;
    }
}

std::string IdText(std::uint16_t vendorId, std::uint16_t productId)
{
    char text[32];
    std::snprintf(text, sizeof text, "VID_%04X&PID_%04X", vendorId, productId);
    return text;
}

}  // namespace

std::int32_t DeviceIndex(const std::string& instanceText)
{
    std::uint32_t hash = kFnvOffsetBasis;
    for (const char c : instanceText) {
        // The text is ASCII: each character is its low byte and a zero byte in UTF-16LE.
        for (const std::uint8_t byte : {static_cast<std::uint8_t>(c), std::uint8_t{0}}) {
            hash ^= byte;
            hash *= kFnvPrime;
        }
    }
    return static_cast<std::int32_t>(hash & 0x7FFFFFFFu);
}

WINUSBDevices::WINUSBDevices() = default;

WINUSBDevices::~WINUSBDevices() = default;

long WINUSBDevices::DiscoverWinUSBDevices(std::list<DeviceUSB>& devices)
{
    devices.clear();
    const UsbLinkSettings settings = CurrentUsbLinkSettings();
    const std::shared_ptr<IUsbBackend> backend = MakeUsbBackend(settings);
    std::vector<UsbDeviceRecord> present;
    if (const int result = backend->ListDevices(settings.vendorId, settings.productId, present);
        result != usb_result::Success)
        return StatusOf(result);
    if (present.empty())
        return discovery_status::NotFound;
    const std::string ids = IdText(settings.vendorId, settings.productId);
    for (const UsbDeviceRecord& record : present) {
        DeviceUSB device;
        device.index = DeviceIndex(ids + "\\" + (record.serialNumber.empty() ? record.topology : record.serialNumber));
        device.path = "usb:" + record.topology;
        device.location = record.topology;
        devices.push_back(std::move(device));
    }
    return discovery_status::Success;
}

int WINUSBDevices::Enumerate(Channel_Serial_USB** items, int maxItems)
{
    if (items == nullptr || maxItems <= 0)
        return 0;
    std::list<DeviceUSB> devices;
    if (DiscoverWinUSBDevices(devices) != discovery_status::Success)
        return 0;
    int count = 0;
    for (const DeviceUSB& device : devices) {
        if (count == maxItems)
            break;
        auto* description = new (std::nothrow) Channel_Serial_USB();
        if (description == nullptr)
            break;
        description->SetDevice(device);
        items[count++] = description;
    }
    return count;
}

}  // namespace jov::motion::fieldbus::usblink
