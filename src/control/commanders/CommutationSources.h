#pragma once

#include <cstdint>

namespace jov::motion::host::control {

// The drive-level slots the commutation and phase-detection commanders read: the feedback the
// drive commutates with, and where its commutation angle comes from (the host, when the slot holds
// a source of this kind).
inline constexpr int kCommutationFeedbackSource = 6;
inline constexpr int kAngleSourceSlot = 7;
inline constexpr std::int32_t kHostAngleSourceKind = 2;

}  // namespace jov::motion::host::control
