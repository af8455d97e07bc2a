#pragma once

#include <QPixmap>
#include <QTreeWidget>

namespace jov::setup::qor {

// A tree whose dragged items show an image even without icons: the item's text in grey on a
// transparent background.
class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);

    // The row's own picture when the item has an icon; else its text in grey, as wide as the
    // text's right edge.
    QPixmap CreateDragImage(QTreeWidgetItem* item) const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
};

}  // namespace jov::setup::qor
