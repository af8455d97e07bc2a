/*
 * Builds a scope's two signal pop-ups and runs them until the user picks a signal or closes them.
 * A menu must be built before exec or checkSignal can reach it; until then exec answers 0 and
 * checkSignal passes it over. The advanced form is assembled from submenus kept in one array by
 * category index, which is also how a child category finds its parent. An item's data carries
 * either a signal id or the command that switches forms, so exec needs nothing but the chosen
 * action.
 */
#include "gui/scope/SignalMenus.h"

#include "app/controls/SignalCategoryMenu.h"
#include "daq/categories/SignalCategories.h"

#include <QAction>
#include <QMenu>

namespace jov::setup::qor {

namespace {

// Marks a separator in kBasicRows; such a row has no text, so the id must be tested before the
// text is used.
constexpr std::int32_t kSeparatorRow = 2048;

struct BasicRow {
    std::int32_t id;
    const char* text;
};

constexpr BasicRow kBasicRows[] = {
    {25, "Current Target"},    {30, "Current Measured"}, {kSeparatorRow, nullptr}, {15, "Velocity Target"},
    {20, "Velocity Measured"}, {21, "Velocity Error"},   {kSeparatorRow, nullptr}, {5, "Position Target"},
    {9, "Position Measured"},  {11, "Position Error"},   {kSeparatorRow, nullptr}, {63, "Hall State"},
    {kSeparatorRow, nullptr},
};

QAction* AddCommand(QMenu& menu, const QString& text, std::int32_t id)
{
    QAction* action = menu.addAction(text);
    action->setData(id);
    return action;
}

void CheckIn(QMenu& menu, std::int32_t signalId, bool checked)
{
    for (QAction* action : menu.actions()) {
        if (QMenu* sub = action->menu()) {
            CheckIn(*sub, signalId, checked);
        } else if (!action->isSeparator() && action->data().isValid() && action->data().toInt() == signalId) {
            // An action takes a check mark only while it is checkable. The test for valid data
            // matters because an item without data would read as 0 and match signal 0.
            action->setCheckable(true);
            action->setChecked(checked);
        }
    }
}

}  // namespace

SignalMenus::SignalMenus(const SignalCategories& catalogue) : catalogue_(catalogue)
{}

SignalMenus::~SignalMenus()
{
    destroySubmenus();
    basic_.reset();
}

void SignalMenus::buildBasicMenu()
{
    basic_ = std::make_unique<QMenu>();
    for (const BasicRow& row : kBasicRows) {
        if (row.id == kSeparatorRow)
            basic_->addSeparator();
        else
            AddCommand(*basic_, QString::fromLatin1(row.text), row.id);
    }
    AddCommand(*basic_, QStringLiteral("Advanced Menu..."), kAdvancedCommand);
}

void SignalMenus::buildAdvancedMenu(bool highResolution)
{
    destroySubmenus();
    advanced_ = std::make_unique<QMenu>();
    int topLevel = 0;
    for (int i = 0; i < kCategories; ++i) {
        if (!catalogue_.isCategoryInScopeMenus(i))
            continue;
        const SignalCategories::Category& category = catalogue_.categories()[static_cast<std::size_t>(i)];
        auto sub = std::make_unique<QMenu>(QString::fromStdString(category.name));
        int parent = -1;
        const bool hasParent = catalogue_.categoryParent(i, parent);
        // A parent needs a lower index than its children, because its submenu is looked up here
        // while the array is still being filled.
        QMenu* parentMenu = hasParent ? submenus_[static_cast<std::size_t>(parent)].get() : nullptr;
        if (parentMenu) {
            parentMenu->addMenu(sub.get());
            if (category.signals.empty()) {
                submenus_[static_cast<std::size_t>(i)] = std::move(sub);
                continue;
            }
        } else if (!hasParent) {
            // topLevel counts the items inserted so far, so the lookup finds no action and the
            // null result makes Qt append the submenu.
            advanced_->insertMenu(advanced_->actions().value(topLevel), sub.get());
            ++topLevel;
        }
        if (fillCategoryMenu(*sub, catalogue_, i, true, highResolution) == 0) {
            if (parentMenu) {
                parentMenu->removeAction(parentMenu->actions().constLast());
            } else if (!hasParent) {
                // A top-level submenu that got no items stays only if the very next category is
                // its child: when 4 is empty and 5 has parent 4, 4 must remain to carry 5.
                int nextParent = -1;
                const bool nextIsChild =
                    i + 1 < kCategories && catalogue_.categoryParent(i + 1, nextParent) && nextParent == i;
                if (!nextIsChild) {
                    advanced_->removeAction(advanced_->actions().at(topLevel - 1));
                    --topLevel;
                }
            }
        }
        // addMenu and insertMenu leave ownership with the caller, so the array is what keeps the
        // submenu alive.
        submenus_[static_cast<std::size_t>(i)] = std::move(sub);
    }
    advanced_->addSeparator();
    AddCommand(*advanced_, QStringLiteral("Basic Menu..."), kBasicCommand);
}

void SignalMenus::destroySubmenus()
{
    for (int i = kCategories - 1; i >= 0; --i)
        submenus_[static_cast<std::size_t>(i)].reset();
    advanced_.reset();
}

QMenu* SignalMenus::menu(bool advanced) const
{
    return advanced ? advanced_.get() : basic_.get();
}

QMenu* SignalMenus::submenu(int category) const
{
    if (category < 0 || category >= kCategories)
        return nullptr;
    return submenus_[static_cast<std::size_t>(category)].get();
}

std::int32_t SignalMenus::exec(bool& advanced, const QRect& button)
{
    for (;;) {
        QMenu* shown = menu(advanced);
        if (!shown)
            return 0;
        // A button with left 400 and a menu 200 wide give x = 400 + 125 - 100 = 425.
        QAction* chosen = shown->exec(QPoint(button.left() + 125 - shown->sizeHint().width() / 2, button.top()));
        const std::int32_t id = chosen ? chosen->data().toInt() : 0;
        if (id != kAdvancedCommand && id != kBasicCommand)
            return id;
        advanced = id == kAdvancedCommand;
    }
}

void SignalMenus::checkSignal(std::int32_t signalId, bool checked)
{
    if (basic_)
        CheckIn(*basic_, signalId, checked);
    if (advanced_)
        CheckIn(*advanced_, signalId, checked);
}

}  // namespace jov::setup::qor
