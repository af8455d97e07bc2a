#pragma once

#include <QPushButton>
#include <QSlider>

namespace jov::setup::qor {

// A push button drawn with a drop-down arrow at its right, behind a separator; the host handles
// the click and shows its menu.
class CJOVMenuButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A trackbar whose Up and Page Up keys move towards the maximum, whatever its orientation.
class CJOVNumSlider : public QSlider {
    Q_OBJECT
public:
    using QSlider::QSlider;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace jov::setup::qor
