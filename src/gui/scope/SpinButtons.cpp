/*
 * Stacks two arrow buttons that turn clicks into stepped signals, and builds the row that sets
 * them beside an edit.
 */
#include "gui/scope/SpinButtons.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

SpinButtons::SpinButtons(QWidget* parent) : QWidget(parent), up_(new QToolButton(this)), down_(new QToolButton(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QToolButton* button : {up_, down_}) {
        // Holding a button down repeats clicked, so stepped repeats too.
        button->setAutoRepeat(true);
        button->setFocusPolicy(Qt::NoFocus);
        // Ignoring the height hint lets both buttons shrink to share the edit's height.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        layout->addWidget(button);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    connect(up_, &QToolButton::clicked, this, [this] { Q_EMIT stepped(-1); });
    connect(down_, &QToolButton::clicked, this, [this] { Q_EMIT stepped(1); });
}

QWidget* EditWithSpin(QWidget* edit, SpinButtons* spin, QWidget* after)
{
    // Adding the widgets to the row makes box their parent; box itself has none until the caller
    // places it.
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(edit, 1);
    row->addWidget(spin);
    if (after)
        row->addWidget(after);
    return box;
}

}  // namespace jov::setup::qor
