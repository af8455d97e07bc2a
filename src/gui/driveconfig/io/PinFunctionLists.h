#pragma once

namespace jov::setup::qor {

// The function lists of a programmable pin (Device_PDIO::GetFunctions): the drive events it
// follows, then its own functions.
inline constexpr int kEventList = 0;
inline constexpr int kFunctionList = 1;

}  // namespace jov::setup::qor
