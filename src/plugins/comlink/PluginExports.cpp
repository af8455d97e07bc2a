// The exports of the COM-port channel plug-in.

#include "channel/PluginExports.h"
#include "plugins/comlink/ComLink.h"

#include <new>

extern "C" {

jov::motion::fieldbus::ICommInterface* CreateInstance()
{
    // When memory runs out the caller gets null instead of a std::bad_alloc thrown through the C
    // interface.
    return new (std::nothrow) jov::motion::fieldbus::comlink::ComLink();
}

void DestroyInstance(jov::motion::fieldbus::ICommInterface* instance)
{
    // A null instance does nothing here, since delete ignores null.
    delete instance;
}

void ApplyPluginSettings(const jov::motion::fieldbus::PluginSettings* settings)
{
    if (settings != nullptr)
        jov::motion::fieldbus::comlink::ApplyPluginSettings(*settings);
}

}  // extern "C"
