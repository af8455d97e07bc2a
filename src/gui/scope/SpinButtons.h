#pragma once

#include <QWidget>

class QToolButton;

namespace jov::setup::qor {

// A pair of small arrow buttons beside an edit that only reports steps: the edit's owner decides
// what a step does, the buttons hold no value. Steps count the way the set-up editors step, down
// the scale: the upper arrow gives -1, the lower +1.
class SpinButtons : public QWidget {
    Q_OBJECT
public:
    explicit SpinButtons(QWidget* parent = nullptr);

    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }

Q_SIGNALS:
    void stepped(int delta);

private:
    QToolButton* up_;
    QToolButton* down_;
};

// An edit with its spin buttons beside it, and what follows them (a unit label), in one row.
QWidget* EditWithSpin(QWidget* edit, SpinButtons* spin, QWidget* after = nullptr);

}  // namespace jov::setup::qor
