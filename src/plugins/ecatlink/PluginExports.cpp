// The exports of the EtherCAT channel plug-in.

#include "channel/PluginExports.h"
#include "plugins/ecatlink/EcatLink.h"
#include "plugins/ecatlink/EcatLinkSettings.h"

#include <new>

extern "C" {

jov::motion::fieldbus::ICommInterface* CreateInstance()
{
    // A failed allocation of the object comes back as null, not as an exception crossing the C
    // interface.
    return new (std::nothrow) jov::motion::fieldbus::ecatlink::EcatLink();
}

void DestroyInstance(jov::motion::fieldbus::ICommInterface* instance)
{
    // Matches the new in CreateInstance, so pass only instances made there; null does nothing.
    delete instance;
}

void ApplyPluginSettings(const jov::motion::fieldbus::PluginSettings* settings)
{
    if (settings != nullptr)
        jov::motion::fieldbus::ecatlink::ApplyPluginSettings(*settings);
}

void ApplyPluginDebugSink(jov::motion::fieldbus::PluginDebugSink sink)
{
    jov::motion::fieldbus::SetPluginDebugSink(sink);
}

}  // extern "C"
