/*
 * Uses check boxes in a tree like nested radio buttons: checking an item clears the rest of the
 * tree, then checks its ancestors and the first child at each level below it. A click or the space
 * bar goes through ClickCheckBox, which first lets ItemCheckBoxClicked rearrange the other items
 * and then toggles the item itself. InitChecks sets a starting choice, and CollectCheckedItems
 * gathers the checked items into checked_. Items without check data have no box and only group
 * others.
 */
#include "app/controls/CTreeCtrlCheckBoxEx.h"

#include "config/support/DebugLog.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

namespace jov::setup::qor {

namespace {
void Trace(const QString& line)
{
    jov::motion::drive::config::debugLog((line + QLatin1Char('\n')).toStdString());
}
}  // namespace

CTreeCtrlCheckBoxEx::CTreeCtrlCheckBoxEx(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
}

void CTreeCtrlCheckBoxEx::AddCheckBox(QTreeWidgetItem* item)
{
    // No user-checkable flag: the tree toggles the box itself, after its choice logic.
    item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
    // Storing a state is what gives the item its box; State reports NoCheckBox until then.
    item->setCheckState(0, Qt::Unchecked);
}

int CTreeCtrlCheckBoxEx::State(const QTreeWidgetItem* item)
{
    const QVariant state = item->data(0, Qt::CheckStateRole);
    if (!state.isValid()) {
        return NoCheckBox;
    }
    switch (state.value<Qt::CheckState>()) {
        case Qt::Checked: return Checked;
        case Qt::PartiallyChecked: return Indeterminate;
        default: return Unchecked;
    }
}

void CTreeCtrlCheckBoxEx::SetState(QTreeWidgetItem* item, int state)
{
    // Without this test setCheckState would create check data and so give a box to an item meant
    // to have none.
    if (State(item) == NoCheckBox) {
        return;
    }
    item->setCheckState(0, state == Checked         ? Qt::Checked
                           : state == Indeterminate ? Qt::PartiallyChecked
                                                    : Qt::Unchecked);
}

void CTreeCtrlCheckBoxEx::InitChecks()
{
    QTreeWidgetItem* root = topLevelItem(0);
    if (root == nullptr) {
        return;
    }
    SetState(root, Checked);
    root->setExpanded(true);
    CheckBoxSetDefault(root);
}

void CTreeCtrlCheckBoxEx::CheckBoxSetDefault(QTreeWidgetItem* item)
{
    // Not traced: the walk visits every item of the tree each time the dialog opens, which would
    // fill the application log with lines no one reads.
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        // The first child with a box is chosen and ends the search at this level. A child without
        // a box is only searched through, and the loop goes on, so two such groups side by side
        // each get their own default.
        if (State(child) >= Unchecked) {
            SetState(child, Checked);
            child->setExpanded(true);
            CheckBoxSetDefault(child);
            return;
        }
        CheckBoxSetDefault(child);
    }
}

// On a subtree with nothing checked, this checks the first child, that child's first child and so
// on down to a leaf. SetState passes over items without a box.
void CTreeCtrlCheckBoxEx::EnsureCheckedChild(QTreeWidgetItem* item)
{
    for (QTreeWidgetItem* group = item; group != nullptr && group->childCount() > 0; group = group->child(0)) {
        bool anyChecked = false;
        for (int i = 0; i < group->childCount(); ++i) {
            anyChecked = anyChecked || State(group->child(i)) == Checked;
        }
        if (!anyChecked) {
            SetState(group->child(0), Checked);
        }
    }
}

void CTreeCtrlCheckBoxEx::UncheckSubtree(QTreeWidgetItem* item)
{
    // An item without a box keeps having none, but its descendants are still cleared.
    SetState(item, Unchecked);
    UncheckDescendants(item);
}

void CTreeCtrlCheckBoxEx::UncheckDescendants(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i) {
        UncheckSubtree(item->child(i));
    }
}

// Runs before the toggle in ClickCheckBox, so the state read here is the old one, and the item
// must be left in the opposite of its final state.
void CTreeCtrlCheckBoxEx::ItemCheckBoxClicked(QTreeWidgetItem* item)
{
    const int state = State(item);
    const char* names[] = {"", " unchecked", " checked", " dunno"};
    Trace(QStringLiteral("ItemCheckBoxClicked %1%2").arg(item->text(0), QLatin1String(names[state & 3])));
    setCurrentItem(item);
    if (state == Checked) {
        QTreeWidgetItem* parent = item->parent();
        const int count = parent != nullptr ? parent->childCount() : topLevelItemCount();
        const int index = parent != nullptr ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
        const auto sibling = [&](int i) { return parent != nullptr ? parent->child(i) : topLevelItem(i); };
        // Unchecking hands the choice to the next sibling, or to the previous one for the last: of
        // A, B and C, unchecking A checks B, and unchecking C also checks B.
        QTreeWidgetItem* other = index + 1 < count ? sibling(index + 1) : index > 0 ? sibling(index - 1) : nullptr;
        if (other != nullptr) {
            // The item itself stays checked here; the toggle that follows clears it.
            UncheckDescendants(item);
            EnsureCheckedChild(other);
            SetState(other, Checked);
        } else {
            // An only child stays checked: the toggle that follows checks it again.
            SetState(item, Unchecked);
        }
        return;
    }
    // This clears the clicked item as well, so the toggle that follows checks it even if it was
    // indeterminate.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        UncheckSubtree(topLevelItem(i));
    }
    item->setExpanded(true);
    EnsureCheckedChild(item);
    // CheckControl stops at an unchecked box, so each ancestor with a box must be checked for the
    // item to be collected.
    for (QTreeWidgetItem* ancestor = item->parent(); ancestor != nullptr; ancestor = ancestor->parent()) {
        SetState(ancestor, Checked);
    }
}

void CTreeCtrlCheckBoxEx::ClickCheckBox(QTreeWidgetItem* item)
{
    if (item == nullptr || State(item) == NoCheckBox) {
        return;
    }
    ItemCheckBoxClicked(item);
    // The state is read again because ItemCheckBoxClicked may have changed it.
    SetState(item, State(item) == Checked ? Unchecked : Checked);
}

void CTreeCtrlCheckBoxEx::CollectCheckedItems()
{
    checked_.clear();
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // Only the first checked top-level item is followed; later ones are not looked at.
        if (State(topLevelItem(i)) == Checked) {
            CheckControl(topLevelItem(i));
            return;
        }
    }
}

void CTreeCtrlCheckBoxEx::CheckControl(QTreeWidgetItem* item)
{
    const int state = State(item);
    if (state != NoCheckBox) {
        Trace(QStringLiteral("CheckControl - %1").arg(item->text(0)));
        if (state != Checked) {
            // An unchecked or indeterminate box cuts off its whole subtree, while an item without
            // a box is not collected but its children are still searched. Parents come before
            // their children in checked_.
            return;
        }
        checked_.push_back(item);
        Trace(QStringLiteral("Checked CheckControl - %1").arg(item->text(0)));
    }
    for (int i = 0; i < item->childCount(); ++i) {
        CheckControl(item->child(i));
    }
}

QRect CTreeCtrlCheckBoxEx::CheckBoxRect(QTreeWidgetItem* item) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = indexFromItem(item);
    option.rect = visualRect(index);
    // The indicator is requested by hand, so a rectangle results even for an item without a box;
    // callers must test State first.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.checkState = item->checkState(0);
    option.text = item->text(0);
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void CTreeCtrlCheckBoxEx::mousePressEvent(QMouseEvent* event)
{
    QTreeWidgetItem* item = itemAt(event->position().toPoint());
    // A press on the box is not passed on, which keeps the tree's own selection handling out of
    // it; ItemCheckBoxClicked makes the item current instead. Presses elsewhere behave as in any
    // tree.
    if (item != nullptr && State(item) != NoCheckBox && event->button() == Qt::LeftButton &&
        CheckBoxRect(item).contains(event->position().toPoint())) {
        ClickCheckBox(item);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CTreeCtrlCheckBoxEx::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space) {
        // The space bar toggles an item's check box and nothing else.
        ClickCheckBox(currentItem());
        // The key is consumed even when there is no current item or it has no box.
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

}  // namespace jov::setup::qor
