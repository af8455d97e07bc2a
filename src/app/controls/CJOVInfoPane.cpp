/*
 * Builds a notice with an icon and a text, and puts it where a view has a placeholder control. The
 * view supplies the placeholder by id, the pane takes over its place in the layout or its
 * geometry, and the view then receives the pane as its own.
 */
#include "app/controls/CJOVInfoPane.h"

#include "framework/views/CJOVSetupView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QStyle>

namespace jov::setup::qor {

CJOVInfoPane::CJOVInfoPane(QWidget* parent) : CJOVSetupPane(parent)
{
    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(size, size));
    auto* text =
        new QLabel(QStringLiteral("Changes made on this View will be Applied to the Drive immediately."), this);
    text->setWordWrap(true);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(text, 1);
    AddControl(IdIcon, icon);
    AddControl(IdText, text);
}

void PlaceOver(QWidget* placeholder, QWidget* widget)
{
    QWidget* host = placeholder->parentWidget();
    // indexOf sees the layout's direct items only, so a placeholder in a nested layout takes the
    // geometry branch.
    if (host != nullptr && host->layout() != nullptr && host->layout()->indexOf(placeholder) >= 0) {
        // replaceWidget returns the old layout item, which the caller must delete. The placeholder
        // widget itself lives on, hidden.
        delete host->layout()->replaceWidget(placeholder, widget);
    } else {
        widget->setParent(host);
        widget->setGeometry(placeholder->geometry());
    }
    placeholder->hide();
    // A child added to a parent that is already visible stays hidden until it is shown.
    widget->show();
    widget->raise();
}

CJOVInfoPane* CreateInfoPane(mfcext::mvc::CJOVSetupView& view, int placeholderId)
{
    QWidget* placeholder = view.Control(placeholderId);
    if (placeholder == nullptr) {
        return nullptr;
    }
    auto* pane = new CJOVInfoPane(placeholder->parentWidget());
    PlaceOver(placeholder, pane);
    view.AddOwnedPane(pane);
    return pane;
}

}  // namespace jov::setup::qor
