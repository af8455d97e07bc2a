#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The text forms of project-file values. Numbers are written and read independently of the
// program's locale: a decimal point always, never a thousands separator.
namespace jov::motion::persist::value_text {

/// Reads one number of type T: optional blanks, an optional "+" (or "-" for signed and floating
/// types), the number, optional blanks, nothing else. False for anything else, for a value
/// outside T's range and for a floating value that is not finite.
template <class T>
bool Parse(std::string_view text, T& value);

std::string Format(short value);
std::string Format(unsigned short value);
std::string Format(int value);
std::string Format(unsigned int value);
std::string Format(long long value);
std::string Format(unsigned long long value);
std::string Format(unsigned long value);
/// General notation with 9 significant digits (fixed unless the exponent is below -4 or at least
/// 9), trailing zeros dropped.
std::string Format(float value);
/// General notation with 17 significant digits, trailing zeros dropped.
std::string Format(double value);

/// Two lower-case hexadecimal digits per byte, in order, without separators.
std::string ToHexText(std::span<const std::uint8_t> bytes);

/// Fills `area` from a hexadecimal text: byte k from characters 2k and 2k+1 while both exist and
/// k is inside the area; a trailing odd digit is ignored and the rest of the area becomes zero.
/// Every character must be a hexadecimal digit (either case); otherwise the area is left as it
/// was and the answer is false.
bool FromHexText(std::string_view text, std::span<std::uint8_t> area);

}  // namespace jov::motion::persist::value_text
