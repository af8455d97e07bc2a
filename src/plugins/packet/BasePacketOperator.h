#pragma once

#include "plugins/packet/IPacketOperator.h"

#include <vector>

namespace jov::motion::fieldbus {

// What the framings share: the one frame buffer and the request building that
// only depends on the header size.
class BasePacketOperator : public IPacketOperator {
public:
    BasePacketOperator();

    std::uint8_t* BuildWriteRequest(int node, const std::uint8_t* data, int index, int subIndex, int length,
                                    int* frameLength) override;
    std::uint8_t* BuildReadRequest(int node, int index, int subIndex, int length, int* frameLength) override;
    std::uint8_t* GetReceiveBuffer(int payloadLength, int* frameLength) override;
    const std::uint8_t* GetPayload(const std::uint8_t* frame, int payloadLength, int* status) override;
    ReplyCheck CheckReply(const std::uint8_t* frame, int length) override;
    void WriteHeader(std::uint8_t* buffer, bool noData, int node, int index, int subIndex, int length) override;
    std::uint8_t* GetBuffer(unsigned size) override;
    int TotalSize(int payloadLength) const override;
    int Validate(const std::uint8_t* frame, int payloadLength) override;
    // The plain framing carries no sequence number: never.
    bool AnswersAnotherRequest(const std::uint8_t* frame, int length) override;
    int VerifyHeader(const std::uint8_t* frame, int length) override;

protected:
    // Appends whatever the framing puts behind the data of a write request.
    virtual void FinishWriteRequest(std::uint8_t* frame, const std::uint8_t* data, int length);

    static bool IsPayloadLengthValid(int length);

private:
    // Allocated once at the largest frame, so that no frame is ever cut short
    // and a request stays intact until the next build or receive call.
    std::vector<std::uint8_t> buffer_;
};

}  // namespace jov::motion::fieldbus
