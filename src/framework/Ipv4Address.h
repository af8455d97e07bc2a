#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace jov::mfcext::mvc {

// IPv4 addresses as the drive keeps them: 32 bits, the first octet most significant.
namespace ipv4 {

// "a.b.c.d".
QString Format(std::uint32_t address);
// A dotted quad of four decimal octets 0 to 255; nothing for any other text.
std::optional<std::uint32_t> Parse(const QString& text);
// The mask's ones come first and its zeros after them.
bool IsContiguousMask(std::uint32_t mask);
// Why a drive may not take the address with the mask: empty when it may. The mask must be
// contiguous, and the address must be a host of the subnet: its host part neither all zeros (the
// subnet itself) nor all ones (its broadcast address). Masks of 31 and 32 bits have no such
// addresses (point-to-point links and single hosts).
QString CheckHostAddress(std::uint32_t address, std::uint32_t mask);

}  // namespace ipv4

}  // namespace jov::mfcext::mvc
