// The exports of the EtherCAT channel plug-in.

#include "channel/PluginExports.h"
#include "plugins/ecatlink/EcatLink.h"

#include <new>

extern "C" {

jov::motion::fieldbus::ICommInterface* CreateInstance()
{
    return new (std::nothrow) jov::motion::fieldbus::ecatlink::EcatLink();
}

void DestroyInstance(jov::motion::fieldbus::ICommInterface* instance)
{
    delete instance;
}

}  // extern "C"
