#pragma once

// The step kinds of the sequence view's functions tree, by the words its items carry.

#include <cstdint>

namespace jov::setup::qor::guitest::functions {

inline constexpr std::uint32_t kHome = 0x0020;
inline constexpr std::uint32_t kIndex = 0x0040;
inline constexpr std::uint32_t kStart = 0x00C1;
inline constexpr std::uint32_t kLabel = 0x0121;
inline constexpr std::uint32_t kJump = 0x0141;
inline constexpr std::uint32_t kWaitInput = 0x0984;
inline constexpr std::uint32_t kWaitTime = 0x01C4;
inline constexpr std::uint32_t kIfInput = 0x0A03;
inline constexpr std::uint32_t kOutput = 0x1B02;
inline constexpr std::uint32_t kLogicBit = 0x5B02;

}  // namespace jov::setup::qor::guitest::functions
