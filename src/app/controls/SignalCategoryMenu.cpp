#include "app/controls/SignalCategoryMenu.h"

#include "daq/categories/SignalCategories.h"

#include <QAction>
#include <QMenu>

namespace jov::setup::qor {

int fillCategoryMenu(QMenu& menu, const SignalCategories& catalogue, int category, bool forScope, bool highResolution)
{
    int count = 0;
    for (const SignalCategories::Signal* signal : catalogue.listedSignals(category, forScope, highResolution)) {
        // Item n goes before what the menu held at position n, so the signals keep their order.
        QAction* before = menu.actions().value(count);
        auto* action = new QAction(QString::fromStdString(signal->name), &menu);
        action->setData(signal->id);
        menu.insertAction(before, action);
        ++count;
    }
    return count;
}

}  // namespace jov::setup::qor
