#include "drivesim/NumberText.h"

#include <charconv>

namespace jov::motion::drivesim {

bool ParseUnsigned(std::string_view text, unsigned long long limit, unsigned long long& value, bool hexadecimal)
{
    int base = hexadecimal ? 16 : 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    unsigned long long parsed = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || parsed > limit)
        return false;
    value = parsed;
    return true;
}

}  // namespace jov::motion::drivesim
