// A drive's reply frames as a packet link reads them: each input is a read request's payload length,
// the framing and the frames the line delivers, each checked as the link checks an awaited reply
// (its header, a late answer to another request passed over, the drive's refusal, the size, then
// the CRCs and the payload taken out). Byte 0 picks the framing (bit 0: serial) and whether the header and
// data CRCs are made right (bit 1) so that the checks behind them are reached; byte 1 is the payload
// length; then each frame is a length byte and its bytes.
#include "plugins/packet/Crc16.h"
#include "plugins/packet/KALMIRPacketOperator.h"
#include "plugins/packet/KALMIRSerialPacketOperator.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace jov::motion::fieldbus;

void PutCrc(std::uint8_t* at, std::uint16_t crc)
{
    at[0] = static_cast<std::uint8_t>(crc >> 8);
    at[1] = static_cast<std::uint8_t>(crc & 0xFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool serial = (data[0] & 1) != 0;
    const bool fixCrcs = (data[0] & 2) != 0;
    const int length = data[1] % 251;
    std::unique_ptr<IPacketOperator> packets = serial ? std::unique_ptr<IPacketOperator>(new KALMIRSerialPacketOperator)
                                                      : std::unique_ptr<IPacketOperator>(new KALMIRPacketOperator);
    int frameLength = 0;
    packets->BuildReadRequest(1, 0x2100, 1, length, &frameLength);

    std::size_t at = 2;
    while (at < size) {
        const std::size_t frameSize = data[at++];
        const std::size_t taken = std::min(frameSize, size - at);
        int expected = 0;
        std::uint8_t* reply = packets->GetReceiveBuffer(length, &expected);
        // The transport stores at most the buffer's capacity and reports what came.
        const int got = static_cast<int>(taken);
        const int kept = std::clamp(got, 0, expected);
        std::memcpy(reply, data + at, static_cast<std::size_t>(kept));
        at += taken;
        const int header = packets->HeaderSize();
        if (fixCrcs && serial && kept >= header) {
            PutCrc(reply + header - 2, Crc16Xmodem(reply, static_cast<std::size_t>(header - 2)));
            if (kept == expected && length > 0)
                PutCrc(reply + header + length, Crc16Xmodem(reply + header, static_cast<std::size_t>(length)));
        }
        if (packets->AnswersAnotherRequest(reply, kept))
            continue;
        if (kept >= header) {
            if (packets->VerifyHeader(reply, kept) != 0)
                continue;
            packets->CheckReply(reply, header);
        }
        if (got != expected)
            continue;
        int status = 0;
        const std::uint8_t* payload = packets->GetPayload(reply, length, &status);
        if (status == 0 && length > 0) {
            std::vector<std::uint8_t> value(payload, payload + length);
            (void)value;
        }
    }
    return 0;
}
