/*
 * Converts numbers and byte blocks to and from their project-file text, using the charconv
 * functions so that the locale plays no part. Both readers leave the caller's output untouched
 * when the text is refused. The digit counts used for floating values are high enough that Parse
 * gets back the value Format wrote.
 */
#include "files/ValueText.h"

#include "config/support/StringHelpers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>

namespace jov::motion::persist::value_text {

using drive::config::HexDigitValue;

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

template <class T>
std::string FormatWith(T value, auto... format)
{
    // The longest results are 20 characters for a 64-bit integer and 24 for a double with 17
    // digits, so to_chars has room and its error code needs no check.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format...);
    return std::string(buffer, result.ptr);
}

}  // namespace

template <class T>
bool Parse(std::string_view text, T& value)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && IsBlank(*first)) {
        ++first;
    }
    // from_chars takes no leading plus, so it is skipped here. With a second sign behind it the
    // plus stays and the conversion fails: "+5" reads as 5, "+-5" is refused.
    if (first != last && *first == '+' && (last - first) > 1 && first[1] != '-' && first[1] != '+') {
        ++first;
    }
    if constexpr (std::is_unsigned_v<T>) {
        if (first != last && *first == '-') {
            return false;  // a negative number is no unsigned value; it must not wrap around
        }
    }
    T parsed{};
    const auto [end, error] = std::from_chars(first, last, parsed);
    if (error != std::errc{} || end == first) {
        return false;
    }
    if (!std::all_of(end, last, IsBlank)) {
        return false;
    }
    // from_chars accepts the words "inf" and "nan", so a successful conversion can still be
    // non-finite.
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(parsed)) {
            return false;
        }
    }
    value = parsed;
    return true;
}

// The template's body is visible only in this source file, so other files can link just the types
// instantiated here.
template bool Parse<short>(std::string_view, short&);
template bool Parse<unsigned short>(std::string_view, unsigned short&);
template bool Parse<int>(std::string_view, int&);
template bool Parse<unsigned int>(std::string_view, unsigned int&);
template bool Parse<long long>(std::string_view, long long&);
template bool Parse<unsigned long long>(std::string_view, unsigned long long&);
template bool Parse<unsigned long>(std::string_view, unsigned long&);
template bool Parse<float>(std::string_view, float&);
template bool Parse<double>(std::string_view, double&);

std::string Format(short value)
{
    return FormatWith(value);
}
std::string Format(unsigned short value)
{
    return FormatWith(value);
}
std::string Format(int value)
{
    return FormatWith(value);
}
std::string Format(unsigned int value)
{
    return FormatWith(value);
}
std::string Format(long long value)
{
    return FormatWith(value);
}
std::string Format(unsigned long long value)
{
    return FormatWith(value);
}
std::string Format(unsigned long value)
{
    return FormatWith(value);
}
std::string Format(float value)
{
    // Nine digits identify a float uniquely: 0.1f becomes "0.100000001".
    return FormatWith(value, std::chars_format::general, 9);
}
std::string Format(double value)
{
    return FormatWith(value, std::chars_format::general, 17);
}

std::string ToHexText(std::span<const std::uint8_t> bytes)
{
    return drive::config::ToLowerHex(bytes);
}

bool FromHexText(std::string_view text, std::span<std::uint8_t> area)
{
    // The whole text is checked before the first write, so a bad digit at the end cannot leave the
    // area half filled.
    if (!std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; })) {
        return false;
    }
    // "0aF" into four bytes gives a count of 1: byte 0 becomes 10, the odd "F" is dropped and the
    // other three bytes are zeroed.
    const std::size_t count = std::min(area.size(), text.size() / 2);
    for (std::size_t k = 0; k < count; ++k) {
        area[k] = static_cast<std::uint8_t>(HexDigitValue(text[2 * k]) * 16 + HexDigitValue(text[2 * k + 1]));
    }
    std::fill(area.begin() + static_cast<std::ptrdiff_t>(count), area.end(), std::uint8_t{0});
    return true;
}

}  // namespace jov::motion::persist::value_text
