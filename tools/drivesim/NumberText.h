#pragma once

#include <string_view>

namespace jov::motion::drivesim {

// A whole text that is an unsigned number no larger than limit: decimal, or
// hexadecimal with "0x" (hexadecimal always when hexadecimal is set).
bool ParseUnsigned(std::string_view text, unsigned long long limit, unsigned long long& value,
                   bool hexadecimal = false);

}  // namespace jov::motion::drivesim
