/*
 * Keeps one value in step between a numeric edit and a trackbar whose positions are indexes into a
 * table of values. A trackbar move takes the table entry at that position, while a typed number is
 * kept exactly and the trackbar goes to the nearest entry at or above it. Both ways end in a
 * posted event to the host pane. The updating_ flag marks trackbar moves made by the code itself,
 * so that they neither change the value nor reach the host.
 */
#include "app/controls/CJOVSlider.h"

#include "app/controls/CJOVNumEdit.h"
#include "app/controls/ValueScales.h"
#include "framework/ControlId.h"
#include "framework/views/FormEvents.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QSlider>

#include <algorithm>

namespace jov::setup::qor {

using mfcext::mvc::SetControlId;

CJOVSlider::CJOVSlider(QWidget* parentPane, int templateId, const QString& title, int significantDigits)
    : QWidget(parentPane), templateId_(templateId), parentPane_(parentPane)
{
    titleLabel_ = new QLabel(title, this);
    edit_ = new CJOVNumEdit(significantDigits, this);
    trackbar_ = new QSlider(Qt::Horizontal, this);
    trackbar_->setTickPosition(QSlider::TicksAbove);
    edit_->setMinimumWidth(edit_->fontMetrics().horizontalAdvance(QStringLiteral("-0.0000e+00")));
    SetControlId(titleLabel_, IdTitle);
    SetControlId(edit_, IdEdit);
    SetControlId(trackbar_, IdTrackbar);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleLabel_, 0, 0, 1, 3);
    layout->addWidget(edit_, 1, 0);
    layout->addWidget(trackbar_, 1, 2);
    // Grid column 1 of this row stays free for the units label that CJOVGainsSlider adds; the
    // trackbar takes all spare width.
    layout->setColumnStretch(2, 1);
    titleLabel_->setBuddy(edit_);

    connect(trackbar_, &QSlider::valueChanged, this, &CJOVSlider::OnTrackbarMoved);
    edit_->installEventFilter(this);
    Disable();
}

bool CJOVSlider::CreateOver(QWidget* placeholder)
{
    if (placeholder != nullptr) {
        QWidget* host = placeholder->parentWidget();
        if (host != nullptr && host->layout() != nullptr && host->layout()->indexOf(placeholder) >= 0) {
            // replaceWidget hands back the placeholder's old layout item, which the caller must
            // delete.
            delete host->layout()->replaceWidget(placeholder, this);
        } else {
            // setParent hides a widget, so the show() below is needed here too.
            setParent(host);
            setGeometry(placeholder->geometry());
        }
        placeholder->hide();
    }
    show();
    // Puts a linear scale with step 1 over the current bounds, replacing any table set earlier; a
    // scale of another kind must therefore be set after this call.
    SetLinearScale(minimum_, maximum_, 1.0);
    edit_->SetValue(value_);
    ApplyScale();
    titleLabel_->setText(titleLabel_->text());
    created_ = true;
    return true;
}

void CJOVSlider::SetTitle(const QString& title)
{
    titleLabel_->setText(title);
}

void CJOVSlider::SetScaleEntries(std::vector<double> entries, double minimum, double maximum)
{
    scale_ = std::move(entries);
    ApplyScale();
    minimum_ = minimum;
    maximum_ = maximum;
}

void CJOVSlider::SetLinearScale(double minimum, double maximum, double step)
{
    SetScaleEntries(LinearSliderScale(minimum, maximum, step), minimum, maximum);
}

void CJOVSlider::ApplyScale()
{
    const int n = static_cast<int>(scale_.size());
    updating_ = true;
    // The range ends one past the last index: 500 entries give 0 to 500, and OnTrackbarMoved maps
    // position 500 to entry 499. setRange itself can move the position, so it too must run under
    // updating_.
    trackbar_->setRange(0, n);
    trackbar_->setTickInterval(std::max(1, n / 10));
    trackbar_->setPageStep(20);
    trackbar_->setSingleStep(1);
    trackbar_->setValue(IndexFor(value_));
    updating_ = false;
}

int CJOVSlider::IndexFor(double value) const
{
    // Relies on ascending entries. With 0, 1, 2, 3 the value 1.5 gives index 2 and 9 gives index
    // 3; an empty scale gives 0.
    const auto found = std::find_if(scale_.begin(), scale_.end(), [value](double entry) { return entry >= value; });
    if (found == scale_.end()) {
        return std::max(0, static_cast<int>(scale_.size()) - 1);
    }
    return static_cast<int>(found - scale_.begin());
}

void CJOVSlider::SetGain(double value)
{
    // setValue calls OnTrackbarMoved at once. Without the flag a gain of 1.5 on a scale of whole
    // numbers would be replaced by 2 and reported to the host as a user's change.
    updating_ = true;
    value_ = value;
    trackbar_->setValue(IndexFor(value));
    ShowValue();
    updating_ = false;
}

void CJOVSlider::SetTopText(const QString& text)
{
    topText_ = text;
    ShowValue();
}

void CJOVSlider::ShowValue()
{
    // The number goes in first, because setting it afterwards would overwrite the word.
    edit_->SetValue(value_);
    if (!topText_.isEmpty() && value_ >= maximum_)
        edit_->ShowText(topText_);
}

void CJOVSlider::Enable()
{
    enabled_ = true;
    edit_->setEnabled(true);
    trackbar_->setEnabled(true);
}

void CJOVSlider::Disable()
{
    enabled_ = false;
    edit_->setEnabled(false);
    trackbar_->setEnabled(false);
}

void CJOVSlider::NotifyHost()
{
    if (parentPane_ != nullptr) {
        // Posted, not sent: the host handles it after the current handler has returned. Qt's event
        // queue takes ownership of the event.
        QCoreApplication::postEvent(parentPane_, new mfcext::mvc::FormEvent(mfcext::mvc::kSliderChangedEvent, 0,
                                                                            reinterpret_cast<qintptr>(this)));
    }
}

void CJOVSlider::OnTrackbarMoved(int position)
{
    // When the flag was already set, return without clearing it; it belongs to the caller that is
    // moving the trackbar.
    if (updating_.exchange(true)) {
        return;
    }
    if (!scale_.empty()) {
        const int last = static_cast<int>(scale_.size()) - 1;
        value_ = scale_[static_cast<std::size_t>(std::clamp(position, 0, last))];
        ShowValue();
        NotifyHost();
    }
    updating_ = false;
}

void CJOVSlider::CommitEdit()
{
    if (edit_->CheckRange(0.0, maximum_)) {
        // The typed value is kept as it is, not snapped to the scale.
        value_ = edit_->Value();
        updating_ = true;
        trackbar_->setValue(IndexFor(value_));
        updating_ = false;
    }
    ShowValue();
}

bool CJOVSlider::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit_) {
        const bool enter =
            event->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                                                  static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        // Opening a popup, such as the context menu, or switching to another window does not count
        // as leaving the edit, so a half-typed number stays.
        const bool left = event->type() == QEvent::FocusOut &&
                          static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
                          static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason;
        if (created_ && (enter || left)) {
            CommitEdit();
            NotifyHost();
        }
    }
    // The event is not consumed, so the edit still handles the key or focus change after the
    // commit.
    return QWidget::eventFilter(watched, event);
}

CJOVGainsSlider::CJOVGainsSlider(QWidget* parentPane, const QString& title, const QString& units, int significantDigits)
    : CJOVSlider(parentPane, kTemplateId, title, significantDigits)
{
    unitsLabel_ = new QLabel(units, this);
    SetControlId(unitsLabel_, IdUnits);
    // The cast depends on the base constructor having installed a QGridLayout.
    static_cast<QGridLayout*>(layout())->addWidget(unitsLabel_, 1, 1);
}

void CJOVGainsSlider::SetLabel(const QString& units)
{
    unitsLabel_->setText(units);
}

void CJOVGainsSlider::SetScale(double minimum, double maximum, double step)
{
    SetScaleEntries(GainsSliderScale(minimum, maximum, step), minimum, maximum);
}

}  // namespace jov::setup::qor
