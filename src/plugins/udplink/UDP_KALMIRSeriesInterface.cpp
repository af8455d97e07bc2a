/*
 * Hands the base class a UdpTransport of its own, so that class's serial-framed packet protocol
 * runs over UDP; nothing else is added here.
 */
#include "plugins/udplink/UDP_KALMIRSeriesInterface.h"

#include "plugins/udplink/UdpTransport.h"

namespace jov::motion::fieldbus::udp_kalmirseriesinterface {

UDP_KALMIRSeriesInterface::UDP_KALMIRSeriesInterface()
    : JOVPacketInterface_Serial(std::make_unique<udplink::UdpTransport>())
{}

UDP_KALMIRSeriesInterface::~UDP_KALMIRSeriesInterface() = default;

}  // namespace jov::motion::fieldbus::udp_kalmirseriesinterface
