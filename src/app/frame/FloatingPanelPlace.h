#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace jov::setup::qor {

// Where a panel that floats beside the main window opens: its right edge 40 pixels inside the
// main window's, its top 197 pixels below the main window's top, clear of the menu, the toolbars
// and the caption bar (without a window manager a panel at 0,0 would cover them), moved by
// `offset` (panels opened one after another), and kept on the main window's screen.
QRect FloatingPanelRect(const QWidget* mainWindow, QSize size, QPoint offset = {});

}  // namespace jov::setup::qor
