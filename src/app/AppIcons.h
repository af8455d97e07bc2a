#pragma once

#include <QIcon>
#include <QStyle>

namespace jov::setup::qor {

// Makes the bundled icons available (the resources live in a static library).
void InitAppResources();

// The desktop theme's icon of that name, else the bundled one (":/icons/<bundled>.svg").
QIcon ThemedIcon(const char* themeName, const char* bundled);
// The application style's standard icon, made once per style: the style builds it afresh from
// files at every call, which for the icons of every row of a tree costs more than the rest.
QIcon StandardIcon(QStyle::StandardPixmap which);
// The program's own icon: the branding icon file when one is configured, else the bundled one.
QIcon ProgramIcon(const QString& brandingIconFile = QString());

}  // namespace jov::setup::qor
