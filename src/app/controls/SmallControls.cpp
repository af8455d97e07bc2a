/*
 * The button widens its size hint by the arrow's space and paints a separator and an arrow over
 * the normal push button, and the slider maps four keys to its own step actions.
 */
#include "app/controls/SmallControls.h"

#include <QKeyEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace jov::setup::qor {

namespace {
int ArrowWidth(const QWidget* widget)
{
    return widget->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, widget) + 10;
}
}  // namespace

QSize CJOVMenuButton::sizeHint() const
{
    const QSize size = QPushButton::sizeHint();
    return {size.width() + ArrowWidth(this), size.height()};
}

void CJOVMenuButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButton, option);
    const int arrow = ArrowWidth(this);
    const QRect frame = option.rect;
    // With a rectangle 100 wide (right edge 99) and an arrow width of 22, the dark line is at 77,
    // the light one at 78, and the arrow spans 79 to 96.
    const int left = frame.right() - arrow;
    // The separator, then the arrow in the space right of it.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(left, frame.top() + 4, left, frame.bottom() - 4);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(left + 1, frame.top() + 4, left + 1, frame.bottom() - 4);
    QStyleOption arrowOption;
    arrowOption.initFrom(this);
    arrowOption.rect = QRect(left + 2, frame.top(), arrow - 4, frame.height());
    if (!isEnabled()) {
        arrowOption.state &= ~QStyle::State_Enabled;
    }
    painter.drawPrimitive(QStyle::PE_IndicatorArrowDown, arrowOption);
}

void CJOVNumSlider::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Up: triggerAction(SliderSingleStepAdd); break;
        case Qt::Key_Down: triggerAction(SliderSingleStepSub); break;
        case Qt::Key_PageUp: triggerAction(SliderPageStepAdd); break;
        case Qt::Key_PageDown: triggerAction(SliderPageStepSub); break;
        // Returning here skips accept(), so for other keys the base class decides whether the
        // event goes on to the parent.
        default: QSlider::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace jov::setup::qor
