#pragma once

#include "config/cache/CacheEditor.h"

#include <cstdint>
#include <cstring>
#include <vector>

// Values as the drive's objects carry them, shared by the object handlers of the moving drive.
namespace jov::motion::drivesim {

// The parameters of the mode control and mode state objects.
inline constexpr int kModeWord = 0;
inline constexpr int kModeCode = 1;
// The motion engine's supervisor: the enable bit a host sets in the amplifier control's parameter 0
// to switch the engine on, and the mode code the mode state reports while it is on.
inline constexpr std::uint16_t kEngineEnableBit = 1u << 4;
inline constexpr std::uint16_t kMotionEngineModeCode = 17;

// The bytes of a value as the protocol carries them: little-endian, as the host is.
template <typename T>
std::vector<std::uint8_t> Bytes(T value)
{
    std::vector<std::uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// A little-endian word of a value's bytes.
inline std::uint16_t U16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// A parameter of the dictionary, or `otherwise` when the version has no such parameter.
template <typename T>
T DictionaryValue(drive::config::CacheEditor& editor, int object, int parameter, T otherwise = T{})
{
    T value{};
    return editor.getValue<T>(object, parameter, value) ? value : otherwise;
}

// The event history: each event's bit of the status words, kept once set until a host resets it.
inline constexpr int kEventHistory = 39;

}  // namespace jov::motion::drivesim
