/*
 * Shows the working model's motor data read-only and holds one process-wide switch for raw data
 * capture. The view creates its editor in OnInitialUpdate when a form session exists, and
 * ShowValues then pulls the values through the editor's get...Param methods, where a false return
 * means there is nothing to show. The editor reads the motor afresh from the model on each call
 * and keeps no copy. The capture switch lives outside both classes, so it outlasts the page, and
 * ShowValues copies it back into the check box.
 */
#include "gui/tuning/autotune/AutoTuneSetupView.h"

#include "app/CQORApp.h"
#include "control/resources/HostResources.h"
#include "framework/CJOVApp.h"
#include "framework/ControlId.h"
#include "framework/views/FormEvents.h"
#include "model/DriveModel.h"
#include "model/electrical/Motor.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <atomic>

namespace jov::setup::qor {

namespace {

namespace electrical = motion::drive::model::electrical;

// Atomic, so the flag can be set and read from different threads without a lock.
std::atomic<bool> rawDataCapture{false};

// The position of a name is its motor type number: MotorTypeIndex returns a row of this table and
// ShowValues indexes the entries with it. "AC Induction" has to stay last, because getEnumEntries
// drops it by shortening the count.
constexpr std::array<const char*, 6> kMotorTypeNames{"Brushed",          "Voice Coil", "Brushless",
                                                     "Linear Brushless", "Stepper",    "AC Induction"};
// The induction motor is listed from this protocol version index on.
constexpr int kFirstInductionProtocol = 5;
// These three are the values of the motor dynamics' GetKind() that MotorTypeIndex tells apart.
// They are not rows of the name table: kind 2 is a stepper, whose name stands in row 4.
constexpr int kMagnetDynamics = 0;
constexpr int kStepperDynamics = 2;
constexpr int kInductionDynamics = 1;

}  // namespace

bool RawDataCapture()
{
    return rawDataCapture.load();
}

void SetRawDataCapture(bool on)
{
    rawDataCapture = on;
}

AutoTuneSetupEditor::AutoTuneSetupEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

// Asks the transfer set for the motor group, the same group that GetTransferIndex names, so the
// two have to change together. Without a transfer set there is nothing to ask for, and the result
// is still true.
bool AutoTuneSetupEditor::initialize()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->EnsureTransfer(motion::drive::transfer::kMotorGroup);
    return true;
}

// The argument is ignored because all parameters of this editor come from the one motor group.
int AutoTuneSetupEditor::GetTransferIndex(int)
{
    return motion::drive::transfer::kMotorGroup;
}

// Derives the type from the kind of dynamics first and looks at the commutated and linear flags
// only for a magnet motor. For example, kind 0 with commutated 1 and linear 0 gives Brushless,
// while kind 1 gives ACInduction whatever the flags say. A missing model or another kind gives -1.
int AutoTuneSetupEditor::MotorTypeIndex() const
{
    if (GetModel1() == nullptr)
        return -1;
    const electrical::Motor& motor = GetModel1()->GetElectrical().GetMotor();
    const int dynamics = motor.GetDynamics().GetKind();
    if (dynamics == kInductionDynamics)
        return electrical::MotorType::ACInduction;
    if (dynamics == kStepperDynamics)
        return electrical::MotorType::Stepper;
    if (dynamics != kMagnetDynamics)
        return -1;
    // From here on the motor is a magnet motor: no commutation means brushed or voice coil, and
    // the linear flag picks between the rotary and the linear form.
    if (motor.commutated == 0)
        return motor.linear != 0 ? electrical::MotorType::VoiceCoil : electrical::MotorType::Brushed;
    return motor.linear != 0 ? electrical::MotorType::LinearBrushless : electrical::MotorType::Brushless;
}

// On failure value is still written, as -1, so a caller has to test the result before using it as
// an index.
bool AutoTuneSetupEditor::getEnumParam(int id, int& value)
{
    if (id != MotorType)
        return false;
    value = MotorTypeIndex();
    return value >= 0;
}

bool AutoTuneSetupEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id != MotorType)
        return false;
    const auto* resources = motion::host::HostResources::Find(GetDriveController());
    // Without host resources the protocol counts as 0, which gives the shorter list. Protocol 4
    // gives five entries and protocol 5 gives all six.
    const int protocol = resources != nullptr ? resources->GetProtocolIndex() : 0;
    const int count = protocol < kFirstInductionProtocol ? 5 : 6;
    for (int type = 0; type < count; ++type)
        entries.push_back({type, QString::fromLatin1(kMotorTypeNames[static_cast<std::size_t>(type)]), false});
    return true;
}

bool AutoTuneSetupEditor::getStringParam(int id, QString& text)
{
    if (GetModel1() == nullptr || (id != Manufacturer && id != Model))
        return false;
    const electrical::Motor& motor = GetModel1()->GetElectrical().GetMotor();
    text = QString::fromStdString(id == Manufacturer ? motor.manufacturer : motor.model);
    return true;
}

// False means that the parameter has no value to show, which differs from a true result with the
// value 0. Both a missing model and an unknown id end that way.
bool AutoTuneSetupEditor::getDoubleParam(int id, double& value)
{
    if (GetModel1() == nullptr)
        return false;
    const electrical::Motor& motor = GetModel1()->GetElectrical().GetMotor();
    switch (id) {
        case PeakCurrent: value = motor.peakCurrent; return true;
        case ContinuousCurrent: value = motor.continuousCurrent; return true;
        case MaxSpeed: value = motor.maxSpeed; return true;
        case TorqueConstant: {
            // Only a magnet motor has a torque constant; the field stays empty for the others.
            const auto* magnet = dynamic_cast<const electrical::MotorMagnetDynamics*>(&motor.GetDynamics());
            if (magnet == nullptr)
                return false;
            value = magnet->torqueConstant;
            return true;
        }
        case Poles:
            // A linear motor shows the reciprocal of its poles value, with 0 guarded against
            // division: 4 gives 0.25 and 0 gives 0. A rotary motor shows twice the value and at
            // least 2: 4 gives 8 and 0 gives 2.
            value = motor.linear != 0 ? (motor.poles != 0 ? 1.0 / motor.poles : 0.0) : std::max(2.0, 2.0 * motor.poles);
            return true;
        // The motor data holds no inertia (the tuning identifies it): nothing is shown rather than a figure.
        case Inertia: return false;
        default: return false;
    }
}

// Builds the controls and registers each input under its control id, which is how ShowValues later
// addresses the edits. No motor data is read here, since the editor does not exist before
// OnInitialUpdate.
AutoTuneSetupView::AutoTuneSetupView(mfcext::mvc::IFormSession* session, QWidget* parent)
    : CJOVEditView(kTemplateId, 0, session, parent)
{
    setWindowTitle(QStringLiteral("AutoTune Limits and Setup"));
    auto* column = new QVBoxLayout(this);
    auto* motorGroup = new QGroupBox(tr("Motor Parameters"), this);
    mfcext::mvc::SetControlId(motorGroup, IdMotorGroup);
    AddControl(IdMotorGroup, motorGroup);
    auto* form = new QFormLayout(motorGroup);
    motorType_ = new QComboBox(motorGroup);
    motorType_->setEnabled(false);
    mfcext::mvc::SetControlId(motorType_, IdMotorType);
    AddControl(IdMotorType, motorType_);
    form->addRow(tr("Motor Type:"), motorType_);
    // Adds one disabled edit to the form and registers it. With units, the edit shares its row
    // with a unit label and takes the spare width; without units it fills the row alone.
    const auto field = [&](int id, const QString& label, const QString& units) -> QLineEdit* {
        auto* edit = new QLineEdit(motorGroup);
        edit->setEnabled(false);
        mfcext::mvc::SetControlId(edit, id);
        AddControl(id, edit);
        if (units.isEmpty()) {
            form->addRow(label, edit);
            return edit;
        }
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        row->addWidget(new QLabel(units, motorGroup));
        form->addRow(label, row);
        return edit;
    };
    field(IdManufacturer, tr("Manufacturer:"), QString());
    field(IdModel, tr("Model:"), QString());
    field(IdPeakCurrent, tr("Peak Current:"), tr("Amps"));
    field(IdContinuousCurrent, tr("Cont. Current:"), tr("Amps"));
    field(IdMaxSpeed, tr("Max Speed:"), tr("rpm"));
    field(IdKt, tr("Motor Kt:"), tr("Nm/A"));
    field(IdPoles, tr("Motor Poles:"), QString());
    QLineEdit* inertia = field(IdInertia, tr("Motor Inertia:"), QStringLiteral("kg·m²"));
    inertia->setPlaceholderText(tr("identified by the auto-tune"));
    // The placeholder is read whole, not cut at the field's edge.
    inertia->setMinimumWidth(inertia->fontMetrics().horizontalAdvance(inertia->placeholderText()) +
                             inertia->fontMetrics().averageCharWidth() * 3);
    auto* update = new QPushButton(tr("&Update"), motorGroup);
    mfcext::mvc::SetControlId(update, IdUpdate);
    AddControl(IdUpdate, update);
    form->addRow(QString(), update);
    connect(update, &QPushButton::clicked, this, [this] { OnUpdate(); });
    column->addWidget(motorGroup, 0, Qt::AlignLeft);

    setupGroup_ = new QGroupBox(tr("AutoTune Setup"), this);
    mfcext::mvc::SetControlId(setupGroup_, IdSetupGroup);
    AddControl(IdSetupGroup, setupGroup_);
    auto* setup = new QVBoxLayout(setupGroup_);
    rawData_ = new QCheckBox(tr("Always output the raw matlab data"), setupGroup_);
    mfcext::mvc::SetControlId(rawData_, IdRawData);
    AddControl(IdRawData, rawData_);
    setup->addWidget(rawData_);
    // The box writes straight to the process-wide flag, so a change takes effect at once and needs
    // no apply step.
    connect(rawData_, &QCheckBox::toggled, this, [](bool on) { SetRawDataCapture(on); });
    column->addWidget(setupGroup_, 0, Qt::AlignLeft);
    // Hidden from the start; UpdateTitleAndControls decides whether the group appears.
    setupGroup_->hide();
    column->addStretch(1);
}

void AutoTuneSetupView::OnInitialUpdate()
{
    if (QWidget* frame = TitleWindow(); frame != nullptr && frame != this) {
        QString title = frame->windowTitle();
        // Strips a number at the end of the frame's title, so "Setup12" becomes "Setup". The
        // emptiness test comes first because back() needs a character to look at.
        while (!title.isEmpty() && title.back().isDigit())
            title.chop(1);
        frame->setWindowTitle(title);
    }
    if (auto* session = GetFormSession()) {
        auto editor = std::make_unique<AutoTuneSetupEditor>(*session);
        // The editor has to be in place before ShowValues runs, since that fetches it again
        // through GetEditor. With no session there is no editor, and the fields stay blank.
        editor->initialize();
        SetEditor(std::move(editor));
    }
    ShowValues();
    CJOVEditView::OnInitialUpdate();
}

void AutoTuneSetupView::InitView()
{
    SetHelpTopic(891, 892);
}

// Clears the motor type before looking for the editor, so that a missing editor leaves no old type
// on display.
void AutoTuneSetupView::ShowValues()
{
    motorType_->clear();
    auto* editor = dynamic_cast<AutoTuneSetupEditor*>(GetEditor());
    if (editor == nullptr)
        return;
    // Only the motor's own type; a type the drive's list lacks leaves the list empty.
    int type = -1;
    mfcext::mvc::JOVDataEditor::EnumEntries entries;
    // The size check matters when the model holds an induction motor but the protocol is below 5:
    // type 5 against five entries fails the test, and nothing is indexed out of range.
    if (editor->getEnumParam(AutoTuneSetupEditor::MotorType, type) &&
        editor->getEnumEntries(AutoTuneSetupEditor::MotorType, entries) && type < static_cast<int>(entries.size())) {
        motorType_->addItem(entries[static_cast<std::size_t>(type)].text, type);
        motorType_->setCurrentIndex(0);
    }
    ShowStringValue(AutoTuneSetupEditor::Manufacturer, IdManufacturer);
    ShowStringValue(AutoTuneSetupEditor::Model, IdModel);
    for (const auto& [param, control] :
         {std::pair{AutoTuneSetupEditor::PeakCurrent, IdPeakCurrent},
          std::pair{AutoTuneSetupEditor::ContinuousCurrent, IdContinuousCurrent},
          std::pair{AutoTuneSetupEditor::MaxSpeed, IdMaxSpeed}, std::pair{AutoTuneSetupEditor::TorqueConstant, IdKt},
          std::pair{AutoTuneSetupEditor::Poles, IdPoles}, std::pair{AutoTuneSetupEditor::Inertia, IdInertia}})
        ShowDoubleValue(param, 12, "%14.7g", control);
    // If this changes the box, its toggled signal only writes the same value back to the flag.
    rawData_->setChecked(RawDataCapture());
}

// Re-evaluates the hidden features on each call, so the group can appear or vanish while the page
// is open. Without an application object it stays hidden.
void AutoTuneSetupView::UpdateTitleAndControls()
{
    const CQORApp* app = CQORApp::GetApplication();
    setupGroup_->setVisible(app != nullptr && app->HiddenFeatures() != 0);
    CJOVEditView::UpdateTitleAndControls();
}

// Hands the request to the main frame as a posted event, so it is handled from the event loop
// after this click has returned.
void AutoTuneSetupView::OnUpdate()
{
    const auto* app = mfcext::mvc::CJOVApp::Instance();
    if (app == nullptr || app->MainFrame() == nullptr)
        return;
    // The event has to come from new, because Qt's queue takes ownership and deletes it after
    // delivery.
    QCoreApplication::postEvent(app->MainFrame(),
                                new mfcext::mvc::FormEvent(mfcext::mvc::kAutoTuneItemEvent, IdUpdate, 0));
}

}  // namespace jov::setup::qor
