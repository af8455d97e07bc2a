/*
 * Builds a pane's toolbar from a list of buttons and finds each button again by the command id
 * stored in its action's data. CreatePaneToolBar has to succeed before ActionOf and EnableButton
 * can find those buttons.
 */
#include "app/controls/CPaneToolBar.h"

#include "framework/ControlId.h"

#include <QBoxLayout>
#include <QGridLayout>

namespace jov::setup::qor {

CPaneToolBar::CPaneToolBar(QWidget* pane) : QToolBar(pane)
{
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
}

bool CPaneToolBar::CreatePaneToolBar(int toolbarId, const std::vector<Button>& buttons)
{
    // Only a box layout can take a widget at position 0; with a grid or other layout this fails
    // before any button is added.
    auto* layout = qobject_cast<QBoxLayout*>(parentWidget() != nullptr ? parentWidget()->layout() : nullptr);
    if (layout == nullptr) {
        return false;
    }
    mfcext::mvc::SetControlId(this, toolbarId);
    for (const Button& button : buttons) {
        QAction* action = addAction(button.icon, button.text);
        action->setToolTip(button.text);
        action->setData(button.commandId);
    }
    layout->insertWidget(0, this);
    return true;
}

QAction* CPaneToolBar::ActionOf(int commandId) const
{
    for (QAction* action : actions()) {
        if (action->data().toInt() == commandId) {
            return action;
        }
    }
    return nullptr;
}

bool CPaneToolBar::EnableButton(int commandId, bool enable)
{
    QAction* action = ActionOf(commandId);
    // False covers both an unknown command and a button already in the wanted state.
    if (action == nullptr || action->isEnabled() == enable) {
        return false;
    }
    action->setEnabled(enable);
    return true;
}

}  // namespace jov::setup::qor
