#pragma once

#include <QKeySequence>

#include <array>

namespace jov::mfcext::mvc {

// The key chord reserved for switching on the hidden diagnostic features: two modifier keys and a
// letter. The main window binds it as a shortcut; dialogs that the main window cannot hear while
// they are open watch for its three keys themselves.
inline constexpr std::array<int, 3> kHiddenFeaturesKeys{Qt::Key_Control, Qt::Key_Shift, Qt::Key_E};

inline QKeySequence HiddenFeaturesShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
}

}  // namespace jov::mfcext::mvc
