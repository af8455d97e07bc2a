/*
 * Checks how numbers become display text and how typed text becomes numbers again, through the
 * shared NumberFormatter instance and the free rounding and trimming functions. One table of
 * expected texts runs twice, once under the locale the process already has and once with German
 * defaults requested for both Qt and the C library, and both runs must give identical text. The
 * parse cases judge three results together: the return flag, the value, and the text, which the
 * call rewrites in place. The locale test changes process-wide state, so it has to put that back
 * before it ends.
 */
#include "framework/NumberFormatter.h"

#include <QLocale>

#include <clocale>
#include <gtest/gtest.h>
#include <string>

namespace {

using jov::mfcext::mvc::FormatTrimZeros;
using jov::mfcext::mvc::NumberFormatter;
using jov::mfcext::mvc::RoundToSignificant;

QString Format(int kind, double value)
{
    QString text;
    NumberFormatter::Instance().FormatValue(kind, value, text);
    return text;
}

QString Significant(double value, int digits)
{
    QString text;
    NumberFormatter::Instance().FormatSignificant(value, digits, text);
    return text;
}

struct FormatCase {
    int kind;
    double value;
    const char* text;
};

// Kept apart from the tests so that the same expectations can run under two locales. A value that
// rounds to nothing must lose its sign too: -0.0001 gives "0", not "-0".
void ExpectFormats()
{
    const FormatCase cases[] = {
        {0, 2.5, "2.5"},
        {0, -0.0001, "0"},
        {0, 3.0, "3"},
        {1, 1.23456, "1.235"},
        {5, -12.5, "-12.5"},
        {2, 12345678, "1.23e+7"},
        {2, 0.000123456, "0.000123"},
        {3, 1.5e10, "1.5e+10"},
        {2, 42.0, "42"},
        {4, -0.5, "-0.5"},
    };
    for (const FormatCase& c : cases) {
        EXPECT_EQ(Format(c.kind, c.value), QString::fromLatin1(c.text)) << c.kind << " " << c.value;
    }
    // The two arrays are paired by index and the loop runs over the first, so a new value needs
    // its text at the same place. The digit count is not strict for small numbers: 0.012345 with 3
    // gives "0.012", which has two significant digits.
    const std::pair<double, int> significantValues[] = {{0.012345, 3}, {123.456, 2}, {12.3456, 4}, {-7, 1}, {0, 3}};
    const char* significantTexts[] = {"0.012", "120", "12.35", "-7", "0.00"};
    for (std::size_t i = 0; i < std::size(significantValues); ++i) {
        EXPECT_EQ(Significant(significantValues[i].first, significantValues[i].second),
                  QString::fromLatin1(significantTexts[i]))
            << significantValues[i].first;
    }
}

TEST(NumberFormatter, FormatsByUnitKindAndSignificantDigits)
{
    ExpectFormats();
}

TEST(NumberFormatter, TextIsTheSameUnderADecimalCommaLocale)
{
    // A default-constructed QLocale copies the current default, so it must be taken before
    // setDefault replaces it.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Passing nullptr only queries the locale. The result is copied because a later setlocale call
    // may overwrite the storage it points to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Machines without the German locale still run the Qt half of the check.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    ExpectFormats();
    QString text = QStringLiteral("1,5");
    double value = 7.0;
    EXPECT_FALSE(NumberFormatter::Instance().ParseValue(0, text, value));
    EXPECT_EQ(value, 7.0);
    // The checks above are EXPECT and not ASSERT, so a failure still reaches these two restoring
    // lines and later tests don't inherit German settings.
    std::setlocale(LC_NUMERIC, previous.c_str());
    QLocale::setDefault(saved);
}

TEST(NumberFormatter, ParseTrimsRoundsToWhatIsShownAndRejectsJunk)
{
    struct ParseCase {
        int kind;
        const char* input;
        bool ok;
        double value;
        const char* text;
    };
    // Junk is refused with the value left alone and the text merely trimmed, while blank input is
    // refused but sets the value to 0. Accepted input yields the number as displayed: 12345678
    // under kind 2 shows "1.23e+7", so the value becomes 12300000.
    const ParseCase cases[] = {
        {0, "1.23456", true, 1.235, "1.235"},
        {0, "1e3", true, 1000.0, "1000"},
        {0, "  2.5 ", true, 2.5, "2.5"},
        {0, "+4", true, 4.0, "4"},
        {2, "12345678", true, 12300000.0, "1.23e+7"},
        {0, "  12abc", false, -1.0, "12abc"},
        {0, "nan", false, -1.0, "nan"},
        {0, "inf", false, -1.0, "inf"},
        {0, "0x10", false, -1.0, "0x10"},
        {0, "", false, 0.0, ""},
        {0, "   ", false, 0.0, ""},
    };
    for (const ParseCase& c : cases) {
        QString text = QString::fromLatin1(c.input);
        // Starting at -1 tells a value that was left untouched from one that was set to 0.
        double value = -1.0;
        EXPECT_EQ(NumberFormatter::Instance().ParseValue(c.kind, text, value), c.ok) << c.input;
        EXPECT_DOUBLE_EQ(value, c.value) << c.input;
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.input;
    }
}

TEST(NumberFormatter, RoundToSignificantRoundsHalvesAwayFromZero)
{
    // For the values above one, the count is of digits kept after the leading one: 12345 with 2
    // keeps 12300 and 3.14159 with 3 keeps 3.142. The 1.23456e-20 case with 2 keeps two digits in
    // total.
    EXPECT_EQ(RoundToSignificant(0.0, 3), 0.0);
    EXPECT_EQ(RoundToSignificant(-2.5, 0), -3.0);
    EXPECT_EQ(RoundToSignificant(12345.0, 2), 12300.0);
    EXPECT_DOUBLE_EQ(RoundToSignificant(3.14159, 3), 3.142);
    // A value whose scaled form would not fit the rounding's integer comes back unchanged.
    EXPECT_EQ(RoundToSignificant(5.0, 30), 5.0);
    // Small values need a power of ten beyond 64-bit integers.
    EXPECT_DOUBLE_EQ(RoundToSignificant(1.23456e-20, 2), 1.2e-20);
}

TEST(NumberFormatter, TrimHelpers)
{
    // The return value describes the exponent after trimming: the character code of its first
    // remaining digit, -1 when there is no exponent, and 0 when its digits were all zeros. In that
    // last case the "e-" stays behind in the text.
    QString text = QStringLiteral(" 1.5e+010 ");
    EXPECT_EQ(NumberFormatter::TrimExponentZeros(text), int('1'));
    EXPECT_EQ(text, QStringLiteral("1.5e+10"));
    text = QStringLiteral(" 12.50 ");
    EXPECT_EQ(NumberFormatter::TrimExponentZeros(text), -1);
    EXPECT_EQ(text, QStringLiteral("12.50"));
    text = QStringLiteral("2e-000");
    EXPECT_EQ(NumberFormatter::TrimExponentZeros(text), 0);
    EXPECT_EQ(text, QStringLiteral("2e-"));

    // Zeros go only when they end a decimal fraction, so "100" and the exponent in "1.5e+10" keep
    // theirs.
    const std::pair<const char*, const char*> trims[] = {
        {"2.500", "2.5"}, {"3.000", "3"}, {"-0.000", "0"}, {"100", "100"}, {"1.5e+10", "1.5e+10"}};
    for (const auto& [input, output] : trims) {
        QString value = QString::fromLatin1(input);
        FormatTrimZeros(value);
        EXPECT_EQ(value, QString::fromLatin1(output)) << input;
    }
}

}  // namespace
