#include "gui/motor/MotorEditor.h"

#include "app/session/FormTransaction.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectIds.h"
#include "config/units/UnitIds.h"
#include "control/resources/HostResources.h"
#include "framework/IFormSession.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/motor/GroupWriteFailure.h"
#include "gui/motor/MotorFields.h"
#include "model/DriveModel.h"
#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/electrical/CommutationRules.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"
#include "transfer/UnitCodes.h"

#include <QStringList>

#include <array>

namespace jov::setup::qor {

namespace {

namespace electrical = motion::drive::model::electrical;
namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;
namespace U = motion::drive::config::UnitIds;
using model::control::ControlSource;
using model::control::SourceKind::Encoder;

constexpr std::array<MotorTypeRow, kMotorTypeCount> kMotorTypes{{
    {0, "Brushed", 0, 0, 0, 0},
    {1, "Voice Coil", 0, 1, 0, 0},
    {2, "Brushless", 2, 0, 0, 1},
    {3, "Linear Brushless", 2, 1, 0, 1},
    {4, "Stepper", 4, 0, 2, 1},
    {5, "AC Induction", 5, 0, 1, 1},
}};

constexpr int kIncrementalSubtype = 1;
constexpr int kHallsKind = 0;

model::Device_Feedback* MotorFeedbackDevice(model::DriveModel& model)
{
    return dynamic_cast<model::Device_Feedback*>(model.GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel));
}

}  // namespace

const MotorTypeRow* MotorTypeName(int value)
{
    return value >= 0 && value < kMotorTypeCount ? &kMotorTypes[static_cast<std::size_t>(value)] : nullptr;
}

int MotorTypeIndexOf(const electrical::Motor& motor)
{
    for (const MotorTypeRow& row : kMotorTypes) {
        if (row.linear == motor.linear && row.dynamics == motor.GetDynamics().GetKind() &&
            row.brushless == motor.commutated)
            return row.value;
    }
    return kMotorTypeCount;
}

int ModelMotorTypeOf(int value)
{
    switch (value) {
        case 0:
        case 1: return electrical::MotorType::Brushed;
        case 2:
        case 3: return electrical::MotorType::Brushless;
        case 4: return electrical::MotorType::Stepper;
        default: return electrical::MotorType::ACInduction;
    }
}

MotorEditor::MotorEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

int MotorEditor::GetTransferIndex(int)
{
    return transfer::kMotorGroup;
}

int MotorEditor::ProtocolIndex() const
{
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    return resources != nullptr && resources->GetConfigVersion() != nullptr
               ? resources->GetConfigVersion()->GetProtocolIndex()
               : -1;
}

bool MotorEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    // The commutation group is made here too: made later, its first load would put the reference's
    // commutation over the one a type choice derived.
    for (int group : {transfer::kMotorGroup, transfer::kControlBoardFirmwareGroup, transfer::kFeedbackGroup,
                      transfer::kDriveConfigurationGroup, transfer::kCommutationGroup})
        GetTransferSet()->EnsureTransfer(group);
    motor_ = &GetModel1()->GetElectrical().GetMotor();
    return true;
}

bool MotorEditor::IsLinear() const
{
    return motor_ != nullptr && motorfields::IsLinear(*motor_);
}

bool MotorEditor::apply()
{
    mfcext::mvc::IFormSession* session = GetSession();
    if (session == nullptr)
        return false;
    // Results tuned on the old motor would seed the next tuning with another plant.
    session->ClearAutoTuneResults();
    mfcext::mvc::FormTransaction::Plan plan;
    for (int group : {transfer::kMotorGroup, transfer::kDriveConfigurationGroup, transfer::kFeedbackGroup})
        plan.steps.push_back({mfcext::mvc::FormTransaction::Step::Kind::Write, group, true, false, true});
    plan.editKinds.clear();
    plan.changedGroups.clear();
    const auto outcome = mfcext::mvc::FormTransaction(*session).Apply(plan);
    const bool stored = outcome.Succeeded();
    setMessage(GroupWriteFailure(outcome));
    session->RefreshGroupState(1);
    session->RefreshGroupState(0);
    for (int group : {2, 6, 9})
        session->MarkGroupChanged(group);
    return stored;
}

void MotorEditor::revertChanges()
{
    if (GetTransferSet() != nullptr)
        GetTransferSet()->SyncTransfer(transfer::kMotorGroup);
}

void MotorEditor::markSessionPending()
{
    if (GetSession() != nullptr) {
        GetSession()->RefreshGroupState(1);
        GetSession()->RefreshGroupState(0);
    }
}

void MotorEditor::collectGroups(std::vector<int>& groups)
{
    groups.insert(groups.end(), {2, 6, 9});
}

bool MotorEditor::isValid()
{
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kMotorGroup);
}

bool MotorEditor::getEnumParam(int id, int& value)
{
    if (motor_ == nullptr)
        return false;
    if (id == kMotorType) {
        const int index = MotorTypeIndexOf(*motor_);
        if (index >= kMotorTypeCount)
            return false;
        value = index;
        return true;
    }
    if (id == kCommutationFeedback) {
        auto* resources = motion::host::HostResources::Find(GetDriveController());
        if (resources == nullptr || resources->GetConfigVersion() == nullptr)
            return false;
        // By port and feedback class: an incremental and a serial encoder can share a port.
        const auto* capability = CapabilityForSlot(*resources->GetConfigVersion(), *GetModel1(), kMotorFeedbackSlot);
        if (capability == nullptr || capability->GetKind() == kHallsKind)
            return false;
        value = capability->GetId();
        return true;
    }
    return false;
}

bool MotorEditor::getStringParam(int id, QString& text)
{
    if (motor_ == nullptr)
        return false;
    if (id == kManufacturer)
        text = QString::fromStdString(motor_->manufacturer);
    else if (id == kModel)
        text = QString::fromStdString(motor_->model);
    else
        return false;
    return true;
}

bool MotorEditor::acceptStringParam(int id, const QString& text)
{
    if (motor_ == nullptr || (id != kManufacturer && id != kModel))
        return false;
    if (text.size() > kMaxNameLength) {
        setMessage(id == kManufacturer ? QStringLiteral("Manufacturer cannot exceed 32 characters.")
                                       : QStringLiteral("Model cannot exceed 32 characters."));
        return false;
    }
    (id == kManufacturer ? motor_->manufacturer : motor_->model) = text.toStdString();
    return true;
}

bool MotorEditor::getEnumEntries(int id, EnumEntries& entries)
{
    if (id == kMotorType) {
        const int count = ProtocolIndex() < kInductionVersion ? kMotorTypeCount - 1 : kMotorTypeCount;
        for (int i = 0; i < count; ++i)
            entries.push_back({kMotorTypes[static_cast<std::size_t>(i)].value,
                               QString::fromLatin1(kMotorTypes[static_cast<std::size_t>(i)].text)});
        return true;
    }
    if (id == kCommutationFeedback) {
        auto* resources = motion::host::HostResources::Find(GetDriveController());
        if (resources == nullptr || resources->GetConfigVersion() == nullptr)
            return true;
        for (const auto* capability : resources->GetConfigVersion()->GetAllDevices()) {
            if (capability->GetKind() != kHallsKind)
                entries.push_back({capability->GetId(), QString::fromStdString(capability->GetDisplayName())});
        }
        return true;
    }
    return false;
}

bool MotorEditor::acceptEnumParam(int id, int value)
{
    if (motor_ == nullptr)
        return false;
    if (id == kMotorType) {
        if (MotorTypeName(value) == nullptr)
            return false;
        ChooseMotorType(value);
        return true;
    }
    if (id == kCommutationFeedback)
        return ChooseCommutationFeedback(value);
    return false;
}

void MotorEditor::ChooseMotorType(int value)
{
    const MotorTypeRow& row = *MotorTypeName(value);
    model::DriveModel& model = *GetModel1();
    auto& configuration = model.GetControl().driveConfiguration;
    const int oldLinear = motor_->linear;
    const int oldType = motor_->GetMotorType();

    motor_->SetMotorType(ModelMotorTypeOf(value));
    motor_->linear = row.linear;
    motor_->commutated = row.brushless;

    if (motor_->GetMotorType() == electrical::MotorType::Brushed) {
        // A brushed motor reads its feedback on the primary port; an encoder goes there when
        // nothing serves the motor feedback yet.
        configuration.SetControlSource(kMotorFeedbackSlot, ControlSource(Encoder, 0));
        if (MotorFeedbackDevice(model) == nullptr) {
            auto device = model::CreateDevice(kFeedbackDeviceType, kIncrementalSubtype, 0,
                                              &model.GetDigital().GetSignalSet(), nullptr);
            model.GetElectrical().GetDeviceSet().AddDevice(std::move(device), model::DriveModel::kDriveLevel);
        }
    }
    const bool linear = motorfields::IsLinear(*motor_);
    motor_->maxSpeed = linear ? 100.0 : 1000.0;
    motor_->peakCurrent = model.GetElectrical().GetPowerBoard().ratedPeakCurrent;
    motor_->continuousCurrent = model.GetElectrical().GetPowerBoard().ratedContinuousCurrent;
    if (oldLinear != motor_->linear) {
        motorfields::PolePairs(*motor_) = 1.0;
        namespace units = transfer::units;
        motorfields::SetSpeedUnit(*motor_,
                                  linear ? units::CatalogueUnit(U::Metre).Divide(units::CatalogueUnit(U::Second))
                                         : units::CatalogueUnit(U::Revolution).Divide(units::CatalogueUnit(U::Minute)));
        motorfields::PositionUnit(*motor_) = linear ? U::Millimetre : U::Revolution;
        GetTransferSet()->TransferFromCache(transfer::kFeedbackGroup, 1);
    }
    if (auto* feedback = MotorFeedbackDevice(model)) {
        feedback->SetFeedbackPolarity(1);
        feedback->SetCommutationPolarity(1);
        feedback->SetResolution(100.0);
        feedback->DeleteSensors();
        if (auto* absolute = dynamic_cast<model::Device_Feedback_DigitalAbsoluteEncoder*>(feedback)) {
            absolute->SetSingleTurnResolution(16);
            absolute->SetSingleTurnDataWidth(16);
            absolute->SetMultiTurnResolution(0);
            absolute->SetMultiTurnDataWidth(0);
            absolute->SetSingleTurnReservedBits(0);
            absolute->SetMultiTurnReservedBits(0);
            absolute->SetCountsPerUnit(1024.0);
        }
    }
    if (oldType != motor_->GetMotorType() && configuration.GetControlSource(kMotorFeedbackSlot).GetKind() == Encoder) {
        if (motor_->GetMotorType() == electrical::MotorType::Brushless)
            UseHallsAsFactory(model);
        UpdateCommutationType(GetDriveController(), model, *GetTransferSet());
    }
}

void MotorEditor::UseHallsAsFactory(model::DriveModel& model)
{
    // A brushless motor on an incremental encoder commutates on the drive's Hall sensors, as the
    // drive leaves the factory: a motor before it (an induction motor has none) may have let them go.
    if (transfer::ResolveFeedbackObject(GetDriveController(), 1, kMotorFeedbackSlot).instance != 1 ||
        !electrical::HasCommutationInputs(model))
        return;
    model::Device* device = nullptr;
    if (electrical::GetCommutationSource(model, device).GetKind() == model::control::SourceKind::None)
        electrical::SyncCommutationSignals(model);
    const ControlSource halls = electrical::GetCommutationSource(model, device);
    if (halls.GetKind() != model::control::SourceKind::None)
        model.GetControl().driveConfiguration.SetControlSource(kCommutationSlot, halls);
}

bool MotorEditor::ChooseCommutationFeedback(int capabilityId)
{
    auto* resources = motion::host::HostResources::Find(GetDriveController());
    const auto* capability = resources != nullptr && resources->GetConfigVersion() != nullptr
                                 ? resources->GetConfigVersion()->FindCapability(capabilityId)
                                 : nullptr;
    if (capability == nullptr || !capability->GetCommandSource()) {
        setMessage(QStringLiteral("Target Commutation Feedback object not found"));
        return false;
    }
    model::DriveModel& model = *GetModel1();
    auto& configuration = model.GetControl().driveConfiguration;
    const ControlSource source(capability->GetCommandSource()->sourceType, capability->GetCommandSource()->index);
    const ControlSource& present = configuration.GetControlSource(kMotorFeedbackSlot);
    // The commutation source follows the motor feedback to the new port.
    if (capability->GetKind() == 1 && source.GetKind() == present.GetKind() &&
        source.GetNumber() != present.GetNumber() &&
        configuration.GetControlSource(kCommutationSlot).GetKind() != model::control::SourceKind::None) {
        ControlSource commutation = configuration.GetControlSource(kCommutationSlot);
        commutation.SetNumber(source.GetNumber());
        configuration.SetControlSource(kCommutationSlot, commutation);
    }
    configuration.SetControlSource(kMotorFeedbackSlot, source);
    EnsureFeedbackDevice(*capability, kMotorFeedbackSlot, model, *GetTransferSet(), resources->GetConfigVersion());
    UpdateCommutationType(GetDriveController(), model, *GetTransferSet());
    return true;
}

bool MotorEditor::CheckRequiredValues()
{
    if (motor_ == nullptr)
        return false;
    QStringList names;
    if (motor_->maxSpeed == 0.0)
        names << QStringLiteral("Max Speed");
    if (motor_->GetMotorType() != electrical::MotorType::ACInduction && motor_->continuousCurrent == 0.0)
        names << QStringLiteral("Continuous Current");
    if (motor_->peakCurrent == 0.0)
        names << QStringLiteral("Peak Current");
    // A serial encoder's object keeps the resistance and inductance from one step of its format
    // up: the 0 of a new motor (and of the drive's factory) cannot be written, and the whole motor
    // group would be refused.
    if (motor_->GetMotorType() != electrical::MotorType::ACInduction &&
        transfer::MotorDataObject(GetDriveController(), 1) == motion::drive::config::kSerialEncoderConfig) {
        if (motor_->GetDynamics().electricalValue1 == 0.0)
            names << QStringLiteral("Motor Resistance");
        if (motor_->GetDynamics().electricalValue2 == 0.0)
            names << QStringLiteral("Motor Inductance");
    }
    if (names.isEmpty())
        return true;
    QString text;
    for (int i = 0; i < names.size(); ++i)
        text += (i == 0 ? QString() : QStringLiteral(", ")) + names[i] + QLatin1Char(' ');
    setMessage(text + QStringLiteral("should not be set to 0."));
    return false;
}

}  // namespace jov::setup::qor
