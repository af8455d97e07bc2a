/*
 * Shows a drive's identity and versions in a dialog with a summary and a part that folds out. The
 * constructor lays out the grid, asks the session's transfer set for the board and firmware
 * groups, and then fills the labels from the drive model. AddRow registers each value label under
 * its control id in values_, through which ShowValues fills it and Text reads it; the power board
 * name is kept apart in a text box. Ctrl with a right click on a child widget loads the firmware
 * group from the cache and fills the labels again.
 */
#include "gui/driveconfig/CDriveInfoDialog.h"

#include "framework/ControlId.h"
#include "framework/IFormSession.h"
#include "model/DriveModel.h"
#include "model/digital/ControlSignal.h"
#include "transfer/TransferSet.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace jov::setup::qor {

namespace {

using jov::motion::drive::transfer::kControlBoardFirmwareGroup;
using jov::motion::drive::transfer::kControlBoardGroup;
using jov::motion::drive::transfer::kPowerBoardGroup;
// The firmware feature bit that tells the drive has no motion engine.
constexpr int kMotionEngineFeature = 12;

// Ends at the first zero byte, since only the pointer is passed, and decodes by the system's local
// 8-bit encoding.
QString Local(const std::string& text)
{
    return QString::fromLocal8Bit(text.c_str());
}

}  // namespace

using mfcext::mvc::SetControlId;

CDriveInfoDialog::CDriveInfoDialog(mfcext::mvc::IFormSession& session, bool projectOpen, QWidget* parent)
    : QDialog(parent), session_(session), projectOpen_(projectOpen)
{
    setWindowTitle(QStringLiteral("Drive Information"));
    auto* layout = new QVBoxLayout(this);
    // Ties the dialog to its size hint, so it grows and shrinks as the details rows are shown and
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // One grid, so that summary and details line up; the details rows come and go together.
    auto* grid = new QGridLayout;
    AddRow(grid, 0, 3208, QStringLiteral("Part Number:"), IdPartNumber);
    AddRow(grid, 1, 3209, QStringLiteral("Serial Number:"), IdSerialNumber);
    AddRow(grid, 2, 3210, QStringLiteral("Drive Firmware:"), IdDriveFirmware);
    AddRow(grid, 3, 3211, QStringLiteral("Boot Loader:"), IdBootLoader);

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    SetControlId(separator, IdSeparator);
    detailsButton_ = new QPushButton(QStringLiteral("Details >>"), this);
    SetControlId(detailsButton_, IdDetails);
    grid->addWidget(separator, 4, 0, 1, 2);
    grid->addWidget(detailsButton_, 4, 2);

    AddRow(grid, 5, 3212, QStringLiteral("Main Firmware:"), IdMainFirmware);
    AddRow(grid, 6, 3213, QStringLiteral("Control Board:"), IdControlBoard);
    AddRow(grid, 7, 3214, QStringLiteral("Control Board Version:"), IdControlBoardVersion);
    AddRow(grid, 8, 3215, QStringLiteral("Control Board Serial Number:"), IdControlBoardSerial);
    auto* powerLabel = new QLabel(QStringLiteral("Power Board:"), this);
    SetControlId(powerLabel, 3216);
    QFont bold = powerLabel->font();
    bold.setWeight(QFont::Bold);
    powerLabel->setFont(bold);
    powerBoardName_ = new QTextEdit(this);
    powerBoardName_->setReadOnly(true);
    powerBoardName_->setFixedHeight(powerBoardName_->fontMetrics().lineSpacing() * 3);
    QPalette face = powerBoardName_->palette();
    face.setColor(QPalette::Base, palette().color(QPalette::Button));
    powerBoardName_->setPalette(face);
    SetControlId(powerBoardName_, IdPowerBoardName);
    grid->addWidget(powerLabel, 9, 0, Qt::AlignTop);
    grid->addWidget(powerBoardName_, 9, 1, 1, 2);
    AddRow(grid, 10, 3217, QStringLiteral("Power Board Version:"), IdPowerBoardVersion);
    AddRow(grid, 11, 3218, QStringLiteral("Power Board Serial Number:"), IdPowerBoardSerial);
    AddRow(grid, 12, 3847, QStringLiteral("Motion Engine Support:"), IdMotionEngine);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    details_ = {powerLabel, powerBoardName_};
    // A value starts in column 1 and spans into column 2, so columns 0 and 1 are enough to find
    // each row's label and value. A details row added outside rows 5 to 12 would stay visible when
    // the details are folded.
    for (int row = 5; row <= 12; ++row) {
        for (int column = 0; column < 2; ++column) {
            if (QLayoutItem* item = grid->itemAtPosition(row, column); item != nullptr && item->widget() != nullptr) {
                details_.push_back(item->widget());
            }
        }
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    connect(detailsButton_, &QPushButton::clicked, this, &CDriveInfoDialog::ToggleDetails);

    // False only while a connected drive is not ready; ShowValues then leaves the main firmware,
    // power board and motion engine values blank. It must be set before the first ShowValues.
    detailsAllowed_ = !session_.IsConnected() || session_.IsDriveReady();
    if (auto* transfers = session_.GetTransferSet()) {
        for (int group : {kControlBoardGroup, kControlBoardFirmwareGroup, kPowerBoardGroup}) {
            transfers->EnsureTransfer(group);
        }
    }
    ShowValues();
    SetExpanded(false);
    // A mouse press goes to the child under the cursor, so each child needs the filter. This comes
    // last because findChildren returns only widgets that already exist.
    for (QWidget* child : findChildren<QWidget*>()) {
        child->installEventFilter(this);
    }
}

// The value id must be unique in the dialog: a second row with the same id would take the first
// one's place in values_, and the first label would no longer be filled.
QLabel* CDriveInfoDialog::AddRow(QGridLayout* grid, int row, int labelId, const QString& label, int valueId)
{
    auto* name = new QLabel(label, this);
    QFont bold = name->font();
    bold.setWeight(QFont::Bold);
    name->setFont(bold);
    auto* value = new QLabel(this);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    value->setMinimumWidth(value->fontMetrics().averageCharWidth() * 24);
    SetControlId(name, labelId);
    SetControlId(value, valueId);
    grid->addWidget(name, row, 0);
    grid->addWidget(value, row, 1, 1, 2);
    values_[valueId] = value;
    return value;
}

QString CDriveInfoDialog::Text(int id) const
{
    if (id == IdPowerBoardName) {
        return powerBoardName_->toPlainText();
    }
    const auto found = values_.find(id);
    return found != values_.end() ? found->second->text() : QString();
}

// Everything is cleared first, so a value that is not reached below, because of an early return or
// a closed project, shows blank and not stale. Each id used here needs a row made by AddRow, since
// indexing values_ with an unknown id would yield a null label.
void CDriveInfoDialog::ShowValues()
{
    powerBoardName_->clear();
    for (auto& [id, label] : values_) {
        label->clear();
    }
    const auto reference = session_.GetDriveModel0();
    if (reference == nullptr) {
        return;
    }
    const auto& board = reference->GetDigital().GetSignalSet();
    const auto& firmware = reference->GetDigital().GetFunctionality();
    savedPartNumber_ = Local(board.GetProductName());
    values_[IdPartNumber]->setText(savedPartNumber_);
    values_[IdSerialNumber]->setText(Local(board.GetProductSerialNumber()));
    values_[IdControlBoard]->setText(Local(board.GetBoardName()));
    values_[IdControlBoardVersion]->setText(Local(board.GetBoardVersion()));
    values_[IdControlBoardSerial]->setText(Local(board.GetSerialNumber()));
    values_[IdDriveFirmware]->setText(Local(firmware.GetFirmwareVersion()));
    values_[IdBootLoader]->setText(Local(firmware.bootLoaderVersion));
    if (!detailsAllowed_) {
        return;
    }
    const auto& numbers = firmware.GetVersionNumbers();
    values_[IdMainFirmware]->setText(
        QStringLiteral("%1.%2.%3.%4").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]).arg(numbers[3]));
    const auto& power = reference->GetElectrical().GetPowerBoard();
    powerBoardName_->setPlainText(Local(power.boardName));
    values_[IdPowerBoardSerial]->setText(Local(power.serialNumber));
    values_[IdPowerBoardVersion]->setText(Local(power.version));
    if (projectOpen_) {
        // The motion engine runs on drives that have commutation-timing signals and digital
        // outputs and whose firmware does not lack it.
        const auto& signalList = board.GetSignals();
        // Empty entries in the signal list are skipped.
        const auto hasKind = [&signalList](int kind) {
            return std::any_of(signalList.begin(), signalList.end(),
                               [kind](const auto& signal) { return signal && signal->GetKind() == kind; });
        };
        namespace kind = motion::drive::model::digital::SignalKind;
        // All three conditions must hold: a drive with both signal kinds but feature 12 disabled
        // shows "None".
        const bool runs = hasKind(kind::CommutationTiming) && hasKind(kind::DigitalOutput) &&
                          !firmware.IsDisabled(kMotionEngineFeature);
        values_[IdMotionEngine]->setText(runs ? QStringLiteral("Yes") : QStringLiteral("None"));
    }
}

// The stored state, the rows and the button text change together here; the constructor calls it
// too, to start folded.
void CDriveInfoDialog::SetExpanded(bool expanded)
{
    expanded_ = expanded;
    for (QWidget* widget : details_) {
        widget->setVisible(expanded);
        widget->setEnabled(expanded);
    }
    detailsButton_->setText(expanded ? QStringLiteral("Details <<") : QStringLiteral("Details >>"));
}

void CDriveInfoDialog::ToggleDetails()
{
    SetExpanded(!expanded_);
}

void CDriveInfoDialog::ReloadFirmware()
{
    if (auto* transfers = session_.GetTransferSet()) {
        transfers->TransferFromCache(kControlBoardFirmwareGroup, 0);
    }
    ShowValues();
    // Without a drive model, ShowValues blanks the labels and leaves savedPartNumber_ as it was,
    // so this puts the last known part number back.
    values_[IdPartNumber]->setText(savedPartNumber_);
}

bool CDriveInfoDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The modifier test looks at the Ctrl bit alone, so Ctrl+Shift counts too. The press is
        // not consumed: the base class decides whether it goes on to the widget.
        if (mouse->button() == Qt::RightButton && (mouse->modifiers() & Qt::ControlModifier)) {
            ReloadFirmware();
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace jov::setup::qor
