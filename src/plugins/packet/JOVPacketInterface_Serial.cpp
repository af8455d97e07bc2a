#include "plugins/packet/JOVPacketInterface_Serial.h"

#include "channel/StatusClass.h"
#include "plugins/packet/KALMIRSerialPacketOperator.h"

namespace jov::motion::fieldbus {

namespace {

// Further reads of one reply while its sequence number is wrong, where the operator allows them.
constexpr int kSequenceRereads = 10;

}  // namespace

IRetrySequenceValidator* JOVPacketInterface_Serial::GetRetrySequenceValidator()
{
    return dynamic_cast<IRetrySequenceValidator*>(CurrentOperator());
}

std::unique_ptr<IPacketOperator> JOVPacketInterface_Serial::CreatePacketOperator()
{
    return std::make_unique<KALMIRSerialPacketOperator>();
}

int JOVPacketInterface_Serial::ReceiveReply(const std::uint8_t* request, int requestLength, NoReplyReport report)
{
    IPacketOperator& packetOperator = Operator();
    auto* sequenceValidator = dynamic_cast<IRetrySequenceValidator*>(&packetOperator);
    const auto check = [&packetOperator](const std::uint8_t* reply, int got) {
        if (got == packetOperator.HeaderSize()) {
            if (const int headerClass = packetOperator.VerifyHeader(reply, got); headerClass != status_class::Success)
                return ReplyCheck{headerClass, 0};
        }
        return packetOperator.CheckReply(reply, got);
    };

    std::uint8_t* reply = nullptr;
    int got = 0;
    if (const int receiveClass = ReceiveAck(request, requestLength, report, reply, got);
        receiveClass != status_class::Success)
        return receiveClass;
    ReplyCheck result = check(reply, got);
    for (int reread = 0; result.statusClass == status_class::PacketSequenceInvalid && sequenceValidator != nullptr &&
                         sequenceValidator->AllowSequenceRetry() && reread < kSequenceRereads;
         ++reread) {
        if (const int receiveClass = ReceiveAck(request, requestLength, report, reply, got);
            receiveClass != status_class::Success)
            return receiveClass;
        result = check(reply, got);
    }
    if (result.statusClass == status_class::Success)
        return status_class::Success;
    return ReportAckFailure(request, requestLength, reply, got, result);
}

}  // namespace jov::motion::fieldbus
