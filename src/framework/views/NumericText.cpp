/*
 * Checks typed text and turns it into numbers, independently of the locale. Real numbers rest on
 * one prefix parser: the strict check first filters the characters, then requires that parser to
 * use the whole text. Integers get a character check followed by a conversion with a range test.
 * The message builders run the strict check on a copy with the comma replaced, to tell a decimal
 * comma from plain nonsense. Parsers write their output argument only on success.
 */
#include "framework/views/NumericText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace jov::mfcext::mvc {

// The count returned includes the skipped blanks and the plus sign, so callers can compare it with
// the text's length: " +12x" gives 12 and returns 4.
int ParseLeadingNumber(const QString& text, double& value)
{
    const std::string chars = text.toStdString();
    std::size_t start = 0;
    while (start < chars.size() && (chars[start] == ' ' || chars[start] == '\t')) {
        ++start;
    }
    std::size_t first = start;
    // from_chars takes no plus sign; a minus after it is no number.
    if (first < chars.size() && chars[first] == '+') {
        ++first;
        if (first < chars.size() && chars[first] == '-') {
            return 0;
        }
    }
    const char* begin = chars.data() + first;
    const char* end = chars.data() + chars.size();
    double number = 0.0;
    // The decimal forms only, whatever the process locale: no infinities or NaNs.
    const auto result = std::from_chars(begin, end, number, std::chars_format::general);
    // A number too large for a double, such as 1e400, is refused here as an error rather than read
    // as infinity.
    if (result.ec != std::errc() || !std::isfinite(number)) {
        return 0;
    }
    value = number;
    return static_cast<int>(result.ptr - chars.data());
}

bool ReadLeadingNumber(const QString& text, double& value)
{
    return ParseLeadingNumber(text, value) > 0;
}

QString InvalidNumberMessage(const QString& text)
{
    QString pointed = text.trimmed();
    // "1,5" is suggested back as 1.5. Text with two commas, or with a comma and a point, is
    // ambiguous and gets the plain message.
    if (pointed.count(QLatin1Char(',')) == 1 && !pointed.contains(QLatin1Char('.'))) {
        pointed.replace(QLatin1Char(','), QLatin1Char('.'));
        if (IsNumericText(pointed))
            return QStringLiteral("Please enter a valid number: the decimal separator is a point, as in %1.")
                .arg(pointed);
    }
    return QStringLiteral("Please enter a valid number.");
}

namespace {

bool IsExponentLetter(QChar c)
{
    return c == QLatin1Char('e') || c == QLatin1Char('E');
}

}  // namespace

QString InvalidWholeNumberMessage(const QString& text)
{
    QString pointed = text.trimmed();
    if (pointed.count(QLatin1Char(',')) == 1 && !pointed.contains(QLatin1Char('.')))
        pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    // The point alone decides: "2,5" and even "2.0" are answered as not whole, while "1e3" or
    // "abc" gets the general message.
    if (pointed.contains(QLatin1Char('.')) && IsNumericText(pointed))
        return QStringLiteral("Please enter a whole number.");
    return QStringLiteral("Please enter a valid number.");
}

bool IsNumericText(const QString& text)
{
    int points = 0;
    int pluses = 0;
    int minuses = 0;
    int exponents = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // QChar::isDigit also accepts digits of other scripts, which the parser cannot read, hence
        // the ASCII limit.
        if (c.isDigit() && c.unicode() < 128) {
            continue;
        }
        if (c == QLatin1Char('.')) {
            if (++points > 1) {
                return false;
            }
        } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            const bool afterExponent = i > 1 && IsExponentLetter(text[i - 1]);
            if (i != 0 && !afterExponent) {
                return false;
            }
            if ((c == QLatin1Char('+') ? ++pluses : ++minuses) > 2) {
                return false;
            }
        } else if (IsExponentLetter(c)) {
            // The exponent's sign is optional: 1e3 is as much a number as 1e+3.
            if (i == 0 || i == text.size() - 1 || ++exponents > 1) {
                return false;
            }
        } else {
            return false;
        }
    }
    // The whole text is the number: "1e-" is no number.
    double value = 0.0;
    const int used = ParseLeadingNumber(text, value);
    // Empty text skips the loop and fails here because nothing was used; so does a lone sign or
    // point.
    return used > 0 && used == text.size();
}

bool IsIntegerText(const QString& text, bool hexadecimal)
{
    if (text.isEmpty()) {
        return false;
    }
    for (int i = 0; i < text.size(); ++i) {
        // A character outside Latin-1 turns into 0, which matches no digit range and is refused.
        const char c = text[i].toLatin1();
        const bool digit = c >= '0' && c <= '9';
        const bool hexDigit = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hexadecimal) {
            // The suffix needs a digit before it, so "h" alone fails while "1Fh" passes.
            const bool suffix = i == text.size() - 1 && i > 0 && (c == 'h' || c == 'H');
            if (!hexDigit && !suffix) {
                return false;
            }
        } else if (!digit) {
            return false;
        }
    }
    int value = 0;
    // Digits alone are not enough: a value beyond 32 bits is refused by the conversion.
    return ReadIntegerText(text, hexadecimal, value);
}

bool ReadIntegerText(const QString& text, bool hexadecimal, int& value)
{
    QString digits = text.trimmed();
    if (hexadecimal && (digits.endsWith(QLatin1Char('h')) || digits.endsWith(QLatin1Char('H')))) {
        digits.chop(1);
    }
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok, hexadecimal ? 16 : 10);
    // Both the signed and the unsigned 32-bit ranges are accepted, and the upper half wraps to
    // negative: FFFFFFFF gives -1, 80000000 gives -2147483648, and 100000000 is refused.
    if (!ok || number > 0xFFFFFFFFLL || number < -0x80000000LL) {
        return false;
    }
    value = static_cast<int>(static_cast<std::uint32_t>(number));
    return true;
}

}  // namespace jov::mfcext::mvc
