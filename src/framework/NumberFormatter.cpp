/*
 * Turns real values into text and back, and rounds them, without depending on the process locale.
 * FormatValue picks fixed or general notation by unit kind and then strips the zeros that carry
 * nothing. ParseValue runs what it read through FormatValue again, so the stored number agrees
 * with the text on display. The free functions at the end serve callers that count digits instead
 * of choosing a kind.
 */
#include "framework/NumberFormatter.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace jov::mfcext::mvc {

namespace {

// printf's %.<precision>f / %.<precision>g in the "C" locale, whatever the process locale is.
QString Fixed(double value, int precision)
{
    // The largest double has 309 digits before the point, so this holds any value with the three
    // decimals FormatValue asks for.
    std::array<char, 512> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, precision);
    return QString::fromLatin1(buffer.data(), static_cast<int>(result.ptr - buffer.data()));
}

QString General(double value, int precision)
{
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::general, precision);
    return QString::fromLatin1(buffer.data(), static_cast<int>(result.ptr - buffer.data()));
}

// The whole text as a finite decimal number (an optional sign, digits, point, exponent).
bool ReadNumber(const QString& text, double& value)
{
    std::string chars = text.toStdString();
    std::size_t start = 0;
    // from_chars takes no leading plus, so it is skipped here. Without the check for a minus after
    // it, "+-5" would then read as -5.
    if (!chars.empty() && chars[0] == '+') {
        start = 1;
        if (chars.size() > 1 && chars[1] == '-') {
            return false;
        }
    }
    double number = 0.0;
    const char* first = chars.data() + start;
    const char* last = chars.data() + chars.size();
    const auto result = std::from_chars(first, last, number, std::chars_format::general);
    // The end pointer must reach the end of the text, which refuses "12abc". from_chars also
    // accepts "inf" and "nan", and the finite test turns those away.
    if (result.ec != std::errc() || result.ptr != last || first == last || !std::isfinite(number)) {
        return false;
    }
    value = number;
    return true;
}

}  // namespace

NumberFormatter& NumberFormatter::Instance()
{
    static NumberFormatter formatter;
    return formatter;
}

void NumberFormatter::FormatValue(int kind, double value, QString& text) const
{
    // For kind 0, 1.5 becomes "1.500" and then "1.5". For a kind in the other branch, 12345.678
    // becomes "1.23e+04" and then "1.23e+4".
    if (kind == 0 || kind == 1 || kind == 5) {
        text = Fixed(value, 3);
        FormatTrimZeros(text);
    } else {
        text = General(value, 3);
        TrimExponentZeros(text);
    }
}

bool NumberFormatter::ParseValue(int kind, QString& text, double& value) const
{
    text = text.trimmed();
    if (text.isEmpty()) {
        value = 0.0;
        return false;
    }
    double number = 0.0;
    if (!ReadNumber(text, number)) {
        return false;
    }
    QString formatted;
    FormatValue(kind, number, formatted);
    // Typing "1.23456" for kind 0 gives "1.235", and the value is read back from that text as
    // 1.235. Typing "1.50" changes the text alone.
    if (formatted != text) {
        ReadNumber(formatted, number);
        text = formatted;
    }
    value = number;
    return true;
}

void NumberFormatter::FormatSignificant(double value, int digits, QString& text) const
{
    const int neg = value < 0.0 ? 1 : 0;
    const int e = value == 0.0 ? 0 : static_cast<int>(std::trunc(std::log10(std::fabs(value))));
    if (e < 0) {
        text = Fixed(value, -e + digits - 1);
    } else if (e > 9 || std::fabs(value) > 2147483647.0) {
        text = General(value, 6);
    } else if (digits > e + 1) {
        // 12.3456 with four digits has e = 1 and so gets two decimals, "12.35".
        text = Fixed(value, digits - e - 1);
    } else {
        const int n = e - digits + 1;
        const double p = n < 1 ? 1.0 : std::pow(10.0, n);
        const double sign = neg != 0 ? -1.0 : 1.0;
        // The half carries the value's sign, so halves round away from zero. 123456 with three
        // digits has n = 3 and p = 1000: 123.956 is cut to 123 and printed as 123000.
        const double rounded = std::trunc(value / p + 0.5 * sign) * p;
        // Only the low 32 bits are printed; the value is below 2^31 here.
        text = QString::number(static_cast<std::int32_t>(static_cast<std::int64_t>(rounded)));
    }
    text = text.trimmed();
}

int NumberFormatter::TrimExponentZeros(QString& text)
{
    text = text.trimmed();
    int at = text.indexOf(QStringLiteral("e-"));
    if (at < 0) {
        at = text.indexOf(QStringLiteral("e+"));
    }
    if (at < 0) {
        return -1;
    }
    const int digitsAt = at + 2;
    // Each removal shifts the rest of the text left, so the index stays where it is.
    while (digitsAt < text.size() && text[digitsAt] == QLatin1Char('0')) {
        text.remove(digitsAt, 1);
    }
    return digitsAt < text.size() ? text[digitsAt].unicode() : 0;
}

void FormatTrimZeros(QString& text)
{
    text = text.trimmed();
    // Zeros at the end of an exponent count: trimming "1.5e+10" would turn it into "1.5e+1".
    if (text.contains(QLatin1Char('e'))) {
        return;
    }
    // Without a point the trailing zeros belong to the whole part, and "100" must not become "1".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(QLatin1Char('.'))) {
            text.chop(1);
        }
    }
    // A small negative value gets here: -0.0001 with three decimals is "-0.000", trimmed to "-0".
    if (text == QStringLiteral("-0")) {
        text = QStringLiteral("0");
    }
}

QString FormatPlainDigits(double value, int digits)
{
    QString text;
    if (value == 0.0 || !std::isfinite(value)) {
        text = QString::asprintf("%g", value);
    } else {
        // Rounding down gives the place of the first digit below 1 too: 0.012345 has magnitude -2,
        // so three digits need four decimals, "0.0123". For 123456 the count is -3 and is clamped
        // to 0, which keeps the whole part.
        const int magnitude = static_cast<int>(std::floor(std::log10(std::fabs(value))));
        text = QString::asprintf("%.*f", std::clamp(digits - 1 - magnitude, 0, 15), value);
    }
    FormatTrimZeros(text);
    return text;
}

double RoundToSignificant(double value, int digits)
{
    // Nothing to round, and no magnitude to count digits from.
    if (value == 0.0 || !std::isfinite(value)) {
        return value;
    }
    const int b = static_cast<int>(std::trunc(std::log10(std::fabs(value))));
    // 12.3456 with digits 2 has b = 1 and diff = 1, giving 12.3. 12345 has diff = -2, so it is
    // divided by 100 and gives 12300.
    const int diff = digits - b;
    const double p = std::pow(10.0, std::abs(diff));
    const double h = value >= 0.0 ? 0.5 : -0.5;
    const double scaled = std::trunc(diff >= 0 ? p * value + h : value / p + h);
    // A value that already has fewer digits than asked for (the scaled value would not fit the
    // 64-bit integer the rounding goes through) is returned as it is.
    constexpr double kLimit = 9.2e18;
    if (!std::isfinite(scaled) || std::fabs(scaled) >= kLimit) {
        return value;
    }
    const auto whole = static_cast<double>(static_cast<std::int64_t>(scaled));
    return diff >= 0 ? whole / p : whole * p;
}

}  // namespace jov::mfcext::mvc
