#include "plugins/packet/KALMIRPacketOperator.h"

#include "channel/StatusClass.h"
#include "plugins/packet/PacketFrame.h"

namespace jov::motion::fieldbus {

using namespace packet_frame;

int KALMIRPacketOperator::HeaderSize() const
{
    return kPlainHeaderSize;
}

void KALMIRPacketOperator::WriteHeaderFields(std::uint8_t* buffer, std::uint8_t startByte, bool noData, int node,
                                             int index, int subIndex, int length)
{
    buffer[0] = startByte;
    buffer[kNodeOffset] = static_cast<std::uint8_t>(node & 0xFF);
    PutU16(buffer + kControlOffset, ControlWord(!noData, length));
    PutU16(buffer + kIndexOffset, static_cast<std::uint16_t>(index & 0xFFFF));
    buffer[kSubIndexOffset] = static_cast<std::uint8_t>(subIndex & 0xFF);
}

void KALMIRPacketOperator::WriteHeader(std::uint8_t* buffer, bool noData, int node, int index, int subIndex, int length)
{
    WriteHeaderFields(buffer, 0, noData, node, index, subIndex, length);
    buffer[kSequenceOffset] = 0;
}

ReplyCheck KALMIRPacketOperator::CheckErrorCodes(const std::uint8_t* frame)
{
    if (frame[kCommandErrorOffset] != 0)
        return {status_class::CommandError, frame[kCommandErrorOffset]};
    if (frame[kApplicationErrorOffset] != 0)
        return {status_class::ApplicationError, frame[kApplicationErrorOffset]};
    return {};
}

ReplyCheck KALMIRPacketOperator::CheckReply(const std::uint8_t* frame, int length)
{
    if (length != HeaderSize())
        return {status_class::DataWrongSize, 0};
    return CheckErrorCodes(frame);
}

int KALMIRPacketOperator::Validate(const std::uint8_t* frame, int)
{
    return CheckReply(frame, HeaderSize()).statusClass;
}

}  // namespace jov::motion::fieldbus
