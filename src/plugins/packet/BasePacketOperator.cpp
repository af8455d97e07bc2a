#include "plugins/packet/BasePacketOperator.h"

#include "channel/StatusClass.h"
#include "plugins/packet/PacketFrame.h"

#include <cstring>

namespace jov::motion::fieldbus {

BasePacketOperator::BasePacketOperator() : buffer_(packet_frame::kMaxFrameLength)
{}

bool BasePacketOperator::IsPayloadLengthValid(int length)
{
    return length >= 0 && length <= packet_frame::kMaxPayloadLength;
}

std::uint8_t* BasePacketOperator::BuildWriteRequest(int node, const std::uint8_t* data, int index, int subIndex,
                                                    int length, int* frameLength)
{
    *frameLength = 0;
    if (!IsPayloadLengthValid(length) || (data == nullptr && length > 0))
        return nullptr;
    const int total = TotalSize(length);
    std::uint8_t* frame = GetBuffer(static_cast<unsigned>(total));
    if (frame == nullptr)
        return nullptr;
    WriteHeader(frame, false, node, index, subIndex, length);
    if (length > 0)
        std::memcpy(frame + HeaderSize(), data, static_cast<std::size_t>(length));
    FinishWriteRequest(frame, data, length);
    *frameLength = total;
    return frame;
}

std::uint8_t* BasePacketOperator::BuildReadRequest(int node, int index, int subIndex, int length, int* frameLength)
{
    *frameLength = 0;
    if (!IsPayloadLengthValid(length))
        return nullptr;
    std::uint8_t* frame = GetBuffer(static_cast<unsigned>(HeaderSize()));
    WriteHeader(frame, true, node, index, subIndex, length);
    *frameLength = HeaderSize();
    return frame;
}

std::uint8_t* BasePacketOperator::GetReceiveBuffer(int payloadLength, int* frameLength)
{
    *frameLength = 0;
    if (!IsPayloadLengthValid(payloadLength))
        return nullptr;
    const int total = TotalSize(payloadLength);
    std::uint8_t* buffer = GetBuffer(static_cast<unsigned>(total));
    if (buffer != nullptr)
        *frameLength = total;
    return buffer;
}

const std::uint8_t* BasePacketOperator::GetPayload(const std::uint8_t* frame, int payloadLength, int* status)
{
    *status = Validate(frame, payloadLength);
    return *status == status_class::Success ? frame + HeaderSize() : nullptr;
}

ReplyCheck BasePacketOperator::CheckReply(const std::uint8_t*, int length)
{
    return {length == HeaderSize() ? status_class::Success : status_class::DataWrongSize, 0};
}

void BasePacketOperator::WriteHeader(std::uint8_t* buffer, bool, int node, int, int, int)
{
    buffer[0] = 0;
    buffer[packet_frame::kNodeOffset] = static_cast<std::uint8_t>(node & 0xFF);
}

std::uint8_t* BasePacketOperator::GetBuffer(unsigned size)
{
    return size <= buffer_.size() ? buffer_.data() : nullptr;
}

int BasePacketOperator::TotalSize(int payloadLength) const
{
    return payloadLength + HeaderSize();
}

int BasePacketOperator::Validate(const std::uint8_t*, int)
{
    return status_class::Success;
}

int BasePacketOperator::VerifyHeader(const std::uint8_t*, int)
{
    return status_class::Success;
}

bool BasePacketOperator::AnswersAnotherRequest(const std::uint8_t*, int)
{
    return false;
}

void BasePacketOperator::FinishWriteRequest(std::uint8_t*, const std::uint8_t*, int)
{}

}  // namespace jov::motion::fieldbus
