#pragma once

#include <QString>

namespace jov::mfcext::mvc {

// The checks typed numbers pass before they reach a data editor.

// Digits, at most one point, a sign first or right after the exponent letter, one exponent letter
// ("e" or "E") with or without a sign after it; and the text must read as a number. 1.5e+3, 1e3,
// 1E+3 and -2 pass; 1..2, 1e, e3 and the empty text do not.
bool IsNumericText(const QString& text);
// Hexadecimal: hexadecimal digits, the last may be "h" (1Fh, 1f; not 0x1F). Decimal: digits only.
bool IsIntegerText(const QString& text, bool hexadecimal);
// The number of a text that passed IsIntegerText.
bool ReadIntegerText(const QString& text, bool hexadecimal, int& value);
// The input error for a refused number: "Please enter a valid number.", and, when the text is a
// number written with a decimal comma (as a German keyboard types it), that the separator is a
// point, with the number as it is to be typed.
QString InvalidNumberMessage(const QString& text);
// The same for a field that takes whole numbers only: a number with a fraction (a decimal point
// or comma) is refused as not whole.
QString InvalidWholeNumberMessage(const QString& text);
// The number a text begins with (a decimal point, whatever the locale); false when it begins with
// none.
bool ReadLeadingNumber(const QString& text, double& value);
// The same; the number of characters the number took, 0 for none.
int ParseLeadingNumber(const QString& text, double& value);

}  // namespace jov::mfcext::mvc
