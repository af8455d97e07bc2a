#pragma once

#include "channel/PluginSettings.h"
#include "plugins/usblink/IUsbBackend.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace jov::motion::fieldbus::usblink {

// Makes the USB layer the plug-in works through.
using UsbBackendFactory = std::function<std::shared_ptr<IUsbBackend>()>;

// How the USB plug-in finds and talks to drives, process-wide. Discovery and
// every device open take the settings current at that moment. The defaults
// are those of a real drive; tests bring a fake USB layer and shorter waits.
struct UsbLinkSettings {
    // The ids a drive identifies itself with.
    std::uint16_t vendorId = 0x6A6F;
    std::uint16_t productId = 0x0051;
    // What each transfer may take beyond the time its bytes need at 460 kbit/s.
    std::chrono::milliseconds transferMargin{2000};
    // Null: libusb.
    UsbBackendFactory backend;
};

UsbLinkSettings CurrentUsbLinkSettings();
void SetUsbLinkSettings(UsbLinkSettings settings);

// Takes the program's settings (ids and transfer margin) into the current ones; the USB layer
// stays the one in force.
void ApplyPluginSettings(const PluginSettings& settings);

// The USB layer the settings name.
std::shared_ptr<IUsbBackend> MakeUsbBackend(const UsbLinkSettings& settings);

}  // namespace jov::motion::fieldbus::usblink
