#pragma once

#include <cstdint>

namespace jov::motion::fieldbus {

// The outcome of checking a reply: a status class (channel/StatusClass.h) and
// its detail (the drive's error code for Command Error and Application Error).
struct ReplyCheck {
    int statusClass = 0;
    int detail = 0;
};

// Builds the request frames of one framing, hands out the buffer a reply is
// received into and checks replies. An operator owns one buffer, large enough
// for the longest frame the protocol allows, and returns it from every build
// and receive call: a later call overwrites the frame an earlier one returned.
class IPacketOperator {
public:
    // A write request for length data bytes; null (frameLength 0) when length
    // is negative or longer than a frame can carry, or data is missing.
    virtual std::uint8_t* BuildWriteRequest(int node, const std::uint8_t* data, int index, int subIndex, int length,
                                            int* frameLength) = 0;
    // A read request expecting length data bytes back; null when length is out of range.
    virtual std::uint8_t* BuildReadRequest(int node, int index, int subIndex, int length, int* frameLength) = 0;
    // The buffer a reply with payloadLength data bytes is received into; null when out of range.
    virtual std::uint8_t* GetReceiveBuffer(int payloadLength, int* frameLength) = 0;
    // Validates a complete reply frame of TotalSize(payloadLength) bytes; the
    // payload's address when status is 0, else null.
    virtual const std::uint8_t* GetPayload(const std::uint8_t* frame, int payloadLength, int* status) = 0;
    // Checks a header-only reply (a write acknowledgement) of length bytes.
    virtual ReplyCheck CheckReply(const std::uint8_t* frame, int length) = 0;
    virtual int HeaderSize() const = 0;
    virtual void WriteHeader(std::uint8_t* buffer, bool noData, int node, int index, int subIndex, int length) = 0;
    // The operator's buffer when it holds size bytes, else null.
    virtual std::uint8_t* GetBuffer(unsigned size) = 0;
    virtual ~IPacketOperator() = default;
    virtual int TotalSize(int payloadLength) const = 0;
    virtual int Validate(const std::uint8_t* frame, int payloadLength) = 0;
    // Checks the integrity of a received header before any of its fields is
    // believed: 0, or the CRC class when the framing protects the header and
    // the check fails. length is the number of bytes received.
    virtual int VerifyHeader(const std::uint8_t* frame, int length) = 0;
    // Whether a received frame of length bytes is an intact reply to another
    // request than the last one built: a late answer to an earlier request.
    // False when the framing cannot tell.
    virtual bool AnswersAnotherRequest(const std::uint8_t* frame, int length) = 0;
};

}  // namespace jov::motion::fieldbus
