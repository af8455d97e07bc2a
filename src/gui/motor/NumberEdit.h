#pragma once

#include <QLineEdit>

namespace jov::setup::qor {

// A right-aligned edit for a number, about `digits` characters wide, as the motor forms show them.
inline QLineEdit* NumberEdit(QWidget* parent, int digits = 12)
{
    auto* edit = new QLineEdit(parent);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaximumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * digits);
    return edit;
}

}  // namespace jov::setup::qor
