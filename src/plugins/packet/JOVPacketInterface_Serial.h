#pragma once

#include "plugins/packet/JOVPacketInterface.h"

namespace jov::motion::fieldbus {

// The packet interface with the serial framing (start byte, sequence number,
// CRCs), which the COM-port, USB and UDP transports all speak.
class JOVPacketInterface_Serial : public JOVPacketInterface {
public:
    using JOVPacketInterface::JOVPacketInterface;

    // The serial operator's validator; null before the first Open, and valid
    // only until the next Open replaces the operator.
    IRetrySequenceValidator* GetRetrySequenceValidator() override;

protected:
    // Also checks the acknowledgement's header CRC, so that a line error
    // cannot turn a refused write into a success.
    int ReceiveReply(const std::uint8_t* request, int requestLength, NoReplyReport report) override;
    std::unique_ptr<IPacketOperator> CreatePacketOperator() override;
};

}  // namespace jov::motion::fieldbus
