/*
 * Computes where a floating panel opens by placing it relative to the main window, then clamping
 * it into the screen's available area.
 */
#include "app/frame/FloatingPanelPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace jov::setup::qor {

namespace {

constexpr int kRightMargin = 40;
constexpr int kTop = 197;

}  // namespace

QRect FloatingPanelRect(const QWidget* mainWindow, QSize size, QPoint offset)
{
    const QRect frame = mainWindow != nullptr ? mainWindow->geometry() : QRect();
    QRect placed(
        QPoint(std::max(frame.left(), frame.right() - size.width() - kRightMargin), frame.top() + kTop) + offset, size);
    const QScreen* screen = mainWindow != nullptr ? mainWindow->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one when the panel is
        // wider than the screen, which std::clamp does not allow; the panel then starts at the
        // area's left edge.
        placed.moveLeft(std::clamp(placed.left(), area.left(), std::max(area.left(), area.right() - size.width())));
        placed.moveTop(std::clamp(placed.top(), area.top(), std::max(area.top(), area.bottom() - size.height())));
    }
    return placed;
}

}  // namespace jov::setup::qor
