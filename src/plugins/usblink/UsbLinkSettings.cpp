/*
 * Holds the one process-wide set of USB settings behind a mutex. Readers get a copy and work on it
 * without the lock, so a later change affects the next discovery or open and not one under way.
 */
#include "plugins/usblink/UsbLinkSettings.h"

#include "plugins/usblink/LibusbBackend.h"

#include <cstddef>
#include <mutex>

namespace jov::motion::fieldbus::usblink {

namespace {

std::mutex settingsLock;

// Hands out a reference to the shared object, so the caller must hold settingsLock for as long as
// it uses it.
UsbLinkSettings& Settings()
{
    static UsbLinkSettings settings;
    return settings;
}

}  // namespace

UsbLinkSettings CurrentUsbLinkSettings()
{
    std::lock_guard guard(settingsLock);
    return Settings();
}

void SetUsbLinkSettings(UsbLinkSettings settings)
{
    std::lock_guard guard(settingsLock);
    Settings() = std::move(settings);
}

void ApplyPluginSettings(const PluginSettings& given)
{
    std::lock_guard guard(settingsLock);
    UsbLinkSettings& settings = Settings();
    // Asked before each field is read, as the caller's structure may not hold every field.
    const auto holds = [&given](std::size_t offset, std::size_t size) {
        return PluginSettingsHold(given, offset, size);
    };
    // The ids are taken as a pair: if either is not held or is 0, both old ones stay. The margin
    // below is judged separately.
    if (holds(offsetof(PluginSettings, usbVendorId), sizeof given.usbVendorId) &&
        holds(offsetof(PluginSettings, usbProductId), sizeof given.usbProductId) && given.usbVendorId != 0 &&
        given.usbProductId != 0) {
        settings.vendorId = given.usbVendorId;
        settings.productId = given.usbProductId;
    }
    if (holds(offsetof(PluginSettings, usbTransferMarginMs), sizeof given.usbTransferMarginMs) &&
        IsPluginMargin(given.usbTransferMarginMs))
        settings.transferMargin = std::chrono::milliseconds(given.usbTransferMarginMs);
}

std::shared_ptr<IUsbBackend> MakeUsbBackend(const UsbLinkSettings& settings)
{
    // Without a factory, each call makes a new backend with its own libusb context.
    return settings.backend ? settings.backend() : std::make_shared<LibusbBackend>();
}

}  // namespace jov::motion::fieldbus::usblink
