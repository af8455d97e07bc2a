#pragma once

#include <QIcon>
#include <QStyle>

#include <functional>

class QAction;
class QMenu;

namespace jov::setup::qor {

// Makes the bundled icons available (the resources live in a static library).
void InitAppResources();

// An icon made by `make` only when it is first drawn or asked about: the style's icons decode
// every size of their images, and SVG icons parse their file, as soon as they are made, which
// for the many icons of the main window's menus, toolbars and hidden panes weighed on start-up.
// Once made it answers exactly as the icon `make` returned; before, it counts as not null, so
// `make` must not give a null icon.
QIcon DeferredIcon(std::function<QIcon()> make);
// The program's own icon of that name (":/icons/<bundled>.svg"), as Qt's SVG icon draws it; its
// file is parsed only when a size of it is first drawn.
QIcon BundledIcon(const char* bundled);
// The application style's standard icon, made once per style and only when first used: the
// style builds it afresh from files at every call, which for the icons of every row of a tree
// costs more than the rest. It is the style's own picture, never the desktop theme's: the
// first look-up in a desktop theme reads the theme's whole index (some 4,000 lines for the
// generic theme), which the main window's first paint would wait for.
QIcon StandardIcon(QStyle::StandardPixmap which);
// Gives `action` the desktop theme's icon of that name when `menu` is first opened (the
// theme's index is read then, not while the program starts); an action the theme has no icon
// for keeps none.
void SetThemeIconWhenOpened(QMenu& menu, QAction& action, const char* themeName);
// The program's own icon: the branding icon file when one is configured, else the bundled one.
QIcon ProgramIcon(const QString& brandingIconFile = QString());

}  // namespace jov::setup::qor
