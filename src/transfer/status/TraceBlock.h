#pragma once

#include "model/status/Trace.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace jov::motion::drive::transfer::status {

// One block of the legacy trace as a window read returns it: the 32-bit status, the word count n
// of the block, then n data words, little-endian.
inline constexpr std::size_t kTraceBlockHeaderBytes = 6;

// The bytes of the block's status, count and data, when the count the drive gives lies within
// the bytes it sent and within the trace object's words; none for a block that claims more.
std::optional<std::size_t> TraceBlockLength(std::span<const std::uint8_t> reply, std::size_t objectWords);

// Appends the values of a block's data words: the signals in turn, from the first, one word for a
// signal of width 1 and two (a 32-bit little-endian value) for a wider one, signed as isSigned
// says of the signal's number, until the words run out. Signals of width 0 take nothing.
void ParseTraceBlock(std::span<const std::uint16_t> data, std::span<const model::status::TracedSignal> signals,
                     const std::function<bool(int)>& isSigned, std::vector<double>& values);

}  // namespace jov::motion::drive::transfer::status
