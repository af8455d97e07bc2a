#pragma once

#include <cstdint>
#include <span>

namespace jov::motion::drive::transfer::digital {

// The drive keeps the functions of its programmable inputs and outputs as one 16-bit mask per
// function (bit i: input or output i has it); the model keeps, per pin, lists of function codes.
// These tables pair each code with its mask parameter in the input configuration (object 18) and
// the output configuration (object 17); kNoMask where one side has none.
inline constexpr int kNoMask = -1;

struct EventMaskRow {
    std::uint32_t code;
    int inputParameter;
    int outputParameter;
};

struct FunctionMaskRow {
    std::uint32_t code;
    int parameter;
};

// Drive events an input reacts to or an output reports, in the order masks are written. The order
// matters: code 29 comes twice, and codes 112 and 114 share one output mask, so an output that
// reports only one of them ends with the mask of the later row.
std::span<const EventMaskRow> GetEventMaskRows();
// The other functions of the inputs (object 18) and of the outputs (object 17).
std::span<const FunctionMaskRow> GetInputFunctionRows();
std::span<const FunctionMaskRow> GetOutputFunctionRows();

}  // namespace jov::motion::drive::transfer::digital
