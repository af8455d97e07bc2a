// The exports of the USB channel plug-in: channel objects and the device enumerator.

#include "channel/PluginExports.h"
#include "plugins/usblink/UsbLink.h"
#include "plugins/usblink/UsbLinkSettings.h"
#include "plugins/usblink/WINUSBDevices.h"

#include <new>

extern "C" {

// The object comes from this module's new and goes back through DestroyInstance, so that the
// matching delete frees it.
jov::motion::fieldbus::ICommInterface* CreateInstance()
{
    return new (std::nothrow) jov::motion::fieldbus::usblink::UsbLink();
}

void DestroyInstance(jov::motion::fieldbus::ICommInterface* instance)
{
    // Deletes through the interface type; null is allowed and does nothing.
    delete instance;
}

jov::motion::fieldbus::IEnumerateDevices* CreateDevInstance()
{
    return new (std::nothrow) jov::motion::fieldbus::usblink::WINUSBDevices();
}

void DestroyDevInstance(jov::motion::fieldbus::IEnumerateDevices* enumerator)
{
    delete enumerator;
}

// Null leaves the current settings as they are. The qualified name selects the plug-in's own
// function of the same name, not this export.
void ApplyPluginSettings(const jov::motion::fieldbus::PluginSettings* settings)
{
    if (settings != nullptr)
        jov::motion::fieldbus::usblink::ApplyPluginSettings(*settings);
}

void ApplyPluginDebugSink(jov::motion::fieldbus::PluginDebugSink sink)
{
    jov::motion::fieldbus::SetPluginDebugSink(sink);
}

}  // extern "C"
