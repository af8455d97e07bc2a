#pragma once

#include <QString>

namespace jov::mfcext::mvc {

// How the forms show real values and read them back. The text is the same in every locale: a
// decimal point, no group separators, so that what a message shows can be typed back.
//
// Unit kinds 0, 1 and 5 show three fixed decimals with trailing zeros removed; every other kind
// three significant digits.
class NumberFormatter {
public:
    static NumberFormatter& Instance();

    void FormatValue(int kind, double value, QString& text) const;
    // Trims `text`; false for an empty text (value 0) or one that is not wholly a finite number
    // (value unchanged). A number with more precision than the kind shows is rounded: text and
    // value become what FormatValue shows.
    bool ParseValue(int kind, QString& text, double& value) const;
    // The value with `digits` significant digits.
    void FormatSignificant(double value, int digits, QString& text) const;

    // Removes the leading zeros of an exponent ("1.5e+010" becomes "1.5e+10"); returns the first
    // character of the exponent after its sign, QChar() for an exponent that was all zeros, or -1
    // when the text has no exponent. The text is trimmed in any case.
    static int TrimExponentZeros(QString& text);
};

// Removes the trailing zeros (and a trailing point) of a fixed-point text; "-0" becomes "0".
void FormatTrimZeros(QString& text);

// Rounds to `digits` decimals counted from the value's magnitude (halves away from zero).
double RoundToSignificant(double value, int digits);

// The value with `digits` significant digits (all of a whole part that has more) in plain digits,
// trailing zeros removed: never an exponent, which the forms do not take back as input.
QString FormatPlainDigits(double value, int digits);

}  // namespace jov::mfcext::mvc
