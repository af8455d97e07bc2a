/*
 * Draws list items centred through a delegate that paints the whole cell itself, so the style's
 * own selection and focus drawing does not appear. The list box does no more than install the
 * delegate.
 */
#include "app/controls/CColorChangeListBox.h"

#include <QPainter>
#include <QStyledItemDelegate>

namespace jov::setup::qor {

namespace {

class CentredItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The view uses one painter for many items, so the pen set here must not leak into the
        // next one.
        painter->save();
        QColor text = option.palette.color(QPalette::Text);
        QColor background = option.palette.color(QPalette::Base);
        if (option.state & QStyle::State_Selected) {
            // The text colour has to take the base colour before the next line overwrites it.
            text = background;
            background = option.palette.color(QPalette::Highlight);
        }
        painter->fillRect(option.rect, background);
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QColor(255, 0, 0));
            // A one-pixel outline reaches one pixel past the rectangle's width and height, so both
            // shrink by 1 to keep the frame inside the cell.
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->setPen(text);
        painter->drawText(option.rect, Qt::AlignCenter | Qt::TextSingleLine, index.data().toString());
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize size = option.fontMetrics.size(Qt::TextSingleLine, index.data().toString());
        // Leaves 4 pixels on each side of the centred text.
        return {size.width() + 8, size.height()};
    }
};

}  // namespace

CColorChangeListBox::CColorChangeListBox(QWidget* parent) : QListWidget(parent)
{
    // The view does not take ownership of its delegate; the parent passed here deletes it.
    setItemDelegate(new CentredItemDelegate(this));
}

}  // namespace jov::setup::qor
