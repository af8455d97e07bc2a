#pragma once

// Right-clicking a chart as a user does: the menu opens inside the click that shows it, so it is
// read while it is open and then closed.

#include "gui/charts/BaseQORChart.h"
#include "gui/charts/QCustomPlot.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace jov::setup::qor::guitest {

// The entries of the menu that a right click in the middle of the chart's plot opens (separators
// left out); empty when no menu opens.
inline QStringList RightClickMenuEntries(BaseQORChart& chart)
{
    QStringList entries;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&poll, &entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible())
            return;
        poll.stop();
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->text();
        }
        menu->close();
    });
    poll.start();
    // Through the chart's window, as the platform delivers a click: the press reaches the widget
    // under the pointer and Qt asks that widget for its context menu.
    QWidget* window = chart.window();
    const QPoint at = chart.plot()->mapTo(window, chart.plot()->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    return entries;
}

// Right-clicks the middle of the chart's plot and chooses the entry of that text; false when the
// menu had none.
inline bool RightClickAndChoose(BaseQORChart& chart, const QString& text)
{
    bool chosen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr || !menu->isVisible())
            return;
        poll.stop();
        for (QAction* action : menu->actions()) {
            if (action->text() == text) {
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
                return;
            }
        }
        menu->close();
    });
    poll.start();
    QWidget* window = chart.window();
    const QPoint at = chart.plot()->mapTo(window, chart.plot()->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier, at);
    return chosen;
}

// The export entries every chart's menu offers.
inline const QStringList& ExportEntries()
{
    static const QStringList entries{"Export to P&NG...", "Export to P&DF...", "Export to &CSV..."};
    return entries;
}

}  // namespace jov::setup::qor::guitest
