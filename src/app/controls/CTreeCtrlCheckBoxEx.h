#pragma once

#include <QTreeWidget>

#include <vector>

namespace jov::setup::qor {

// A tree with check boxes that makes one choice per level: in every group of siblings exactly
// one stays checked, checking an item checks the path from the root to it and a default path
// below it (the first child on every level), and the checked path can be collected in tree order.
//
// An item has a check box when it carries a check state; the tree, not Qt, toggles it, so that
// the choice logic runs first. A click on the check box and the space bar on an item with one do
// the same; other keys only move.
class CTreeCtrlCheckBoxEx : public QTreeWidget {
    Q_OBJECT
public:
    // Check states: 0 no check box, 1 unchecked, 2 checked, 3 a third state the tree only reports.
    enum CheckState : int { NoCheckBox = 0, Unchecked = 1, Checked = 2, Indeterminate = 3 };

    explicit CTreeCtrlCheckBoxEx(QWidget* parent = nullptr);

    // Gives an item a check box (unchecked).
    static void AddCheckBox(QTreeWidgetItem* item);
    static int State(const QTreeWidgetItem* item);
    static void SetState(QTreeWidgetItem* item, int state);

    // Checks and expands the first root item and its default path. Run once the tree is filled.
    void InitChecks();
    void CheckBoxSetDefault(QTreeWidgetItem* item);
    void EnsureCheckedChild(QTreeWidgetItem* item);
    void UncheckSubtree(QTreeWidgetItem* item);
    void UncheckDescendants(QTreeWidgetItem* item);
    // The choice logic of a click on the item's check box, run before its toggle.
    void ItemCheckBoxClicked(QTreeWidgetItem* item);
    // A click on the check box: the choice logic, then the toggle.
    void ClickCheckBox(QTreeWidgetItem* item);
    // Fills the checked list with the checked path of the first checked top-level item.
    void CollectCheckedItems();
    void CheckControl(QTreeWidgetItem* item);
    const std::vector<QTreeWidgetItem*>& CheckedItems() const { return checked_; }
    // Where the item's check box is drawn, in viewport coordinates.
    QRect CheckBoxRect(QTreeWidgetItem* item) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<QTreeWidgetItem*> checked_;
};

}  // namespace jov::setup::qor
