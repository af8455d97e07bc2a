// The exports of the UDP channel plug-in.

#include "channel/PluginExports.h"
#include "plugins/udplink/UdpLink.h"

#include <new>

extern "C" {

jov::motion::fieldbus::ICommInterface* CreateInstance()
{
    return new (std::nothrow) jov::motion::fieldbus::udplink::UdpLink();
}

void DestroyInstance(jov::motion::fieldbus::ICommInterface* instance)
{
    delete instance;
}

}  // extern "C"
