/*
 * Measures one block of the legacy trace and turns its data words into numbers. Neither function
 * keeps state: the length comes from the header alone, and the decoded values are appended to the
 * caller's vector.
 */
#include "transfer/status/TraceBlock.h"

#include <algorithm>

namespace jov::motion::drive::transfer::status {

std::optional<std::size_t> TraceBlockLength(std::span<const std::uint8_t> reply, std::size_t objectWords)
{
    if (reply.size() < kTraceBlockHeaderBytes)
        return std::nullopt;
    const std::size_t count = static_cast<std::size_t>(reply[4] | reply[5] << 8);
    // A count of 16 gives 6 + 2 * 16 = 38 bytes.
    const std::size_t length = kTraceBlockHeaderBytes + 2 * count;
    // The object size is given in 16-bit words, hence the factor 2 against a byte length.
    if (length > reply.size() || length > 2 * objectWords)
        return std::nullopt;
    return length;
}

void ParseTraceBlock(std::span<const std::uint16_t> data, std::span<const model::status::TracedSignal> signals,
                     const std::function<bool(int)>& isSigned, std::vector<double>& values)
{
    // Without a signal that takes words, the loop below would never advance, and an empty list
    // would make its modulo divide by zero.
    const bool anyWidth =
        std::any_of(signals.begin(), signals.end(), [](const model::status::TracedSignal& s) { return s.width > 0; });
    if (!anyWidth)
        return;
    std::size_t consumed = 0;
    for (std::size_t s = 0; consumed < data.size(); s = (s + 1) % signals.size()) {
        const model::status::TracedSignal& signal = signals[s];
        if (signal.width == 0)
            continue;
        if (signal.width == 1) {
            const std::uint16_t word = data[consumed++];
            values.push_back(isSigned(signal.number) ? static_cast<double>(static_cast<std::int16_t>(word))
                                                     : static_cast<double>(word));
            continue;
        }
        // A two-word value whose second word is missing is dropped, not read past the end.
        if (consumed + 2 > data.size())
            break;
        const std::uint32_t word = data[consumed] | static_cast<std::uint32_t>(data[consumed + 1]) << 16;
        consumed += 2;
        values.push_back(isSigned(signal.number) ? static_cast<double>(static_cast<std::int32_t>(word))
                                                 : static_cast<double>(word));
    }
}

}  // namespace jov::motion::drive::transfer::status
