#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Helpers for the byte strings of the parameter model, files and firmware headers. Text is UTF-8
// in std::string; UTF-16 appears only where a stored format or an interface needs it.
// White space is what isspace reports in the "C" locale (space, \t, \n, \v, \f, \r), and case
// changes touch ASCII letters only, so UTF-8 sequences pass through unchanged.
namespace jov::motion::drive::config {

// In-place edits; they keep the order of the remaining bytes and cannot fail.
void RemoveCharacter(std::string& text, char byte);
void RemoveCharacters(std::string& text, std::string_view bytes);
void TrimLeadingWhitespace(std::string& text);
void TrimTrailingWhitespace(std::string& text);
void RemoveWhitespace(std::string& text);
void ToUpperInPlace(std::string& text);
void ToLowerInPlace(std::string& text);
void ReverseString(std::string& text);

// Hexadecimal text, as files store byte blocks: the value of one digit (either case; -1 for any
// other character), and bytes as lower-case digits, two a byte. Blocks run to kilobytes: a digit
// is a table look-up.
namespace detail {
inline constexpr std::array<std::int8_t, 256> kHexDigitValues = [] {
    std::array<std::int8_t, 256> values{};
    values.fill(-1);
    for (int digit = 0; digit < 10; ++digit) {
        values['0' + digit] = static_cast<std::int8_t>(digit);
    }
    for (int digit = 0; digit < 6; ++digit) {
        values['a' + digit] = values['A' + digit] = static_cast<std::int8_t>(10 + digit);
    }
    return values;
}();
}  // namespace detail

inline int HexDigitValue(char c) noexcept
{
    return detail::kHexDigitValues[static_cast<unsigned char>(c)];
}
std::string ToLowerHex(std::span<const std::uint8_t> bytes);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

/// A number as a default-formatted output stream writes it ("0.5", "1e+06"), as messages show it.
std::string StreamedNumber(double value);
// "Rev A1" equals "rev a 1": white space anywhere is ignored as well as letter case.
bool EqualsIgnoringSpaceAndCase(std::string_view a, std::string_view b);

// Conversions between UTF-16 and UTF-8. Malformed input (an unpaired surrogate, an invalid or
// overlong UTF-8 sequence) gives an empty result rather than a partly converted text.
std::string WideToUtf8(std::u16string_view text);
std::u16string Utf8ToWide(std::string_view utf8);

// The 7-bit characters of a UTF-8 text, in order; every other character is dropped, not replaced.
std::string WideToAsciiStdString(std::string_view utf8);

// The text in the Windows-1252 code page, for file formats that store single-byte text: every
// character the code page has becomes its byte, any other becomes '?'. A malformed UTF-8 text
// gives an empty result.
std::string Utf8ToWindows1252(std::string_view utf8);

// Bytes needed to store the text as a zero-terminated UTF-8 string; 0 for an empty or malformed text.
std::size_t Utf8ByteCount(std::string_view utf8);

// Reads a string stored as a 16-bit little-endian byte count followed by that many bytes (a
// trailing zero byte among them is a stored terminator and is dropped) into destination.
// Returns the bytes consumed, count + 2. maxSize is the most the stored form may take; the
// buffer must hold all of it. Throws std::invalid_argument when maxSize is below 2 or the stored
// form is larger than maxSize or than the buffer; destination is then unchanged.
std::size_t DeserializeLengthPrefixedString(std::span<const std::uint8_t> buffer, std::string& destination,
                                            std::size_t maxSize);

}  // namespace jov::motion::drive::config
