/*
 * Progress arrives through a direct call or as a custom event, and both end in SetProgress, which
 * moves the bar and accepts the dialog at completion. The Cancel button goes through reject, so
 * the dialog's result tells the two endings apart.
 */
#include "app/controls/GenericProgressDialog.h"

#include "framework/ControlId.h"
#include "framework/views/FormEvents.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

GenericProgressDialog::GenericProgressDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);
    text_ = new QLabel(text, this);
    progress_ = new QProgressBar(this);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->setMinimumWidth(progress_->fontMetrics().averageCharWidth() * 45);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    mfcext::mvc::SetControlId(text_, IdText);
    mfcext::mvc::SetControlId(progress_, IdProgress);
    mfcext::mvc::SetControlId(buttons->button(QDialogButtonBox::Cancel), IdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(progress_);
    layout->addWidget(buttons);
}

void GenericProgressDialog::SetProgress(int percent)
{
    // Only the bar gets the limited value, while the test below uses the raw one: 250 shows 100
    // and closes the dialog, -5 shows 0 and leaves it open.
    progress_->setValue(std::clamp(percent, 0, 100));
    if (percent >= 100) {
        accept();
    }
}

int GenericProgressDialog::Progress() const
{
    return progress_->value();
}

bool GenericProgressDialog::event(QEvent* event)
{
    if (static_cast<int>(event->type()) == mfcext::mvc::kProgressEvent) {
        SetProgress(static_cast<int>(static_cast<mfcext::mvc::FormEvent*>(event)->WParam()));
        // Returning true ends the handling here; other events go to the base class, which makes
        // the dialog work.
        return true;
    }
    return QDialog::event(event);
}

}  // namespace jov::setup::qor
