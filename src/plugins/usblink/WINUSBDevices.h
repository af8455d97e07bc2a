#pragma once

#include "channel/DeviceUSB.h"
#include "channel/IEnumerateDevices.h"

#include <cstdint>
#include <list>
#include <string>

namespace jov::motion::fieldbus::usblink {

// Discovery statuses, as HRESULTs: 0, or 0x8007xxxx for a system error xxxx.
namespace discovery_status {
inline constexpr long Success = 0;
// No drive is attached (error 1168, not found).
inline constexpr long NotFound = static_cast<std::int32_t>(0x80070490u);
// The USB layer failed (error 13, invalid data, unless a closer error applies).
inline constexpr long Failed = static_cast<std::int32_t>(0x8007000Du);
inline constexpr long OutOfMemory = static_cast<std::int32_t>(0x8007000Eu);
inline constexpr long AccessDenied = static_cast<std::int32_t>(0x80070005u);
}  // namespace discovery_status

// The present USB drives for the connection dialog (CreateDevInstance).
class WINUSBDevices : public IEnumerateDevices {
public:
    WINUSBDevices();
    ~WINUSBDevices() override;

    // One new description per present drive, up to maxItems; 0 when discovery fails.
    int Enumerate(Channel_Serial_USB** items, int maxItems) override;

    // Clears devices and lists the present drives: by the vendor and product
    // id of the settings, each with its device index, the path that opens it
    // ("usb:" and its bus and port numbers), an empty second text and its
    // location. A discovery_status. The plug-in exports it under its C++ name.
    static long DiscoverWinUSBDevices(std::list<DeviceUSB>& devices);
};

// The device index of a drive: FNV-1a (32 bits) over the UTF-16LE bytes of
// its instance text, bit 31 cleared. The instance text is "VID_vvvv&PID_pppp\"
// followed by the serial number, or by the bus and port numbers for a drive
// without one, so a drive keeps its index from one connection to the next.
std::int32_t DeviceIndex(const std::string& instanceText);

}  // namespace jov::motion::fieldbus::usblink
