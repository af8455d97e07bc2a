/*
 * Both widgets show pictures whose white areas are replaced with a face colour, and share
 * TintWhite for it. The button picks its picture from SetState or the enabled state and tints it
 * afresh at each paint, so it follows the palette without keeping a result. The label tints on
 * loading and again on a palette change, and keeps the result as its pixmap.
 */
#include "app/controls/PictureControls.h"

#include <QEvent>
#include <QPainter>

namespace jov::setup::qor {

QImage TintWhite(const QImage& picture, const QColor& face)
{
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb replacement = face.rgb();
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Both tests are needed: a near-white 0xFFFEFEFE and a half-transparent white stay as
            // they are. A null picture has height 0 and comes back null.
            if ((line[x] & 0x00FFFFFFu) == 0x00FFFFFFu && qAlpha(line[x]) == 255) {
                line[x] = replacement;
            }
        }
    }
    return image;
}

COwnerDrawButton::COwnerDrawButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void COwnerDrawButton::SetState(int state, const QString& onPicture, const QString& offPicture)
{
    state_ = state != 0;
    on_ = onPicture;
    off_ = offPicture;
    current_ = state_ ? on_ : off_;
    update();
}

void COwnerDrawButton::SetHoverCursor(const QCursor& cursor)
{
    setCursor(cursor);
}

QSize COwnerDrawButton::sizeHint() const
{
    const QImage picture(current_.isEmpty() ? on_ : current_);
    return picture.isNull() ? QSize(16, 16) : picture.size();
}

void COwnerDrawButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // The enabled state overrides whatever SetState chose, so a picture set against it lasts
        // until the next change of that state.
        current_ = isEnabled() ? on_ : off_;
        if (isEnabled() != state_) {
            state_ = isEnabled();
            update();
        }
    }
    QAbstractButton::changeEvent(event);
}

QImage COwnerDrawButton::RenderedImage() const
{
    QImage image = TintWhite(QImage(current_), palette().color(QPalette::Button));
    if (image.isNull()) {
        return image;
    }
    if (isDown() || hasFocus()) {
        // The focus frame: a dark border and a dotted inner frame over the top-left corner.
        QPainter painter(&image);
        painter.setPen(palette().color(QPalette::Dark));
        // With a one-pixel pen this covers pixels 0 to 15 each way; the frame is painted into the
        // image, so a smaller picture cuts it off.
        painter.drawRect(0, 0, 15, 15);
        QPen dotted(palette().color(QPalette::WindowText), 1, Qt::DotLine);
        painter.setPen(dotted);
        painter.drawRect(2, 2, 11, 11);
    }
    return image;
}

void COwnerDrawButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), RenderedImage());
}

CBkColorBitmap::CBkColorBitmap(QWidget* parent) : QLabel(parent), background_(palette().color(QPalette::Button))
{}

bool CBkColorBitmap::LoadBitmap(const QString& picture)
{
    source_ = QImage(picture);
    if (source_.isNull()) {
        displayed_ = QImage();
        setPixmap(QPixmap());
        return false;
    }
    Recolor();
    return true;
}

void CBkColorBitmap::Recolor()
{
    // Tinting has to start from source_, because the displayed image has no opaque white left to
    // find once another colour has replaced it.
    displayed_ = TintWhite(source_, background_);
    setPixmap(QPixmap::fromImage(displayed_));
}

void CBkColorBitmap::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange) {
        const QColor face = palette().color(QPalette::Button);
        if (face != background_ && !source_.isNull()) {
            background_ = face;
            Recolor();
        }
    }
    QLabel::changeEvent(event);
}

}  // namespace jov::setup::qor
