#pragma once

#include <QAbstractButton>
#include <QImage>
#include <QLabel>

namespace jov::setup::qor {

// The picture with its exactly white pixels in the given colour (the button face).
QImage TintWhite(const QImage& picture, const QColor& face);

// A picture button: one picture while enabled, another while disabled, white parts in the
// button-face colour, a focus frame over its top-left corner while it has the focus, and a hover
// cursor.
class COwnerDrawButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit COwnerDrawButton(QWidget* parent = nullptr);

    // The two pictures (resource paths); state nonzero shows the enabled one now.
    void SetState(int state, const QString& onPicture, const QString& offPicture);
    void SetHoverCursor(const QCursor& cursor);
    const QString& CurrentPicture() const { return current_; }
    // The image as drawn now.
    QImage RenderedImage() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString current_;
    QString on_;
    QString off_;
    bool state_ = false;
};

// A picture whose white parts take the button-face colour and follow it when the palette
// changes; it recolours from the untouched source image each time.
class CBkColorBitmap : public QLabel {
    Q_OBJECT
public:
    explicit CBkColorBitmap(QWidget* parent = nullptr);

    bool LoadBitmap(const QString& picture);
    const QImage& DisplayedImage() const { return displayed_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void Recolor();

    QImage source_;
    QImage displayed_;
    QColor background_;
};

}  // namespace jov::setup::qor
