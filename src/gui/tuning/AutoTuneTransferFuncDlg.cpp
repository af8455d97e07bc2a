#include "gui/tuning/AutoTuneTransferFuncDlg.h"

#include "framework/ControlId.h"
#include "framework/views/FormMessageBox.h"
#include "gui/tuning/AutoTuneTransferFunction.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <cmath>

namespace jov::setup::qor {

using mfcext::mvc::SetControlId;

namespace {

const char* const kExportCaption = "AutoTune Transfer Function Export";

QString AskForExportFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Export Transfer Func"), QString(),
                       QStringLiteral("Transfer Function XML Files (*.xml)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    // The dialog asks before it replaces a file (exportTransferFunction), whatever file chooser
    // stands in for this one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}

QLabel* CentredText(QWidget* parent, int id, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetControlId(label, id);
    return label;
}

}  // namespace

AutoTuneTransferFuncDlg::AutoTuneTransferFuncDlg(std::vector<double> numerator, std::vector<double> denominator,
                                                 double samplePeriodMicroseconds, QWidget* parent)
    : QDialog(parent), numerator_(std::move(numerator)), denominator_(std::move(denominator)),
      numeratorLabel_(CentredText(this, IdNumerator)), denominatorLabel_(CentredText(this, IdDenominator)),
      periodLabel_(new QLabel(this)), export_(new QPushButton(tr("&Export Transfer Func"), this)),
      chooseFile_(AskForExportFile)
{
    setWindowTitle(QStringLiteral("AutoTune Transfer Func"));
    SetControlId(periodLabel_, IdSamplePeriod);
    SetControlId(export_, IdExport);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IdOk);
    buttons->addButton(export_, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(export_, &QPushButton::clicked, this, &AutoTuneTransferFuncDlg::exportTransferFunction);

    auto* bar = new QFrame(this);
    bar->setFrameShape(QFrame::HLine);
    SetControlId(bar, IdBar);
    auto* grid = new QGridLayout(this);
    grid->addWidget(numeratorLabel_, 0, 0, 1, 2);
    grid->addWidget(bar, 1, 0, 1, 2);
    grid->addWidget(denominatorLabel_, 2, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Sample Rate:"), this), 3, 0);
    grid->addWidget(periodLabel_, 3, 1);
    grid->addWidget(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);

    std::string numeratorText;
    std::string denominatorText;
    if (AutoTuneTransferFunction(numerator_, denominator_).FormatPolynomials(numeratorText, denominatorText)) {
        numeratorLabel_->setText(QString::fromStdString(numeratorText));
        denominatorLabel_->setText(QString::fromStdString(denominatorText));
        // Whole microseconds, cut: 49.9 shows as 49.
        periodLabel_->setText(
            QStringLiteral("%1 uSec").arg(static_cast<long long>(std::trunc(samplePeriodMicroseconds))));
    }
}

QString AutoTuneTransferFuncDlg::numeratorText() const
{
    return numeratorLabel_->text();
}

QString AutoTuneTransferFuncDlg::denominatorText() const
{
    return denominatorLabel_->text();
}

QString AutoTuneTransferFuncDlg::samplePeriodText() const
{
    return periodLabel_->text();
}

void AutoTuneTransferFuncDlg::exportTransferFunction()
{
    const QString path = chooseFile_(this);
    if (path.isEmpty())
        return;
    if (QFileInfo::exists(path) &&
        mfcext::mvc::FormMessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                                    QString::fromLatin1(kExportCaption)) != QMessageBox::Yes)
        return;
    AutoTuneTransferFunction function(numerator_, denominator_);
    if (!function.SaveXml(path.toStdString()))
        mfcext::mvc::FormMessageBox(QString::fromStdString(function.GetLastError()), QMessageBox::Ok,
                                    QMessageBox::NoIcon, QString::fromLatin1(kExportCaption));
}

}  // namespace jov::setup::qor
