#include "app/CWaitDialog.h"

#include "framework/ControlId.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace jov::setup::qor {

CWaitDialog::CWaitDialog(const QString& product, const QString& message, QWidget* parent)
    : QDialog(parent), message_(new QLabel(message))
{
    setWindowTitle(product);
    setModal(false);
    jov::mfcext::mvc::SetControlId(message_, IdMessage);
    message_->setWordWrap(true);
    message_->setMinimumWidth(message_->fontMetrics().averageCharWidth() * 48);
    // The drive reports no steps: the bar moves to show that the program is alive.
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("waitBusy"));
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(busy);
    layout->setContentsMargins(24, 24, 24, 24);
    // Sized by what it shows and not resizable: a window manager then draws no resize handle under it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CWaitDialog::SetMessage(const QString& message)
{
    message_->setText(message);
    message_->repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

COkToContinueDialog::COkToContinueDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(tr("AutoComm"));
    auto* text = new QLabel(tr("Press OK to continue AutoCommutation, when motor is at rest."));
    text->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    jov::mfcext::mvc::SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(buttons);
}

}  // namespace jov::setup::qor
