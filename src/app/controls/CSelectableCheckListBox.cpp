/*
 * Mixes check-box items and plain text entries in one list. What tells them apart is whether an
 * item holds check-state data, not its flags: the add methods set or omit that data, and the
 * delegate and IsPlain test for it.
 */
#include "app/controls/CSelectableCheckListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace jov::setup::qor {

const QColor CSelectableCheckListBox::kPlainTextColour = QColor(0x80, 0x80, 0x80);

namespace {

bool HasCheckData(const QModelIndex& index)
{
    return index.data(Qt::CheckStateRole).isValid();
}

// Check-box items as any list draws them; plain entries as one line of grey text (highlighted
// when selected), without check box, indent or focus frame.
class PlainEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (HasCheckData(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // Everything is drawn by hand here, so the style adds no focus frame or indent. The
        // painter is shared with the other items, hence the save and restore around the pen
        // change.
        const bool selected = (option.state & QStyle::State_Selected) != 0;
        painter->save();
        painter->fillRect(option.rect, option.palette.color(selected ? QPalette::Highlight : QPalette::Base));
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                                 : CSelectableCheckListBox::kPlainTextColour);
        painter->drawText(option.rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }
};

}  // namespace

CSelectableCheckListBox::CSelectableCheckListBox(QWidget* parent) : QListWidget(parent)
{
    // The view does not own its delegate; passing the list as parent gets it deleted with the
    // list.
    setItemDelegate(new PlainEntryDelegate(this));
}

QListWidgetItem* CSelectableCheckListBox::AddCheckItem(const QString& text, bool checked)
{
    auto* item = new QListWidgetItem(text, this);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // Needed for unchecked items too: an item without a stored state would count as plain.
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

QListWidgetItem* CSelectableCheckListBox::AddPlainItem(const QString& text)
{
    auto* item = new QListWidgetItem(text, this);
    // Qt makes new items user-checkable by default, so the flag is removed. Calling setCheckState
    // on this item later would turn it into a check-box item.
    item->setFlags((item->flags() | Qt::ItemIsSelectable) & ~Qt::ItemIsUserCheckable);
    return item;
}

bool CSelectableCheckListBox::IsPlain(const QListWidgetItem& item)
{
    return !item.data(Qt::CheckStateRole).isValid();
}

}  // namespace jov::setup::qor
