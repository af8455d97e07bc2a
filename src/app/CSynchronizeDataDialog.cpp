#include "app/CSynchronizeDataDialog.h"

#include "app/AppIcons.h"
#include "framework/ControlId.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

QToolButton* MakeButton(int id)
{
    auto* button = new QToolButton;
    jov::mfcext::mvc::SetControlId(button, id);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(32, 32));
    button->setAutoRaise(false);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return button;
}

}  // namespace

CSynchronizeDataDialog::CSynchronizeDataDialog(bool compatible, QWidget* parent)
    : QDialog(parent), compatible_(compatible), download_(MakeButton(IdDownload)), upload_(MakeButton(IdUpload))
{
    setWindowTitle(tr("Download/Upload Project"));
    setModal(true);

    if (compatible_) {
        download_->setIcon(BundledIcon("download"));
        download_->setText(tr("&Download"));
        download_->setToolTip(tr("Click button to download the active project to the drive"));
    } else {
        // The warning line exists only when it is shown: a hidden label would still be read out
        // by a screen reader, which walks every child of the dialog.
        incompatible_ = new QLabel(tr("Open project is not compatible with the connected drive"));
        jov::mfcext::mvc::SetControlId(incompatible_, IdIncompatible);
        incompatible_->setAlignment(Qt::AlignCenter);
        download_->setIcon(BundledIcon("disconnect"));
        download_->setText(tr("Dis&connect"));
        download_->setToolTip(tr("Click to disconnect drive which is not compatibe with open project"));
    }
    upload_->setIcon(BundledIcon("upload"));
    upload_->setText(tr("&Upload"));
    upload_->setToolTip(tr("Click button to upload the project data from the drive"));

    // At least the template's 56 x 32 dialog units per button.
    const int unitX = fontMetrics().averageCharWidth() / 4;
    const int unitY = fontMetrics().height() / 8;
    for (QToolButton* button : {download_, upload_})
        button->setMinimumSize(std::max(56 * unitX, 96), std::max(32 * unitY, 64));

    connect(download_, &QToolButton::clicked, this, &CSynchronizeDataDialog::OnDownload);
    connect(upload_, &QToolButton::clicked, this, &CSynchronizeDataDialog::OnUpload);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(download_);
    buttons->addWidget(upload_);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    if (incompatible_ != nullptr)
        layout->addWidget(incompatible_);
    layout->addLayout(buttons);
    // Wide enough for the window's title beside the frame's own buttons (a narrow dialog has its
    // title cut short), and as high as its contents: nothing is left under the buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    layout->addStrut(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + 12 * fontMetrics().averageCharWidth() +
                     96);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    download_->setFocus();
}

void CSynchronizeDataDialog::OnDownload()
{
    if (!compatible_) {
        reject();
        return;
    }
    choice_ = kDownload;
    accept();
}

void CSynchronizeDataDialog::OnUpload()
{
    choice_ = kUpload;
    accept();
}

CSynchronizeProgress::CSynchronizeProgress(const QString& what, QWidget* parent)
    : QDialog(parent), text_(new QLabel(tr("%1...").arg(what), this)), bar_(new QProgressBar(this))
{
    setWindowTitle(tr("Synchronizing with the drive"));
    setObjectName(QStringLiteral("synchronizeProgress"));
    setWindowModality(Qt::ApplicationModal);
    text_->setObjectName(QStringLiteral("progressText"));
    bar_->setRange(0, 0);  // busy: the transfer has no steps to count
    bar_->setTextVisible(false);
    bar_->setMinimumWidth(320);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(bar_);
}

}  // namespace jov::setup::qor
