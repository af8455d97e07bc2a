#include "firmware/LeadingUnsigned.h"

#include <cstddef>
#include <limits>

#include "firmware/AsciiClasses.h"

namespace jov::motion::host::FWDownload {
namespace {

int DigitValue(char c, int base)
{
    int digit = base;
    if (c >= '0' && c <= '9') {
        digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        digit = c - 'A' + 10;
    }
    return digit < base ? digit : -1;
}

}  // namespace

LeadingUnsigned ParseLeadingUnsigned(std::string_view text, int base)
{
    std::size_t position = 0;
    while (position < text.size() && IsSpace(text[position])) {
        ++position;
    }
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // "0x" is a prefix only when a hexadecimal digit follows; "0xg" is the number 0.
    if (base == 16 && position + 2 < text.size() && text[position] == '0' &&
        (text[position + 1] == 'x' || text[position + 1] == 'X') && DigitValue(text[position + 2], 16) >= 0) {
        position += 2;
    }

    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    LeadingUnsigned result;
    std::uint64_t value = 0;
    bool anyDigit = false;
    bool tooLarge = false;
    for (; position < text.size(); ++position) {
        const int digit = DigitValue(text[position], base);
        if (digit < 0) {
            break;
        }
        anyDigit = true;
        // Stop accumulating once past 32 bits; the remaining digits only confirm the overflow.
        if (!tooLarge) {
            value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
            tooLarge = value > kMax;
        }
    }
    if (!anyDigit) {
        return result;
    }
    if (tooLarge || (negative && value != 0)) {
        result.status = LeadingUnsigned::Status::OutOfRange;
        return result;
    }
    result.status = LeadingUnsigned::Status::Ok;
    result.value = static_cast<std::uint32_t>(value);
    return result;
}

}  // namespace jov::motion::host::FWDownload
