#include "gui/motor/CommutationEditor.h"

#include "app/session/FormTransaction.h"
#include "control/commanders/HomeCommander.h"
#include "control/commanders/MotionEngineCommander.h"
#include "framework/IFormSession.h"
#include "gui/motor/FeedbackDeviceRoutines.h"
#include "gui/motor/GroupWriteFailure.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"
#include "model/electrical/Commutation.h"
#include "model/electrical/CommutationRules.h"
#include "transfer/FeedbackObject.h"
#include "transfer/TransferGroups.h"
#include "transfer/TransferSet.h"

#include <array>
#include <numbers>

namespace jov::setup::qor {

namespace {

namespace electrical = motion::drive::model::electrical;
namespace model = motion::drive::model;
namespace transfer = motion::drive::transfer;
using model::control::ControlSource;
namespace SourceKind = model::control::SourceKind;

constexpr int kHallChannel = 1;
constexpr int kStepperDynamics = 2;
constexpr int kMagnetDynamics = 0;
constexpr int kIncrementalDeviceType = 1;
// The registration method of an incremental sinusoidal commutation that aligns at start-up.
constexpr int kStartupRegistration = 2;

struct CommutationChoice {
    int value;
    const char* text;
};
constexpr std::array<CommutationChoice, 3> kHallMethods{{{0, "60"}, {1, "120"}, {2, "Other"}}};
constexpr std::array<CommutationChoice, 6> kPhasePairs{
    {{0, "B and C"}, {1, "B and A"}, {2, "C and A"}, {3, "C and B"}, {4, "A and B"}, {5, "A and C"}}};
// A brushed commutation's phase pair outside these reads as 3.
bool IsNamedPhasePair(int value)
{
    return value == 0 || value == 1 || value == 2 || value == 4 || value == 5;
}

model::Device_Simple_CommutationSensor* SensorDevice(model::DriveModel& model)
{
    model::Device* device = nullptr;
    electrical::GetCommutationSource(model, device);
    return dynamic_cast<model::Device_Simple_CommutationSensor*>(device);
}

}  // namespace

CommutationEditor::CommutationEditor(mfcext::mvc::IFormSession& session) : TransferEditor(session)
{}

CommutationEditor::~CommutationEditor() = default;

int CommutationEditor::GetTransferIndex(int)
{
    return transfer::kMotorGroup;
}

bool CommutationEditor::initialize()
{
    if (GetTransferSet() == nullptr || GetModel1() == nullptr)
        return false;
    // The control board group tells which Hall inputs the drive has; without it no Hall sensor
    // could be bound.
    for (int group :
         {transfer::kControlBoardGroup, transfer::kPolePhaseSourceGroup, transfer::kControlBoardFirmwareGroup,
          transfer::kDriveConfigurationGroup, transfer::kFeedbackGroup, transfer::kCommutationGroup,
          transfer::kCurrentLoopGroup, transfer::kEventsGroup, transfer::kStartupOptionsGroup})
        GetTransferSet()->EnsureTransfer(group);
    configuration_ = &GetModel1()->GetControl().driveConfiguration;
    return true;
}

bool CommutationEditor::IsBrushlessMotor() const
{
    const auto& motor = GetModel1()->GetElectrical().GetMotor();
    return motor.GetDynamics().GetKind() == kMagnetDynamics && motor.commutated == 1;
}

bool CommutationEditor::IsStepperMotor() const
{
    const auto& motor = GetModel1()->GetElectrical().GetMotor();
    return motor.GetDynamics().GetKind() == kStepperDynamics && motor.commutated == 1;
}

bool CommutationEditor::IsCommutationSensorSource(int slot) const
{
    return configuration_ != nullptr &&
           configuration_->GetControlSource(slot).GetKind() == SourceKind::CommutationSensor;
}

bool CommutationEditor::apply()
{
    if (GetSession() == nullptr)
        return false;
    if (IsStepperMotor())
        configuration_->SetControlSource(kCommutationSlot, ControlSource::NoSource());
    using Step = mfcext::mvc::FormTransaction::Step;
    mfcext::mvc::FormTransaction::Plan plan;
    plan.steps.push_back({Step::Kind::Write, transfer::kMotorGroup, true, false, false});
    for (int group : {transfer::kDriveConfigurationGroup, transfer::kCommutationGroup, transfer::kPolePhaseSourceGroup,
                      transfer::kStartupOptionsGroup})
        plan.steps.push_back({Step::Kind::Write, group, false, false, false});
    plan.editKinds.clear();
    plan.changedGroups.clear();
    const auto outcome = mfcext::mvc::FormTransaction(*GetSession()).Apply(plan);
    // The form says which group the drive kept.
    setMessage(GroupWriteFailure(outcome));
    return outcome.Succeeded();
}

bool CommutationEditor::discardChanges()
{
    if (GetTransferSet() == nullptr)
        return false;
    GetTransferSet()->SyncTransfer(transfer::kCommutationGroup);
    GetTransferSet()->SyncTransfer(transfer::kPolePhaseSourceGroup);
    return true;
}

bool CommutationEditor::isValid()
{
    return GetTransferSet() != nullptr && GetTransferSet()->NotifyChanged(transfer::kMotorGroup);
}

bool CommutationEditor::getEnumEntries(int id, EnumEntries& entries)
{
    entries.clear();
    if (id == kHallMethod) {
        for (const auto& choice : kHallMethods)
            entries.push_back({choice.value, QString::fromLatin1(choice.text)});
        return true;
    }
    if (id == kPhasePair) {
        for (const auto& choice : kPhasePairs)
            entries.push_back({choice.value, QString::fromLatin1(choice.text)});
        return true;
    }
    return false;
}

bool CommutationEditor::getEnumParam(int id, int& value)
{
    if (GetModel1() == nullptr)
        return false;
    if (id == kHallMethod) {
        const auto* sensor = SensorDevice(*GetModel1());
        value = sensor != nullptr ? sensor->GetMethod() : -1;
        return true;
    }
    if (id == kPhasePair) {
        if (IsBrushlessMotor())
            return true;
        value = 3;
        const auto* brushed =
            dynamic_cast<const electrical::BrushedCommutation*>(GetModel1()->GetElectrical().GetCommutation());
        if (brushed != nullptr && IsNamedPhasePair(brushed->GetBrushedMethod()))
            value = brushed->GetBrushedMethod();
        return true;
    }
    return false;
}

bool CommutationEditor::acceptEnumParam(int id, int value)
{
    if (GetModel1() == nullptr)
        return false;
    if (id == kHallMethod) {
        auto* sensor = SensorDevice(*GetModel1());
        if (sensor == nullptr || value < 0 || value > 2)
            return false;
        sensor->SetMethod(value);
        return true;
    }
    if (id == kPhasePair) {
        auto* brushed = dynamic_cast<electrical::BrushedCommutation*>(GetModel1()->GetElectrical().GetCommutation());
        if (IsBrushlessMotor() || brushed == nullptr)
            return false;
        brushed->SetBrushedMethod(IsNamedPhasePair(value) ? value : 3);
        return true;
    }
    return false;
}

bool CommutationEditor::getIntParam(int id, int& value)
{
    value = 0;
    if (GetModel1() == nullptr)
        return false;
    if (id == kSinusoidal) {
        const auto* commutation = GetModel1()->GetElectrical().GetCommutation();
        value = commutation != nullptr && commutation->GetType() == electrical::CommutationType::Trapezoidal ? 0 : 1;
        return true;
    }
    if (id != kHallSensor)
        return false;
    if (IsBrushlessMotor())
        value = IsCommutationSensorSource(kCommutationSlot) ? 1 : 0;
    else
        value = configuration_->GetControlSource(kMotorFeedbackSlot).GetKind() == SourceKind::None ||
                        IsCommutationSensorSource(4)
                    ? 1
                    : 0;
    if (sensorChoice_ == -1) {
        sensorChoice_ = value == 1 ? 1 : 0;
        model::Device* device = nullptr;
        configuration_->SetControlSource(kCommutationSlot, value == 1
                                                               ? electrical::GetCommutationSource(*GetModel1(), device)
                                                               : ControlSource::NoSource());
    }
    return true;
}

bool CommutationEditor::acceptIntParam(int id, int value)
{
    if (GetModel1() == nullptr)
        return false;
    if (id == kHallSensor)
        return AcceptHallSensor(value);
    if (id == kSinusoidal)
        return AcceptCommutationType(value);
    return false;
}

bool CommutationEditor::AcceptHallSensor(int value)
{
    if (!IsBrushlessMotor())
        return false;
    model::DriveModel& drive = *GetModel1();
    if (value == 0) {
        if (configuration_->GetControlSource(kMotorFeedbackSlot).GetKind() == SourceKind::None) {
            setMessage(QStringLiteral("Cannot disable both encoder and commutation sensor."));
            return false;
        }
        if (IsCommutationSensorSource(4)) {
            setMessage(QStringLiteral("Commutation sensor is used for velocity feedback."));
            return false;
        }
    }
    const bool on = value == 1;
    model::Device* present = nullptr;
    electrical::GetCommutationSource(drive, present);
    if (!on && dynamic_cast<model::Device_Simple_CommutationSensor*>(present) != nullptr)
        clearedSensor_ = present->Clone();
    sensorChoice_ = on ? 1 : 0;
    configuration_->SetControlSource(
        kCommutationSlot, on ? ControlSource(SourceKind::CommutationSensor,
                                             configuration_->GetControlSource(kMotorFeedbackSlot).GetNumber())
                             : ControlSource::NoSource());
    auto* commutation = drive.GetElectrical().GetCommutation();
    if (auto* incremental = dynamic_cast<electrical::IncrementalCommutation*>(commutation)) {
        incremental->GetChannel(kHallChannel)->SetEnabled(on);
        if (!incremental->GetIndexUsed())
            incremental->SetOptionWord(on ? 1 : 0);
    }
    if (commutation != nullptr && commutation->GetType() == electrical::CommutationType::IncrementalSinusoidal) {
        auto* encoder = dynamic_cast<model::Device_Feedback_Encoder*>(
            drive.GetDevice(kMotorFeedbackSlot, model::DriveModel::kDriveLevel));
        auto* sinusoidal = dynamic_cast<electrical::IncrementalSinusoidalCommutation*>(commutation);
        if (encoder != nullptr && sinusoidal != nullptr) {
            if (!on && !encoder->UsesIndex())
                sinusoidal->SetRegistrationMethod(kStartupRegistration);
            else if (on && sinusoidal->GetRegistrationMethod() == kStartupRegistration)
                electrical::AdjustIncrementalCommutation(drive);
        }
    }
    if (on) {
        electrical::SyncCommutationSignals(drive);
        RestoreClearedSensor(present);
        drive.GetControl().startupOptions.startupPhaseDetect = 0;
    } else if (commutation != nullptr && commutation->GetType() == electrical::CommutationType::Trapezoidal) {
        // Trapezoidal commutation needs the Halls.
        electrical::ApplyCommutationType(drive, electrical::CommutationType::IncrementalSinusoidal);
        electrical::AdjustIncrementalCommutation(drive);
    }
    return true;
}

bool CommutationEditor::ClearingForgetsHallTable()
{
    // Clearing is refused without another motor feedback, or while the Halls feed the velocity loop.
    if (GetModel1() == nullptr || configuration_ == nullptr || !IsBrushlessMotor() ||
        !IsCommutationSensorSource(kCommutationSlot) ||
        configuration_->GetControlSource(kMotorFeedbackSlot).GetKind() == SourceKind::None ||
        IsCommutationSensorSource(4))
        return false;
    const auto* sensor = SensorDevice(*GetModel1());
    return sensor != nullptr && sensor->GetHallMask() != 0;
}

void CommutationEditor::RestoreClearedSensor(const model::Device* before)
{
    const auto* cleared = dynamic_cast<const model::Device_Simple_CommutationSensor*>(clearedSensor_.get());
    model::Device* device = nullptr;
    electrical::GetCommutationSource(*GetModel1(), device);
    auto* sensor = dynamic_cast<model::Device_Simple_CommutationSensor*>(device);
    // Only a sensor made afresh for the box takes the old one's Hall data; one the drive still
    // describes is kept as it is.
    if (cleared == nullptr || sensor == nullptr || sensor == before)
        return;
    sensor->SetMethod(cleared->GetMethod());
    sensor->SetHallMask(cleared->GetHallMask());
    if (cleared->GetMethod() != electrical::PolePhaseCommutation::kCustom)
        sensor->SetSequence(cleared->GetSequence());
    for (int state = 0; state < electrical::PolePhaseCommutation::kStateCount; ++state)
        sensor->SetHallAngle(state, cleared->GetHallAngle(state));
}

bool CommutationEditor::AcceptCommutationType(int value)
{
    model::DriveModel& drive = *GetModel1();
    auto* sensor = SensorDevice(drive);
    if (sensor == nullptr)
        return false;
    sensor->SetMethod(electrical::PolePhaseCommutation::kHalls120);
    int type = electrical::CommutationType::Trapezoidal;
    if (value != 0) {
        const auto feedback = transfer::ResolveFeedbackObject(GetDriveController(), 1, kMotorFeedbackSlot);
        const bool encoder = configuration_->GetControlSource(kMotorFeedbackSlot).GetKind() == SourceKind::Encoder;
        type = encoder && feedback.deviceType == kIncrementalDeviceType
                   ? electrical::CommutationType::IncrementalSinusoidal
                   : electrical::CommutationType::AbsoluteSinusoidal;
    }
    electrical::ApplyCommutationType(drive, type);
    electrical::AdjustIncrementalCommutation(drive);
    return true;
}

bool CommutationEditor::RestoreDefaults()
{
    if (configuration_ == nullptr || !IsCommutationSensorSource(kCommutationSlot))
        return false;
    model::DriveModel& drive = *GetModel1();
    auto* sensor = SensorDevice(drive);
    if (sensor == nullptr)
        return false;
    using PP = electrical::PolePhaseCommutation;
    auto* incremental = dynamic_cast<electrical::IncrementalCommutation*>(drive.GetElectrical().GetCommutation());
    const auto setChannel = [incremental](double first, double second) {
        if (incremental == nullptr)
            return;
        incremental->GetChannel(kHallChannel)->SetAngle(0, first);
        incremental->GetChannel(kHallChannel)->SetAngle(1, second);
    };
    switch (sensor->GetMethod()) {
        case PP::kHalls120:
            // Switching away and back has the device compute its table again.
            sensor->SetMethod(PP::kCustom);
            sensor->SetMethod(PP::kHalls120);
            setChannel(4.0 * std::numbers::pi / 3.0, std::numbers::pi / 3.0);
            break;
        case PP::kHalls60:
            sensor->SetMethod(PP::kCustom);
            sensor->SetMethod(PP::kHalls60);
            setChannel(0.0, std::numbers::pi);
            break;
        default: sensor->SetMethod(PP::kHalls120); break;
    }
    setModified(true);
    return true;
}

motion::host::control::MotionEngineCommander& CommutationEditor::GetMotionEngineCommander()
{
    if (!engine_)
        engine_ = std::make_unique<motion::host::control::MotionEngineCommander>(GetDriveController());
    return *engine_;
}

motion::host::control::HomeCommander& CommutationEditor::GetHomeCommander()
{
    if (!home_) {
        home_ = std::make_unique<motion::host::control::HomeCommander>(GetDriveController());
        home_->SetMotionEngine(&GetMotionEngineCommander());
    }
    return *home_;
}

}  // namespace jov::setup::qor
