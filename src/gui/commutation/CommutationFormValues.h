#pragma once

#include <numbers>

// Values the commutation forms share.
namespace jov::setup::qor {

inline constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// The event a drive reports as its only one while it is merely disabled: nothing else keeps it
// from moving once enabled.
inline constexpr int kDisabledEvent = 1;
// The trace mode that stops the acquisition a form streamed while the motor moved.
inline constexpr int kStopTraceMode = 4;

}  // namespace jov::setup::qor
