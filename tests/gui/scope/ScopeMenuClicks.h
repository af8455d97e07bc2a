#pragma once

// Clicking the scope's signal menus as a user does: a menu opens inside the click that shows it,
// so what is done in it waits until it is open.

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace jov::setup::qor::guitest {

// Finds an action by its signal id in a menu and its submenus.
inline QAction* FindAction(QMenu& menu, int id)
{
    for (QAction* action : menu.actions()) {
        if (action->menu()) {
            if (QAction* found = FindAction(*action->menu(), id))
                return found;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

// Runs the action once the menu is open.
inline void WhenOpen(QMenu* menu, std::function<void()> action)
{
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, menu, action] {
        if (!menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        action();
    });
    poll->start();
}

// Clicks the item of the id where it stands, opening its submenu first.
inline void ClickItem(QMenu& top, int id)
{
    QAction* action = FindAction(top, id);
    ASSERT_NE(action, nullptr) << id;
    auto* menu = qobject_cast<QMenu*>(action->parent());
    if (menu != &top) {
        // Show the submenu where the user would find it.
        menu->popup(top.geometry().topRight());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
    }
    const QPoint centre = menu->actionGeometry(action).center();
    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, centre);
}

}  // namespace jov::setup::qor::guitest
