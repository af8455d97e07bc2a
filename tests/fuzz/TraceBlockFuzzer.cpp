// A legacy trace block as a drive's window read returns it: the word count is checked against the
// reply and the trace object, then the words become values for a signal list taken from the
// input's first bytes.
#include "transfer/status/TraceBlock.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace jov::motion::drive::transfer::status;
    if (size < 2)
        return 0;
    // Byte 0: up to 8 signals with widths from the bits of byte 1.
    std::vector<jov::motion::drive::model::status::TracedSignal> signals;
    for (int s = 0; s < (data[0] & 7) + 1; ++s)
        signals.push_back({s, static_cast<std::uint32_t>((data[1] >> s) & 1) + 1});
    const std::span<const std::uint8_t> reply(data + 2, size - 2);
    const auto length = TraceBlockLength(reply, 255);
    if (!length)
        return 0;
    std::vector<std::uint16_t> words;
    for (std::size_t at = kTraceBlockHeaderBytes; at + 1 < *length; at += 2)
        words.push_back(static_cast<std::uint16_t>(reply[at] | reply[at + 1] << 8));
    std::vector<double> values;
    ParseTraceBlock(
        words, signals, [](int number) { return number % 2 == 0; }, values);
    return 0;
}
