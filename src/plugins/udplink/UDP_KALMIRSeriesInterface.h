#pragma once

#include "plugins/packet/JOVPacketInterface_Serial.h"

namespace jov::motion::fieldbus::udp_kalmirseriesinterface {

// The drive packet protocol with the serial framing, carried in UDP datagrams.
class UDP_KALMIRSeriesInterface : public JOVPacketInterface_Serial {
public:
    UDP_KALMIRSeriesInterface();
    ~UDP_KALMIRSeriesInterface() override;
};

}  // namespace jov::motion::fieldbus::udp_kalmirseriesinterface
