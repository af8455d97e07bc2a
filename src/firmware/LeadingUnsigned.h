#pragma once

#include <cstdint>
#include <string_view>

namespace jov::motion::host::FWDownload {

// The number at the start of a header value, read as strtoul reads it (leading white space and
// a sign accepted, "0x" accepted in base 16, reading stops at the first character that is no
// digit of the base) but always into 32 bits, whatever the platform's unsigned long. A minus
// sign before a non-zero number is out of range rather than a value wrapped around.
struct LeadingUnsigned {
    enum class Status { Ok, NoDigits, OutOfRange };
    Status status = Status::NoDigits;
    std::uint32_t value = 0;
};

// base is 10 or 16.
LeadingUnsigned ParseLeadingUnsigned(std::string_view text, int base);

}  // namespace jov::motion::host::FWDownload
