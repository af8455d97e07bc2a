/*
 * Starting a drag packs the model data of the selected rows into a QDrag and pairs it with a
 * picture of the current item alone, so a multiple selection still shows one row.
 */
#include "app/controls/CTreeCtrlEx.h"

#include <QDrag>
#include <QMimeData>
#include <QPainter>

namespace jov::setup::qor {

CTreeCtrlEx::CTreeCtrlEx(QWidget* parent) : QTreeWidget(parent)
{}

QPixmap CTreeCtrlEx::CreateDragImage(QTreeWidgetItem* item) const
{
    if (item == nullptr) {
        return QPixmap();
    }
    const QRect rect = visualItemRect(item);
    if (!item->icon(0).isNull()) {
        return viewport()->grab(rect);
    }
    const int textRight = rect.left() + fontMetrics().horizontalAdvance(item->text(0)) + 4;
    const QSize size(std::max(1, textRight - rect.left()), std::max(1, rect.height()));
    // The pixmap is sized in device pixels and given its ratio before painting, so the drawing
    // below stays in logical units: at ratio 2, a 50 by 16 image holds 100 by 32 pixels.
    QPixmap image(size * devicePixelRatioF());
    image.setDevicePixelRatio(devicePixelRatioF());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, item->text(0));
    return image;
}

void CTreeCtrlEx::startDrag(Qt::DropActions supportedActions)
{
    QTreeWidgetItem* item = currentItem();
    const QModelIndexList indexes = selectedIndexes();
    if (item == nullptr || indexes.isEmpty()) {
        return;
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(model()->mimeData(indexes));
    drag->setPixmap(CreateDragImage(item));
    drag->exec(supportedActions, defaultDropAction());
}

}  // namespace jov::setup::qor
