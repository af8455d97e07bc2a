#pragma once

#include <QLineEdit>

namespace jov::setup::qor {

// An edit control that takes only text that is, or is on its way to becoming, a number: a
// keystroke that would make anything else is undone. It keeps the value as a double and shows it
// with a fixed number of significant digits.
class CJOVNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CJOVNumEdit(int significantDigits, QWidget* parent = nullptr);

    double Value() const { return value_; }
    void SetValue(double value);
    void RefreshText();
    // Shows a word in place of the value (the value stays): a setting's "Off".
    void ShowText(const QString& text);
    // 0 as 0.0; a size below 0.0001 or above 10000 in exponent form; otherwise with as many
    // decimals as make up the significant digits.
    QString FormatNumber() const;
    // True for a number, the empty text, "-", ".", and a number followed by "e" or "e-".
    virtual bool ParseText(const QString& text, double& value) const;
    double RoundValue(double value) const;
    // False, with an "Invalid Value" balloon and the violated bound put in, when the value lies
    // outside minimum (rounded to the digits) .. maximum; the bounds themselves are allowed, and
    // the message says so ("at most").
    bool CheckRange(double minimum, double maximum);
    void ShowInvalidValue(const QString& message);
    const QString& LastInvalidMessage() const { return lastInvalid_; }

private:
    void OnEnUpdate();

    double value_ = 0.0;
    int digits_;
    QString accepted_;
    bool settingText_ = false;
    QString lastInvalid_;
};

}  // namespace jov::setup::qor
