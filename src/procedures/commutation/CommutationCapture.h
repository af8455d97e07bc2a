#pragma once

#include <cstdint>

namespace jov::motion::host::AutoComm {

// How the commutation procedures capture their samples: the capture starts at once, and a
// collection that stops with the retry code runs again one sample rate slower, up to the slowest.
inline constexpr std::int32_t kImmediateCapture = 4;
inline constexpr int kRetryCode = 100;
inline constexpr int kSlowestSampleRate = 8;

}  // namespace jov::motion::host::AutoComm
