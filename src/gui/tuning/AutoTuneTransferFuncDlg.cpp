/*
 * Shows a transfer function as a fraction, numerator above a bar and denominator below, and moves
 * it to and from XML files. The two coefficient vectors are the shared state: the constructor or
 * an import fills them, ShowPolynomials turns them into label text, and an export writes them out.
 * AutoTuneTransferFunction does the formatting, loading and saving. File names come from two
 * replaceable choosers, for which an empty path means that the user cancelled.
 */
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
const char* const kImportCaption = "AutoTune Transfer Function Import";
const char* const kFileFilter = "Transfer Function XML Files (*.xml)";

QString AskForImportFile(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Import Transfer Func"), QString(),
                                        QString::fromLatin1(kFileFilter));
}

QString AskForExportFile(QWidget* parent)
{
    QFileDialog dialog(parent, QStringLiteral("Export Transfer Func"), QString(), QString::fromLatin1(kFileFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an ending gets one here, so "loop" comes back as "loop.xml" and the
    // later check for an existing file sees the final name.
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    // The dialog asks before it replaces a file (exportTransferFunction), whatever file chooser
    // stands in for this one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancelling and an empty selection both give an empty string, which exportTransferFunction
    // takes as a reason to stop.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().front()
                                                                                   : QString();
}

QLabel* CentredText(QWidget* parent, int id, const QString& text = QString())
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    // Lets the user mark and copy the polynomial text.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    SetControlId(label, id);
    return label;
}

}  // namespace

AutoTuneTransferFuncDlg::AutoTuneTransferFuncDlg(std::vector<double> numerator, std::vector<double> denominator,
                                                 double samplePeriodMicroseconds, QWidget* parent)
    : QDialog(parent), numerator_(std::move(numerator)), denominator_(std::move(denominator)),
      numeratorLabel_(CentredText(this, IdNumerator)), denominatorLabel_(CentredText(this, IdDenominator)),
      periodLabel_(new QLabel(this)), sourceLabel_(new QLabel(this)),
      export_(new QPushButton(tr("&Export Transfer Func"), this)),
      import_(new QPushButton(tr("&Import Transfer Func..."), this)), chooseFile_(AskForExportFile),
      chooseImport_(AskForImportFile), samplePeriod_(samplePeriodMicroseconds)
{
    setWindowTitle(QStringLiteral("AutoTune Transfer Func"));
    SetControlId(periodLabel_, IdSamplePeriod);
    SetControlId(sourceLabel_, IdSource);
    SetControlId(export_, IdExport);
    SetControlId(import_, IdImport);
    sourceLabel_->setWordWrap(true);
    // Hidden means that the identified function is shown; sourceText relies on this state, and a
    // successful import ends it.
    sourceLabel_->hide();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IdOk);
    // Buttons of the action role do not emit accepted, so an export or import leaves the dialog
    // open.
    buttons->addButton(export_, QDialogButtonBox::ActionRole);
    buttons->addButton(import_, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(export_, &QPushButton::clicked, this, &AutoTuneTransferFuncDlg::exportTransferFunction);
    connect(import_, &QPushButton::clicked, this, &AutoTuneTransferFuncDlg::importTransferFunction);

    auto* bar = new QFrame(this);
    bar->setFrameShape(QFrame::HLine);
    SetControlId(bar, IdBar);
    auto* grid = new QGridLayout(this);
    grid->addWidget(numeratorLabel_, 0, 0, 1, 2);
    grid->addWidget(bar, 1, 0, 1, 2);
    grid->addWidget(denominatorLabel_, 2, 0, 1, 2);
    grid->addWidget(new QLabel(tr("Sample Rate:"), this), 3, 0);
    grid->addWidget(periodLabel_, 3, 1);
    grid->addWidget(sourceLabel_, 4, 0, 1, 2);
    grid->addWidget(buttons, 5, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);
    // Comes last, as it needs the labels and the coefficients in place.
    ShowPolynomials();
}

void AutoTuneTransferFuncDlg::ShowPolynomials()
{
    std::string numeratorText;
    std::string denominatorText;
    // Period and polynomials appear or vanish together: when the coefficients cannot be formatted,
    // all three labels are cleared and no old text stays beside new data.
    if (AutoTuneTransferFunction(numerator_, denominator_).FormatPolynomials(numeratorText, denominatorText)) {
        numeratorLabel_->setText(QString::fromStdString(numeratorText));
        denominatorLabel_->setText(QString::fromStdString(denominatorText));
        // Whole microseconds, cut: 49.9 shows as 49.
        periodLabel_->setText(QStringLiteral("%1 uSec").arg(static_cast<long long>(std::trunc(samplePeriod_))));
    } else {
        numeratorLabel_->clear();
        denominatorLabel_->clear();
        periodLabel_->clear();
    }
}

QString AutoTuneTransferFuncDlg::sourceText() const
{
    // isHidden tells whether the label itself was hidden, so this also works before the dialog is
    // on screen, when isVisible would be false for a label in use.
    return sourceLabel_->isHidden() ? QString() : sourceLabel_->text();
}

void AutoTuneTransferFuncDlg::importTransferFunction()
{
    const QString path = chooseImport_(this);
    if (path.isEmpty())
        return;
    std::string error;
    // The file is loaded into a local object first. The members change only after it has loaded,
    // so a failed import leaves the function, its texts and the imported mark untouched.
    const auto function = AutoTuneTransferFunction::LoadXml(path.toStdString(), error);
    if (!function) {
        mfcext::mvc::FormMessageBox(QString::fromStdString(error), QMessageBox::Ok, QMessageBox::Warning,
                                    QString::fromLatin1(kImportCaption));
        return;
    }
    // Both vectors are replaced before ShowPolynomials runs, so the fraction never mixes an old
    // half with a new one. samplePeriod_ keeps the value given to the constructor.
    numerator_ = function->numerator();
    denominator_ = function->denominator();
    imported_ = true;
    ShowPolynomials();
    // The file keeps no sample period: the one shown is the drive's.
    sourceLabel_->setText(tr("From %1 (the sample rate is the drive's: the file keeps none).").arg(path));
    sourceLabel_->show();
    // Tall enough for the whole line, however it wraps.
    adjustSize();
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
    // The question is asked only when the file exists, and anything but Yes ends the export before
    // the file is touched.
    if (QFileInfo::exists(path) &&
        mfcext::mvc::FormMessageBox(QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(path),
                                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Warning,
                                    QString::fromLatin1(kExportCaption)) != QMessageBox::Yes)
        return;
    // Built from the current members, so after an import this writes the imported function and not
    // the identified one.
    AutoTuneTransferFunction function(numerator_, denominator_);
    // A successful save is silent; a failed one shows the error text the function object kept, so
    // that object has to outlive the call.
    if (!function.SaveXml(path.toStdString()))
        mfcext::mvc::FormMessageBox(QString::fromStdString(function.GetLastError()), QMessageBox::Ok,
                                    QMessageBox::NoIcon, QString::fromLatin1(kExportCaption));
}

}  // namespace jov::setup::qor
