#include "plugins/packet/KALMIRSerialPacketOperator.h"

#include "channel/StatusClass.h"
#include "plugins/packet/Crc16.h"
#include "plugins/packet/PacketFrame.h"

namespace jov::motion::fieldbus {

using namespace packet_frame;

int KALMIRSerialPacketOperator::HeaderSize() const
{
    return kSerialHeaderSize;
}

int KALMIRSerialPacketOperator::TotalSize(int payloadLength) const
{
    return HeaderSize() + payloadLength + kCrcSize;
}

void KALMIRSerialPacketOperator::WriteHeader(std::uint8_t* buffer, bool noData, int node, int index, int subIndex,
                                             int length)
{
    WriteHeaderFields(buffer, kStartByte, noData, node, index, subIndex, length);
    sequence_ = (sequence_ + 1) % kSequenceModulus;
    buffer[kSequenceOffset] = static_cast<std::uint8_t>(sequence_);
    PutCrc(buffer + kHeaderCrcOffset, Crc16Xmodem(buffer, kHeaderCrcOffset));
}

void KALMIRSerialPacketOperator::FinishWriteRequest(std::uint8_t* frame, const std::uint8_t* data, int length)
{
    const std::uint16_t crc = length > 0 ? Crc16Xmodem(data, static_cast<std::size_t>(length)) : 0;
    PutCrc(frame + HeaderSize() + length, crc);
}

ReplyCheck KALMIRSerialPacketOperator::CheckReply(const std::uint8_t* frame, int length)
{
    if (length != HeaderSize())
        return {status_class::DataWrongSize, 0};
    if (const ReplyCheck refusal = CheckErrorCodes(frame); refusal.statusClass != status_class::Success)
        return refusal;
    if ((frame[kReplySequenceOffset] & 0x0F) != sequence_)
        return {status_class::PacketSequenceInvalid, 0};
    return {};
}

int KALMIRSerialPacketOperator::VerifyHeader(const std::uint8_t* frame, int length)
{
    if (length < HeaderSize() || Crc16Xmodem(frame, static_cast<std::size_t>(HeaderSize())) != 0)
        return status_class::CrcCheckFailed;
    return status_class::Success;
}

int KALMIRSerialPacketOperator::Validate(const std::uint8_t* frame, int payloadLength)
{
    if (Crc16Xmodem(frame, static_cast<std::size_t>(HeaderSize())) != 0)
        return status_class::CrcCheckFailed;
    if (Crc16Xmodem(frame + HeaderSize(), static_cast<std::size_t>(payloadLength + kCrcSize)) != 0)
        return status_class::CrcCheckFailed;
    return CheckReply(frame, HeaderSize()).statusClass;
}

bool KALMIRSerialPacketOperator::AnswersAnotherRequest(const std::uint8_t* frame, int length)
{
    // The sequence number first: the awaited reply, which carries the number sent, needs no CRC here.
    return length >= HeaderSize() && (frame[kReplySequenceOffset] & 0x0F) != sequence_ &&
           VerifyHeader(frame, length) == status_class::Success;
}

bool KALMIRSerialPacketOperator::AllowSequenceRetry()
{
    return false;
}

}  // namespace jov::motion::fieldbus
