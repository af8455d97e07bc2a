#pragma once

#include <QLineEdit>

namespace jov::setup::qor {

// The edit of one value in the limit forms: wide enough for a value with its sign and exponent,
// no wider, so that a wide window does not stretch it away from its units.
inline QLineEdit* MakeValueEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setMaximumWidth(edit->fontMetrics().averageCharWidth() * 16);
    return edit;
}

}  // namespace jov::setup::qor
