/*
 * Lets the user tie one interface input to a purpose (a command, a feedback, the current limit or
 * the motor temperature) and watch the selected input live. FillList rebuilds the rows and stores
 * on each item whether it may be checked, what uses it and for which configuration; the other
 * methods read those roles instead of asking again. A check change runs through OnItemChanged to a
 * queued Apply, which writes the source to the working model and refills the list. Selection is
 * separate from checking: it starts and stops the timer behind ShowLiveValues, which reads the
 * other drive model.
 */
#include "gui/driveconfig/commandsource/CommandSourcePanes.h"

#include "app/controls/CJOVResourceInputs.h"
#include "app/controls/CSelectableCheckListBox.h"
#include "app/session/CUserUnitsTranslation.h"
#include "framework/IFormSession.h"
#include "framework/views/FormEvents.h"
#include "framework/views/FormMessageBox.h"
#include "gui/driveconfig/units/SessionUnits.h"
#include "model/DriveModel.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace jov::setup::qor {

namespace {

namespace model = motion::drive::model;
namespace groups = motion::drive::transfer;
using model::control::ControlSource;

// Item data of a row: whether its input may be checked, what uses it and for which configuration.
constexpr int kCheckableRole = Qt::UserRole;
constexpr int kUsageRole = Qt::UserRole + 1;
constexpr int kConfigurationRole = Qt::UserRole + 2;
// The interface input that cannot be the position-loop feedback.
constexpr int kNoPositionFeedbackInput = 3;
// Interface-input values are fractions of 2^16.
constexpr double kRegisterScale = 65536.0;

// Turns a value into the 32-bit word shown in hexadecimal, dropping what lies below 1/65536. For
// example 1.5 gives 98304, shown as 00018000, and -0.5 gives -32768, shown as FFFF8000.
std::int32_t RegisterWord(double value)
{
    const double raw = std::trunc(value * kRegisterScale);
    // Must come before the clamp: clamp lets a NaN through, and converting that to an integer is
    // undefined.
    if (!std::isfinite(raw))
        return 0;
    // Clamped while still a double, since converting an out-of-range double is undefined. 40000.0
    // gives 2621440000, which ends as 7FFFFFFF.
    return static_cast<std::int32_t>(std::clamp(raw, -2147483648.0, 2147483647.0));
}

}  // namespace

CCSInterfaceInputDialog::CCSInterfaceInputDialog(mfcext::mvc::IFormSession& session, QWidget* parent)
    : CCSConfigPane(parent), session_(session), timer_(new QTimer(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select Available Input:"), this));
    auto* list = new CSelectableCheckListBox(this);
    layout->addWidget(list, 1);
    AddControl(IdList, list);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    auto* registerEdit = new QLineEdit(this);
    auto* scaled = new QLineEdit(this);
    auto* units = new QLabel(this);
    // Live values, shown and never typed into: they take no focus and do not look like entries.
    for (QLineEdit* live : {registerEdit, scaled}) {
        live->setReadOnly(true);
        live->setFocusPolicy(Qt::NoFocus);
        QPalette face = live->palette();
        face.setColor(QPalette::Base, face.color(QPalette::Window));
        live->setPalette(face);
    }
    grid->addWidget(new QLabel(QStringLiteral("Register:"), this), 0, 0);
    grid->addWidget(registerEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("h"), this), 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Scaled:"), this), 1, 0);
    grid->addWidget(scaled, 1, 1);
    grid->addWidget(units, 1, 2);
    grid->setColumnStretch(1, 1);
    AddControl(IdRegister, registerEdit);
    AddControl(IdScaled, scaled);
    AddControl(IdUnits, units);
    RegisterControls({IdList});

    connect(list, &QListWidget::itemChanged, this,
            [this, list](QListWidgetItem* item) { OnItemChanged(list->row(item)); });
    connect(list, &QListWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, [this] { ShowLiveValues(); });
    // A raw pointer into the working model, so that model must outlive its use here. It stays null
    // without a model, and the methods that use it test for that.
    if (auto working = session_.GetDriveModel1())
        drive_ = &working->GetControl().driveConfiguration;
}

CCSInterfaceInputDialog::~CCSInterfaceInputDialog()
{
    timer_->stop();
}

QListWidget* CCSInterfaceInputDialog::List() const
{
    return static_cast<QListWidget*>(Control(IdList));
}

bool CCSInterfaceInputDialog::IsRefreshing() const
{
    return timer_->isActive();
}

// Slot under which the drive configuration keeps the source of this purpose. The two command modes
// give -1, because their source is held by the command configuration itself, in its slot 0.
int CCSInterfaceInputDialog::ModeSlot() const
{
    switch (mode_) {
        case kPositionFeedback: return 3;
        case kVelocityFeedback: return 4;
        case kCurrentLimit: return 1;
        case kTemperature: return 2;
        default: return -1;
    }
}

void CCSInterfaceInputDialog::InitControls()
{
    // A command that is already set is kept; otherwise the mode picks configuration 0 or 1 of the
    // working model.
    if (command_ == nullptr && drive_ != nullptr && (mode_ == kCommand0 || mode_ == kCommand1))
        command_ = &drive_->GetConfiguration(mode_ == kCommand1 ? 1 : 0);
    ShowUnits(ModeUnits());
    FillList();
}

void CCSInterfaceInputDialog::UpdateControls()
{
    // The working copy may have been put back: the list shows it again.
    const int remembered = selected_;
    // Refilling ends in OnSelectionChanged, which overwrites selected_, so the row has to be
    // remembered before this call.
    FillList();
    if (remembered >= 0 && remembered < List()->count())
        List()->setCurrentRow(remembered);
}

void CCSInterfaceInputDialog::FillList()
{
    // Clearing and filling the list raises the same signals as a user's click. While this flag is
    // set both handlers return at once, so a refill neither applies anything nor starts the timer.
    filling_ = true;
    auto* list = static_cast<CSelectableCheckListBox*>(List());
    list->clear();
    CJOVResourceInputs inputs(CJOVResourceInputs::InterfaceInputs, session_);
    const int own = mode_ == kCommand1 ? 1 : 0;
    for (int i = 0; i < inputs.GetCount(); ++i) {
        QString text;
        QListWidgetItem* item = nullptr;
        bool checkable = false;
        int usage = CJOVResourceInputs::NoResource;
        int configuration = 0;
        if (inputs.IsAvailable(i, text)) {
            // Concerns a free input only; one already in use takes the branch below, whatever its
            // number.
            if (mode_ == kPositionFeedback && i == kNoPositionFeedbackInput) {
                item = list->AddPlainItem(text.replace(QStringLiteral("Unassigned"), QStringLiteral("Not allowed.")));
            } else {
                item = list->AddCheckItem(text, false);
                checkable = true;
            }
        } else {
            // The use is looked up for configuration 0 first, and for configuration 1 only when
            // that finds nothing.
            usage = inputs.GetFedResource(i, 0, text);
            if (usage == CJOVResourceInputs::NoResource) {
                usage = inputs.GetFedResource(i, 1, text);
                configuration = 1;
            }
            // An input can feed the command of both configurations, and the lookup above then
            // stops at 0. For kCommand1 the use by configuration 1 has to win, or the pane's own
            // input would show as unchecked. With input 2 feeding both, usage stays CommandInput,
            // configuration becomes 1 and the row is checked.
            if (mode_ == kCommand1 && configuration != 1) {
                QString second;
                if (inputs.GetFedResource(i, 1, second) == CJOVResourceInputs::CommandInput) {
                    usage = CJOVResourceInputs::CommandInput;
                    text = second;
                    configuration = 1;
                }
            }
            bool mine = false;
            switch (mode_) {
                case kCommand0:
                case kCommand1:
                    // A command input may be taken whichever configuration it feeds, but it is
                    // checked only for the pane's own one. In kCommand1, an input feeding
                    // configuration 0 alone is therefore shown unchecked and can still be checked.
                    checkable = usage == CJOVResourceInputs::CommandInput;
                    mine = checkable && configuration == own;
                    break;
                case kPositionFeedback:
                    // Motor feedback counts as this purpose too, and likewise for the velocity
                    // feedback below.
                    mine = usage == CJOVResourceInputs::PositionFeedback || usage == CJOVResourceInputs::MotorFeedback;
                    break;
                case kVelocityFeedback:
                    mine = usage == CJOVResourceInputs::VelocityFeedback || usage == CJOVResourceInputs::MotorFeedback;
                    break;
                case kCurrentLimit: mine = usage == CJOVResourceInputs::CurrentLimiter; break;
                case kTemperature: mine = usage == CJOVResourceInputs::MotorTemperature; break;
                default: break;
            }
            // Relies on the two command modes being numbered below kPositionFeedback. For the
            // other modes an input in use can be changed only when this purpose is the one using
            // it, so that it can be released.
            if (mode_ >= kPositionFeedback)
                checkable = mine;
            item = list->AddCheckItem(text, mine);
            if (!checkable) {
                // Another purpose holds the input: shown half checked, and it cannot be taken.
                item->setCheckState(Qt::PartiallyChecked);
                item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
            }
        }
        // Set while filling_ is on, since storing item data also raises itemChanged.
        item->setData(kCheckableRole, checkable ? 1 : 0);
        item->setData(kUsageRole, usage);
        item->setData(kConfigurationRole, configuration);
    }
    // Derived from the rows just built, not carried over from before the refill. The first checked
    // row that may be changed counts; half-checked rows do not.
    checked_ = -1;
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem* item = list->item(row);
        if (item->data(kCheckableRole).toInt() == 1 && item->checkState() == Qt::Checked) {
            checked_ = row;
            break;
        }
    }
    chosen_ = checked_ >= 0;
    if (checked_ >= 0)
        list->setCurrentRow(checked_);
    filling_ = false;
    // The selection signals were ignored during the fill, so the handler is called by hand, after
    // filling_ is cleared; before that it would return without doing anything.
    OnSelectionChanged();
}

void CCSInterfaceInputDialog::OnItemChanged(int row)
{
    QListWidgetItem* item = List()->item(row);
    if (filling_ || item == nullptr || CSelectableCheckListBox::IsPlain(*item))
        return;
    // A row held by another purpose is put back to half checked. The signal is blocked because
    // setting the state would enter this method again.
    if (item->data(kCheckableRole).toInt() != 1) {
        if (item->checkState() != Qt::PartiallyChecked) {
            const QSignalBlocker quiet(List());
            item->setCheckState(Qt::PartiallyChecked);
        }
        return;
    }
    if (item->checkState() == Qt::Checked) {
        checked_ = row;
        // One input at most.
        const QSignalBlocker quiet(List());
        // Done with the list's signals blocked: each row unchecked here would otherwise come back
        // through this handler and queue one more Apply.
        for (int other = 0; other < List()->count(); ++other) {
            QListWidgetItem* each = List()->item(other);
            if (other != row && each->data(kCheckableRole).toInt() == 1)
                each->setCheckState(Qt::Unchecked);
        }
    } else if (row == checked_) {
        checked_ = -1;
    }
    // Follows the click at once, so Validate sees the new choice even before the queued Apply has
    // run.
    chosen_ = checked_ >= 0;
    // Refilled after this signal: the items stay alive while it is being delivered.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Apply clears the list and so deletes its items, which is why it must not run inside
            // itemChanged. With this pane as the context object, the call is dropped if the pane
            // is destroyed first.
            Apply();
            QWidget* holder = HostView();
            if (holder == nullptr)
                return;
            // postEvent takes ownership, so this event is allocated with new and handled later.
            // The next one is delivered before sendEvent returns and can live on the stack.
            QCoreApplication::postEvent(holder, new mfcext::mvc::FormEvent(mfcext::mvc::kPaneChangedEvent, 0));
            mfcext::mvc::FormEvent modified(mfcext::mvc::kDataModifiedEvent, 1);
            QCoreApplication::sendEvent(holder, &modified);
        },
        Qt::QueuedConnection);
}

void CCSInterfaceInputDialog::OnSelectionChanged()
{
    if (filling_)
        return;
    // Stopped first, so that the path for an empty selection leaves no timer running.
    timer_->stop();
    const auto selected = List()->selectedItems();
    if (selected.isEmpty()) {
        selected_ = -1;
        Controls().SetControlText(IdRegister, QString());
        Controls().SetControlText(IdScaled, QString());
        ShowUnits(ModeUnits());
        return;
    }
    selected_ = List()->row(selected.front());
    // Called directly so that the values appear at once rather than after the first timer period.
    // It reads selected_, which must be set by then.
    ShowLiveValues();
    ShowUnits(RowUnits(selected_));
    timer_->start();
}

CCSInterfaceInputDialog::Units CCSInterfaceInputDialog::ConfigurationUnits(int configuration) const
{
    if (drive_ == nullptr)
        return kNoUnits;
    // Position mode is tested before velocity mode, and whatever is neither counts as current.
    const auto& command = drive_->GetConfiguration(configuration);
    if (command.IsPositionMode())
        return kPosition;
    return command.IsVelocityMode() ? kVelocity : kCurrent;
}

CCSInterfaceInputDialog::Units CCSInterfaceInputDialog::ModeUnits() const
{
    switch (mode_) {
        case kCommand0: return ConfigurationUnits(0);
        case kCommand1: return ConfigurationUnits(1);
        case kPositionFeedback: return kPosition;
        case kVelocityFeedback: return kVelocity;
        case kCurrentLimit: return kPercent;
        case kTemperature: return kTemperatureUnits;
        default: return kNoUnits;
    }
}

CCSInterfaceInputDialog::Units CCSInterfaceInputDialog::RowUnits(int row) const
{
    const QListWidgetItem* item = List()->item(row);
    if (item == nullptr)
        return ModeUnits();
    switch (item->data(kUsageRole).toInt()) {
        // Takes the units of the configuration the input really feeds, which may differ from the
        // one this pane edits. A row without a use falls back to the units of the mode.
        case CJOVResourceInputs::CommandInput: return ConfigurationUnits(item->data(kConfigurationRole).toInt());
        case CJOVResourceInputs::PositionFeedback: return kPosition;
        case CJOVResourceInputs::MotorTemperature: return kTemperatureUnits;
        case CJOVResourceInputs::CurrentLimiter: return kPercent;
        case CJOVResourceInputs::VelocityFeedback:
        case CJOVResourceInputs::MotorFeedback: return kVelocity;
        default: return ModeUnits();
    }
}

QString CCSInterfaceInputDialog::UnitsText(Units units) const
{
    auto translation = TranslationOf(&session_);
    // Calls the given getter on the session's unit translation, and yields an empty text when the
    // session has none.
    const auto translated = [&translation](std::string (CUserUnitsTranslation::*name)()) {
        return translation != nullptr ? QString::fromStdString(((*translation).*name)()) : QString();
    };
    switch (units) {
        case kCurrent: return QStringLiteral("Amps");
        case kTemperatureUnits: return translated(&CUserUnitsTranslation::getTemperatureUnits);
        case kVelocity: return translated(&CUserUnitsTranslation::getVelocityUnits);
        case kPosition: return translated(&CUserUnitsTranslation::getPositionUnits);
        case kPercent: return QStringLiteral("% of Current Limit");
        default: return {};
    }
}

void CCSInterfaceInputDialog::ShowUnits(Units units)
{
    Controls().SetControlText(IdUnits, UnitsText(units));
}

QString CCSInterfaceInputDialog::FormatScaled(double value)
{
    QString text = QString::asprintf("%.2f", value);
    // Small negative values round to a negative zero: -0.004 prints as "-0.00" and is shown as
    // "0.00".
    return text == QStringLiteral("-0.00") ? QStringLiteral("0.00") : text;
}

void CCSInterfaceInputDialog::ShowLiveValues()
{
    auto* transfers = session_.GetTransferSet();
    auto reference = session_.GetDriveModel0();
    const QListWidgetItem* item = List()->item(selected_);
    // With nothing selected, selected_ is -1 and item() returns null, so this also covers the
    // empty selection. The upper bound keeps the index below inside the registers.
    if (transfers == nullptr || reference == nullptr || item == nullptr ||
        selected_ >= static_cast<int>(model::digital::Registers::kRegisterCount)) {
        Controls().SetControlText(IdRegister, QString());
        Controls().SetControlText(IdScaled, QString());
        return;
    }
    // The registers group goes through these three calls, in this order, before the value is read
    // from the model.
    transfers->EnsureTransfer(groups::kRegistersGroup);
    transfers->ExchangeTransfer(groups::kRegistersGroup, false);
    transfers->TransferFromCache(groups::kRegistersGroup, 0);
    const double value = reference->GetDigital().GetRegisters().GetCommandedInput(static_cast<std::size_t>(selected_));
    Controls().SetControlText(IdRegister, QString::asprintf("%08X", static_cast<std::uint32_t>(RegisterWord(value))));

    // A free input serves nothing: it has no scale.
    const bool free =
        item->data(kCheckableRole).toInt() == 1 && item->data(kUsageRole).toInt() == CJOVResourceInputs::NoResource;
    // No units means no scaled text; the register word above is shown all the same.
    const Units units = free ? kNoUnits : RowUnits(selected_);
    auto translation = TranslationOf(&session_);
    QString scaled;
    switch (units) {
        case kCurrent:
            transfers->EnsureTransfer(groups::kPowerBoardGroup);
            // The value is taken as a fraction of 65536 and scaled to twice the measurable
            // current. With 16384 and a maximum of 20 that is 0.25 * 2 * 20, shown as 10.00.
            scaled = FormatScaled(value / kRegisterScale * 2.0 *
                                  reference->GetElectrical().GetPowerBoard().maxMeasurableCurrent);
            break;
        case kTemperatureUnits:
            scaled = FormatScaled(translation != nullptr ? translation->temperatureToUser(value) : value);
            break;
        case kVelocity: {
            transfers->EnsureTransfer(groups::kServoTimingGroup);
            // The translation takes counts already multiplied by the velocity loop rate: 2.5 at a
            // rate of 4000 gives 10000. Without a translation that product is shown as it is.
            const double counts = value * reference->GetElectrical().GetServoTiming().GetVelocityLoopRate();
            scaled = FormatScaled(translation != nullptr ? translation->velocityToUser(counts) : counts);
            break;
        }
        case kPosition: {
            // The value is a fraction of 65536 counts, so 0.5 stands for 32768 counts before the
            // translation to user units.
            const double counts = value * kRegisterScale;
            scaled = FormatScaled(translation != nullptr ? translation->positionToUser(counts) : counts);
            break;
        }
        // kPercent and kNoUnits end here and leave the scaled field empty.
        default: break;
    }
    Controls().SetControlText(IdScaled, scaled);
}

bool CCSInterfaceInputDialog::Validate()
{
    if (chosen_)
        return true;
    mfcext::mvc::FormMessageBox(QStringLiteral("This configuration requires a interface input."), QMessageBox::Ok,
                                QMessageBox::Warning, QStringLiteral("Select Interface Input"));
    return false;
}

bool CCSInterfaceInputDialog::Apply()
{
    if (checked_ >= 0) {
        const ControlSource source(model::control::SourceKind::InterfaceInput, checked_);
        if ((mode_ == kCommand0 || mode_ == kCommand1) && command_ != nullptr) {
            // Both feature bits are cleared for the commands alone; the other purposes set just
            // their source.
            command_->SetFeatureBit(0, false);
            command_->SetFeatureBit(1, false);
            command_->SetSource(0, source);
        } else if (ModeSlot() >= 0 && drive_ != nullptr) {
            drive_->SetControlSource(ModeSlot(), source);
        }
    } else {
        // No checked row means the purpose gives up its source.
        ReleaseSource();
    }
    ShowUnits(ModeUnits());
    // The refill shows the uses as they now stand, and the selected row is restored as in
    // UpdateControls.
    const int remembered = selected_;
    FillList();
    if (remembered >= 0 && remembered < List()->count())
        List()->setCurrentRow(remembered);
    return true;
}

// Follows the same split as Apply: a command clears slot 0 of its configuration, another purpose
// the slot given by ModeSlot. Without a model, or for a mode that has no slot, nothing is written.
void CCSInterfaceInputDialog::ReleaseSource()
{
    if ((mode_ == kCommand0 || mode_ == kCommand1) && command_ != nullptr)
        command_->SetSource(0, ControlSource::NoSource());
    else if (ModeSlot() >= 0 && drive_ != nullptr)
        drive_->SetControlSource(ModeSlot(), ControlSource::NoSource());
}

// Ends the live reads but keeps the selection. The timer starts again with the next
// OnSelectionChanged that finds a selected row, for instance after a refill by UpdateControls.
void CCSInterfaceInputDialog::OnDetached()
{
    timer_->stop();
}

}  // namespace jov::setup::qor
