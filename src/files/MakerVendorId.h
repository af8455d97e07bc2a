#pragma once

#include <cstdint>

namespace jov::motion::files {

// The maker's vendor id, which its drives report in the identity object (1018h sub-index 1) and
// which the device description files it exports carry.
inline constexpr std::uint32_t kMakerVendorId = 0x00000A55;

}  // namespace jov::motion::files
