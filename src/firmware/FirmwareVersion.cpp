#include "firmware/FirmwareVersion.h"

#include <charconv>
#include <cstddef>

#include "firmware/AsciiClasses.h"

namespace jov::motion::host::FWDownload {
namespace {

constexpr std::string_view kInvalidVersionFormat = "VERSION_INFO is invalid. Format = \"Firmware_Name X.X.X.X\"";

}  // namespace

std::uint32_t FirmwareVersion::Packed() const
{
    return (static_cast<std::uint32_t>(slots[3]) << 24) | (static_cast<std::uint32_t>(slots[2]) << 16) |
           (static_cast<std::uint32_t>(slots[1]) << 8) | static_cast<std::uint32_t>(slots[0]);
}

bool ParseVersionText(std::string_view text, FirmwareVersion& version, std::string& error)
{
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == ' ' && IsDigit(text[i + 1])) {
            start = i + 1;
            break;
        }
    }
    if (start == std::string_view::npos) {
        error = kInvalidVersionFormat;
        return false;
    }

    FirmwareVersion parsed;
    std::size_t numberIndex = 0;
    std::string_view rest = text.substr(start);
    while (true) {
        const std::size_t dot = rest.find('.');
        const std::string_view number = rest.substr(0, dot);
        for (const char c : number) {
            if (!IsDigit(c)) {
                error = "Invalid character '" + std::string(1, c) + "' in version";
                return false;
            }
        }
        // An empty number (two dots in a row, a trailing dot) or one beyond 32 bits is no
        // version either: it would otherwise pass as 0 or as a truncated value.
        std::int32_t value = 0;
        const auto [end, status] = std::from_chars(number.data(), number.data() + number.size(), value);
        if (number.empty() || status != std::errc{} || end != number.data() + number.size()) {
            error = kInvalidVersionFormat;
            return false;
        }
        if (numberIndex < parsed.slots.size()) {
            parsed.slots[parsed.slots.size() - 1 - numberIndex] = value;
        }
        ++numberIndex;
        if (dot == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(dot + 1);
    }
    version = parsed;
    return true;
}

}  // namespace jov::motion::host::FWDownload
