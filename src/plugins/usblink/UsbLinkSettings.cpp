#include "plugins/usblink/UsbLinkSettings.h"

#include "plugins/usblink/LibusbBackend.h"

#include <mutex>

namespace jov::motion::fieldbus::usblink {

namespace {

std::mutex settingsLock;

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

std::shared_ptr<IUsbBackend> MakeUsbBackend(const UsbLinkSettings& settings)
{
    return settings.backend ? settings.backend() : std::make_shared<LibusbBackend>();
}

}  // namespace jov::motion::fieldbus::usblink
