#include "config/support/StringHelpers.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace jov::motion::drive::config {
namespace {

// The <cctype> functions are undefined for negative char values, which every UTF-8 byte above
// 0x7F is where char is signed.
bool IsSpace(char byte)
{
    return std::isspace(static_cast<unsigned char>(byte)) != 0;
}
char ToLower(char byte)
{
    return static_cast<char>(std::tolower(static_cast<unsigned char>(byte)));
}
char ToUpper(char byte)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(byte)));
}

constexpr char32_t kMaxCodePoint = 0x10FFFF;

bool IsSurrogate(char32_t codePoint)
{
    return codePoint >= 0xD800 && codePoint <= 0xDFFF;
}

// The next code point of a UTF-8 text, or nothing when the sequence at position is malformed.
std::optional<char32_t> DecodeUtf8(std::string_view utf8, std::size_t& position)
{
    const auto lead = static_cast<unsigned char>(utf8[position++]);
    if (lead < 0x80) {
        return lead;
    }
    std::size_t continuationCount = 0;
    char32_t codePoint = 0;
    char32_t smallestAllowed = 0;
    if ((lead & 0xE0) == 0xC0) {
        continuationCount = 1;
        codePoint = lead & 0x1F;
        smallestAllowed = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuationCount = 2;
        codePoint = lead & 0x0F;
        smallestAllowed = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuationCount = 3;
        codePoint = lead & 0x07;
        smallestAllowed = 0x10000;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < continuationCount; ++i) {
        if (position >= utf8.size()) {
            return std::nullopt;
        }
        const auto continuation = static_cast<unsigned char>(utf8[position++]);
        if ((continuation & 0xC0) != 0x80) {
            return std::nullopt;
        }
        codePoint = (codePoint << 6) | (continuation & 0x3F);
    }
    if (codePoint < smallestAllowed || codePoint > kMaxCodePoint || IsSurrogate(codePoint)) {
        return std::nullopt;
    }
    return codePoint;
}

void AppendUtf8(std::string& utf8, char32_t codePoint)
{
    if (codePoint < 0x80) {
        utf8 += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        utf8 += static_cast<char>(0xC0 | (codePoint >> 6));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        utf8 += static_cast<char>(0xE0 | (codePoint >> 12));
        utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        utf8 += static_cast<char>(0xF0 | (codePoint >> 18));
        utf8 += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        utf8 += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        utf8 += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

void RemoveCharacter(std::string& text, char byte)
{
    std::erase(text, byte);
}

void RemoveCharacters(std::string& text, std::string_view bytes)
{
    std::erase_if(text, [bytes](char byte) { return bytes.find(byte) != std::string_view::npos; });
}

void TrimLeadingWhitespace(std::string& text)
{
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), IsSpace));
}

void TrimTrailingWhitespace(std::string& text)
{
    text.erase(std::find_if_not(text.rbegin(), text.rend(), IsSpace).base(), text.end());
}

void RemoveWhitespace(std::string& text)
{
    std::erase_if(text, IsSpace);
}

void ToUpperInPlace(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), ToUpper);
}

void ToLowerInPlace(std::string& text)
{
    std::transform(text.begin(), text.end(), text.begin(), ToLower);
}

void ReverseString(std::string& text)
{
    std::reverse(text.begin(), text.end());
}

std::string ToLowerHex(std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(2 * bytes.size(), '\0');
    char* out = text.data();
    for (const std::uint8_t byte : bytes) {
        *out++ = kDigits[byte >> 4];
        *out++ = kDigits[byte & 0x0F];
    }
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return ToLower(x) == ToLower(y); });
}

bool EqualsIgnoringSpaceAndCase(std::string_view a, std::string_view b)
{
    std::string left(a);
    std::string right(b);
    RemoveWhitespace(left);
    RemoveWhitespace(right);
    return EqualsIgnoringCase(left, right);
}

std::string WideToUtf8(std::u16string_view text)
{
    std::string utf8;
    utf8.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t codePoint = text[i];
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF) {
                return {};
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (IsSurrogate(codePoint)) {
            return {};
        }
        AppendUtf8(utf8, codePoint);
    }
    return utf8;
}

std::u16string Utf8ToWide(std::string_view utf8)
{
    std::u16string text;
    text.reserve(utf8.size());
    std::size_t position = 0;
    while (position < utf8.size()) {
        const std::optional<char32_t> codePoint = DecodeUtf8(utf8, position);
        if (!codePoint) {
            return {};
        }
        if (*codePoint < 0x10000) {
            text += static_cast<char16_t>(*codePoint);
        } else {
            const char32_t offset = *codePoint - 0x10000;
            text += static_cast<char16_t>(0xD800 + (offset >> 10));
            text += static_cast<char16_t>(0xDC00 + (offset & 0x3FF));
        }
    }
    return text;
}

std::string WideToAsciiStdString(std::string_view utf8)
{
    std::string ascii;
    std::copy_if(utf8.begin(), utf8.end(), std::back_inserter(ascii),
                 [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
    return ascii;
}

std::string Utf8ToWindows1252(std::string_view utf8)
{
    // Code points of the bytes 0x80 to 0x9F; 0 where the code page has no character.
    static constexpr char16_t kHighControls[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    const std::u16string wide = Utf8ToWide(utf8);
    std::string single;
    single.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char16_t c = wide[i];
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            single.push_back(static_cast<char>(c));
            continue;
        }
        const auto* found = std::find(std::begin(kHighControls), std::end(kHighControls), c);
        if (c != 0 && found != std::end(kHighControls)) {
            single.push_back(static_cast<char>(0x80 + (found - std::begin(kHighControls))));
        } else {
            single.push_back('?');
            if (c >= 0xD800 && c <= 0xDBFF && i + 1 < wide.size())
                ++i;  // the second half of a pair stands for the same character
        }
    }
    return single;
}

std::size_t Utf8ByteCount(std::string_view utf8)
{
    // Counted on the re-encoded text, so a malformed text counts as the nothing it converts to.
    const std::string reencoded = WideToUtf8(Utf8ToWide(utf8));
    return reencoded.empty() ? 0 : reencoded.size() + 1;
}

std::size_t DeserializeLengthPrefixedString(std::span<const std::uint8_t> buffer, std::string& destination,
                                            std::size_t maxSize)
{
    constexpr std::size_t kCountSize = 2;
    if (maxSize < kCountSize) {
        throw std::invalid_argument("maxSize must be greater than or equal to 2.");
    }
    if (buffer.size() < kCountSize) {
        throw std::invalid_argument("The buffer ( " + std::to_string(buffer.size()) +
                                    " bytes) cannot hold a string length.");
    }
    const std::size_t count = static_cast<std::size_t>(buffer[0]) | (static_cast<std::size_t>(buffer[1]) << 8);
    const std::size_t storedSize = count + kCountSize;
    if (storedSize > maxSize) {
        throw std::invalid_argument("Serialized string ( " + std::to_string(storedSize) +
                                    " bytes) is larger than maxSize ( " + std::to_string(maxSize) + " bytes).");
    }
    if (storedSize > buffer.size()) {
        throw std::invalid_argument("Serialized string ( " + std::to_string(storedSize) +
                                    " bytes) is larger than the buffer ( " + std::to_string(buffer.size()) +
                                    " bytes).");
    }
    auto text = buffer.subspan(kCountSize, count);
    if (!text.empty() && text.back() == 0) {
        text = text.first(text.size() - 1);
    }
    destination.assign(text.begin(), text.end());
    return storedSize;
}

std::string StreamedNumber(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace jov::motion::drive::config
