#pragma once

#include <string_view>

namespace jov::motion::drive::config {

// Protocol-version indexes number the drive protocol generations in release order. Every object,
// parameter and field editor names the range of indexes that have it.
constexpr int kUnknownProtocolVersion = -1;  ///< a version identifier that decoding did not recognise
constexpr int kFirstProtocolVersion = 1;     ///< "KALMIR", the first generation (0.1)
constexpr int kLastProtocolVersion = 42;     ///< "KALMIR 3.8.5"
constexpr int kOpenUpperBound = 43;          ///< never a version: the end of "up to the newest" ranges

/// The name of a protocol-version index ("KALMIR 2.0.1"), or an empty view for an index without
/// a name (0, 14, 43 and anything outside 1 to 42).
std::string_view GetProtocolVersionName(int index) noexcept;

}  // namespace jov::motion::drive::config
