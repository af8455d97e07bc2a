#include "app/CaptionBar.h"

#include "framework/ControlId.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>

namespace jov::setup::qor {

CaptionBar::CaptionBar(QWidget* parent) : QFrame(parent), text_(new QLabel)
{
    jov::mfcext::mvc::SetControlId(this, IdCaptionBar);
    setObjectName(QStringLiteral("CaptionBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette shade = palette();
    shade.setColor(QPalette::Window, shade.color(QPalette::AlternateBase));
    setPalette(shade);
    auto* icon = new QLabel;
    const int size = style()->pixelMetric(QStyle::PM_SmallIconSize);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(size, size));
    text_->setWordWrap(true);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(icon);
    layout->addWidget(text_, 1);
}

void CaptionBar::SetMessage(const QString& text)
{
    text_->setText(text);
}

QString CaptionBar::Message() const
{
    return text_->text();
}

}  // namespace jov::setup::qor
