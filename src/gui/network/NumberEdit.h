#pragma once

#include <QLatin1Char>
#include <QLineEdit>
#include <QString>

namespace jov::setup::qor {

// An edit wide enough for `characters` digits, however large the font.
inline QLineEdit* NumberEdit(QWidget* parent, int characters)
{
    auto* edit = new QLineEdit(parent);
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(characters, QLatin1Char('0'))) +
                          edit->fontMetrics().averageCharWidth() * 4);
    return edit;
}

}  // namespace jov::setup::qor
