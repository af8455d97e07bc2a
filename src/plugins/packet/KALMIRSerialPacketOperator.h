#pragma once

#include "channel/IRetrySequenceValidator.h"
#include "plugins/packet/KALMIRPacketOperator.h"

namespace jov::motion::fieldbus {

// The serial framing that every transport uses: start byte, a 4-bit sequence
// number and CRC-16 protection of the header and of the data.
class KALMIRSerialPacketOperator : public KALMIRPacketOperator, public IRetrySequenceValidator {
public:
    int HeaderSize() const override;
    int TotalSize(int payloadLength) const override;
    // Advances the sequence number: every header carries a new one.
    void WriteHeader(std::uint8_t* buffer, bool noData, int node, int index, int subIndex, int length) override;
    ReplyCheck CheckReply(const std::uint8_t* frame, int length) override;
    int Validate(const std::uint8_t* frame, int payloadLength) override;
    int VerifyHeader(const std::uint8_t* frame, int length) override;
    // An intact header whose sequence number is not that of the last request.
    bool AnswersAnotherRequest(const std::uint8_t* frame, int length) override;

    // A reply with a wrong sequence number is never read again.
    bool AllowSequenceRetry() override;

    // The sequence number of the most recent header.
    int GetSequence() const { return sequence_; }

protected:
    void FinishWriteRequest(std::uint8_t* frame, const std::uint8_t* data, int length) override;

private:
    // Starts so that the first header of an operator carries 0.
    int sequence_ = 15;
};

}  // namespace jov::motion::fieldbus
