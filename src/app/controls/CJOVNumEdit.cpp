/*
 * A line edit for numbers that keeps the last acceptable text and its value beside what is shown.
 * Each text change is parsed: a valid or half-typed number updates both, anything else is rolled
 * back to the accepted text. Texts set by the code raise the same change signal, so settingText_
 * is held true around them to keep the handler out. Range checks work on the stored value, not on
 * the text.
 */
#include "app/controls/CJOVNumEdit.h"

#include "config/values/Rounding.h"
#include "framework/views/NumericText.h"

#include <QTimer>
#include <QToolTip>

#include <cmath>
#include <cstdint>

namespace jov::setup::qor {

CJOVNumEdit::CJOVNumEdit(int significantDigits, QWidget* parent) : QLineEdit(parent), digits_(significantDigits)
{
    connect(this, &QLineEdit::textChanged, this, &CJOVNumEdit::OnEnUpdate);
}

void CJOVNumEdit::SetValue(double value)
{
    value_ = value;
    RefreshText();
}

void CJOVNumEdit::RefreshText()
{
    settingText_ = true;
    accepted_ = FormatNumber();
    setText(accepted_);
    settingText_ = false;
}

void CJOVNumEdit::ShowText(const QString& text)
{
    settingText_ = true;
    // The text becomes the one a bad keystroke rolls back to, while value_ stays as it was.
    accepted_ = text;
    setText(text);
    settingText_ = false;
}

QString CJOVNumEdit::FormatNumber() const
{
    const double v = value_;
    // Zero is handled apart because its logarithm below would be minus infinity.
    if (v == 0.0) {
        return QStringLiteral("0.0");
    }
    // By its size: a negative value reads as its positive one with a sign.
    if (std::fabs(v) < 0.0001 || std::fabs(v) > 10000) {
        // With digits_ at 3, 0.00005 reads 5.00e-05.
        return QString::asprintf("%.*e", digits_ - 1, v);
    }
    // Larger numbers get fewer decimals. With digits_ at 4, 123.4 has a floored logarithm of 2 and
    // gets 2 decimals, 123.40; 0.05 has -2 and gets 6.
    int precision = static_cast<std::int16_t>(digits_ - static_cast<int>(std::floor(std::log10(std::fabs(v)))));
    // Reached when the number has more places before the point than digits_ covers, as 5000 with
    // digits_ at 2: 2 - 3 is -1.
    if (precision < 0) {
        precision = 0;
    }
    return QString::asprintf("%.*f", precision, v);
}

bool CJOVNumEdit::ParseText(const QString& text, double& value) const
{
    // Beginnings of a number count as 0, so the user can empty the field or start with a sign or a
    // point.
    if (text.isEmpty() || text == QStringLiteral("-") || text == QStringLiteral(".")) {
        value = 0.0;
        return true;
    }
    double number = 0.0;
    const int consumed = mfcext::mvc::ParseLeadingNumber(text, number);
    if (consumed == 0) {
        return false;
    }
    const int size = static_cast<int>(text.size());
    bool accepted = false;
    // An exponent still being typed is let through: for "1.5e-" the number must cover the 3
    // characters before it, and 1.5 is the value until the exponent follows. Without this,
    // "1.5e-3" could not be typed.
    if (text.endsWith(QStringLiteral("e-"))) {
        accepted = consumed == size - 2;
    } else if (text.endsWith(QLatin1Char('e'))) {
        accepted = consumed == size - 1;
    } else {
        accepted = consumed == size;
    }
    // On refusal the caller's value is left untouched.
    if (accepted) {
        value = number;
    }
    return accepted;
}

double CJOVNumEdit::RoundValue(double value) const
{
    return motion::drive::config::RoundToSignificantDigits(value, static_cast<unsigned>(digits_));
}

void CJOVNumEdit::OnEnUpdate()
{
    if (settingText_) {
        return;
    }
    const QString typed = text();
    double value = 0.0;
    if (ParseText(typed, value)) {
        value_ = value;
        accepted_ = typed;
        return;
    }
    // Undo the keystroke: the accepted text back, the caret where it was before it.
    const int start = hasSelectedText() ? selectionStart() : cursorPosition();
    const int end = hasSelectedText() ? selectionEnd() : start;
    const bool caret = start == end;
    settingText_ = true;
    setText(accepted_);
    settingText_ = false;
    if (caret) {
        // The caret moves back by the length the edit added. With "12" accepted and "12x" typed,
        // the caret at 3 goes to 3 + 2 - 3 = 2. The lower bound of 0 keeps the position valid.
        setCursorPosition(std::max(0, start + static_cast<int>(accepted_.size()) - static_cast<int>(typed.size())));
    } else {
        setSelection(start, end - 1 - start);
    }
}

bool CJOVNumEdit::CheckRange(double minimum, double maximum)
{
    // The rounded minimum serves for the comparison, the message and the corrected value alike;
    // the maximum is used as given.
    const double lower = RoundValue(minimum);
    QString message;
    if (value_ < lower) {
        message = QStringLiteral("Value must be at least %1.").arg(QString::number(lower, 'g', 6));
        // The value is moved to the limit, yet the result is still false, so the caller learns
        // that the entry was not taken as typed.
        SetValue(lower);
    } else if (value_ > maximum) {
        message = QStringLiteral("Value must be at most %1.").arg(QString::number(maximum, 'g', 6));
        SetValue(maximum);
    } else {
        return true;
    }
    ShowInvalidValue(message);
    return false;
}

void CJOVNumEdit::ShowInvalidValue(const QString& message)
{
    lastInvalid_ = message;
    setFocus();
    // Shown once the focus has come back: a tip shown while the focus still moves (the edit was
    // left with Tab or a click) is hidden by the move before anyone sees it.
    QTimer::singleShot(0, this, [this, message] {
        // The tip is rich text, so the message is escaped to keep characters such as "<" readable.
        // With this edit as the timer's context, the call is dropped if the edit is destroyed
        // first.
        QToolTip::showText(mapToGlobal(QPoint(0, height())),
                           QStringLiteral("<b>Invalid Value</b><br>%1").arg(message.toHtmlEscaped()), this);
    });
}

}  // namespace jov::setup::qor
