#pragma once

#include <cstddef>
#include <cstdint>

namespace jov::motion::fieldbus {

// What the program tells every channel plug-in right after loading it (the plug-in's
// ApplyPluginSettings export), taken from the program's settings. A plain record crosses the
// library boundary: `size` is the size the program built it with, and a plug-in reads only the
// fields that lie within it, so that a plug-in and a program of different ages still agree. A
// value out of its range leaves the plug-in's own value in force.
struct PluginSettings {
    std::uint32_t size = sizeof(PluginSettings);
    // COM port: what each transfer may take beyond its bytes' time on the line, 0 to 60000 ms.
    std::int32_t serialLineMarginMs = 2000;
    // USB: the vendor and product ids a drive identifies itself with (0 is no id).
    std::uint16_t usbVendorId = 0x6A6F;
    std::uint16_t usbProductId = 0x0051;
    // USB: what each transfer may take beyond its bytes' time at 460 kbit/s, 0 to 60000 ms.
    std::int32_t usbTransferMarginMs = 2000;
    // EtherCAT: how long the master waits for a frame to come back before it sends it again,
    // 100 to 1000000 µs. A real line answers within microseconds; a frame that travels through a
    // loaded machine's network stack (a virtual adapter, a simulated network) may take longer.
    std::int32_t ethercatFrameTimeoutUs = 2000;
};

// The largest transfer margin a plug-in accepts.
inline constexpr std::int32_t kMaxPluginMarginMs = 60000;

// Whether a settings record reaches as far as a field (pass the field's offset and size).
inline bool PluginSettingsHold(const PluginSettings& settings, std::size_t offset, std::size_t size)
{
    return settings.size >= offset + size;
}

inline bool IsPluginMargin(std::int32_t milliseconds)
{
    return milliseconds >= 0 && milliseconds <= kMaxPluginMarginMs;
}

// The EtherCAT frame time-outs a plug-in accepts.
inline constexpr std::int32_t kMinEtherCatFrameTimeoutUs = 100;
inline constexpr std::int32_t kMaxEtherCatFrameTimeoutUs = 1000000;

inline bool IsEtherCatFrameTimeout(std::int32_t microseconds)
{
    return microseconds >= kMinEtherCatFrameTimeoutUs && microseconds <= kMaxEtherCatFrameTimeoutUs;
}

}  // namespace jov::motion::fieldbus
