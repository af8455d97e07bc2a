#pragma once

#include "plugins/packet/BasePacketOperator.h"

namespace jov::motion::fieldbus {

// The plain framing: an 8-byte header without start byte, sequence number or
// CRC; a write request is the header followed by the data.
class KALMIRPacketOperator : public BasePacketOperator {
public:
    int HeaderSize() const override;
    void WriteHeader(std::uint8_t* buffer, bool noData, int node, int index, int subIndex, int length) override;
    ReplyCheck CheckReply(const std::uint8_t* frame, int length) override;
    int Validate(const std::uint8_t* frame, int payloadLength) override;

protected:
    // Bytes 0-6 of a header: start byte, node, control word, index, sub-index.
    void WriteHeaderFields(std::uint8_t* buffer, std::uint8_t startByte, bool noData, int node, int index, int subIndex,
                           int length);
    // The drive's own refusal in a reply header: Command Error before Application Error.
    static ReplyCheck CheckErrorCodes(const std::uint8_t* frame);
};

}  // namespace jov::motion::fieldbus
