/*
 * Derives commutation settings from the rest of the drive model and writes them back into it.
 * ApplyCommutationType is the full path: it installs a new commutation, has SyncCommutationSignals
 * bind the halls and enable channel 1, resets the registration method, lets
 * ApplyEncoderToCommutation choose a method from the hall source and the encoder index, and
 * finally sets the registration source. The order matters, because later steps read what earlier
 * ones wrote. No state is kept here; it all lives in the DriveModel passed in.
 */
#include "model/electrical/CommutationRules.h"

#include "model/devices/DeviceFactory.h"
#include "model/devices/FeedbackDevices.h"
#include "model/devices/SimpleDevices.h"

namespace jov::motion::drive::model::electrical {

using control::ControlSource;
namespace SourceKind = control::SourceKind;
namespace SignalKind = digital::SignalKind;

namespace {

constexpr int kFeedbackSlot = 6;
constexpr int kHallSlot = 7;

const Device_Feedback_Encoder* FeedbackEncoder(const DriveModel& model)
{
    // The cast gives null for a device of another class, and callers take null as having no
    // encoder.
    return dynamic_cast<const Device_Feedback_Encoder*>(model.GetDevice(kFeedbackSlot, DriveModel::kDriveLevel));
}

bool HasCommutationInput(const DriveModel& model)
{
    const SignalSet& signals = model.GetDigital().GetSignalSet();
    return signals.FindSignal(SignalKind::CommutationInput, 0) != nullptr ||
           signals.FindSignal(SignalKind::CommutationInput, 1) != nullptr;
}

}  // namespace

ControlSource GetCommutationSource(const DriveModel& model, Device*& device)
{
    for (const std::int32_t number : {0, 1}) {
        const ControlSource source(SourceKind::CommutationSensor, number);
        if (Device* found = model.GetElectrical().GetDeviceSet().GetDevice(source, DeviceSet::kDriveLevel)) {
            device = found;
            return source;
        }
    }
    return ControlSource::NoSource();
}

bool IsHallCommutationSource(const DriveModel& model)
{
    return model.GetControl().driveConfiguration.GetControlSource(kHallSlot).GetKind() == SourceKind::CommutationSensor;
}

bool HasCommutationInputs(DriveModel& model)
{
    if (HasCommutationInput(model)) {
        return true;
    }
    model.GetControl().driveConfiguration.SetControlSource(kHallSlot, ControlSource::NoSource());
    return false;
}

void SyncCommutationSignals(DriveModel& model)
{
    DriveConfiguration& configuration = model.GetControl().driveConfiguration;
    const ControlSource feedback = configuration.GetControlSource(kFeedbackSlot);
    if (HasCommutationInput(model)) {
        DeviceSet& devices = model.GetElectrical().GetDeviceSet();
        // The key carries the feedback source's number, so feedback 1 looks for commutation input
        // 1.
        const digital::ControlSignal key(SignalKind::CommutationInput, feedback.GetNumber());
        const Device* bound = devices.FindDeviceBySignal(&key, DeviceSet::kDriveLevel);
        const digital::ControlSignal* primary = bound ? bound->GetPrimarySignal() : nullptr;
        if (primary == nullptr || primary->GetNumber() != feedback.GetNumber()) {
            std::unique_ptr<Device> sensor = CreateDevice(DeviceType::CommutationSensor, 0, feedback.GetNumber(),
                                                          &model.GetDigital().GetSignalSet(), nullptr);
            // The method is set before AddDevice, since the move hands the sensor over and leaves
            // this pointer empty.
            static_cast<Device_Simple_CommutationSensor&>(*sensor).SetMethod(PolePhaseCommutation::kHalls60);
            devices.AddDevice(std::move(sensor), DeviceSet::kDriveLevel);
        }
    } else {
        configuration.SetControlSource(kHallSlot, ControlSource::NoSource());
    }
    // Runs whichever branch was taken, and must come before ApplyEncoderToCommutation, which reads
    // this flag to choose method 1.
    if (auto* incremental = dynamic_cast<IncrementalCommutation*>(model.GetElectrical().GetCommutation())) {
        incremental->GetChannel(1)->SetEnabled(true);
    }
}

void ApplyEncoderToCommutation(DriveModel& model)
{
    const Device_Feedback_Encoder* encoder = FeedbackEncoder(model);
    auto* commutation = dynamic_cast<IncrementalSinusoidalCommutation*>(model.GetElectrical().GetCommutation());
    if (encoder == nullptr || commutation == nullptr) {
        return;
    }
    const bool index = encoder->GetUseIndex() != 0;
    const bool hallSource = IsHallCommutationSource(model);
    commutation->SetRegistrationState(1);
    if (hallSource || index) {
        const bool hallChannel = commutation->GetChannel(1)->enabled;
        // With neither channel enabled the method keeps its earlier value, and registration
        // becomes active below just when that value is already 1.
        if (hallChannel || commutation->GetChannel(2)->enabled) {
            commutation->SetRegistrationMethodValue(1);
            commutation->SetHallRegistration(hallChannel);
        }
        commutation->SetRegistrationActive(commutation->GetRegistrationMethod() == 1);
        if (hallChannel) {
            commutation->SetHallRegistration(true);
        }
        // Without a hall source this branch is reached through the index alone, so the flag equals
        // index either way: halls without an index give false, an index without halls gives true.
        commutation->SetOptionByte(hallSource ? index : true);
        return;
    }
    commutation->SetRegistrationState(0);
    // Neither halls nor index: method 2 remains, and the flags are cleared one by one because
    // SetRegistrationMethodValue does not touch them.
    commutation->SetRegistrationMethodValue(2);
    commutation->SetRegistrationActive(false);
    commutation->SetHallRegistration(false);
    commutation->SetOptionByte(false);
}

void AdjustIncrementalCommutation(DriveModel& model)
{
    const Device_Feedback_Encoder* encoder = FeedbackEncoder(model);
    const bool index = encoder != nullptr && encoder->GetUseIndex() != 0;
    Commutation* commutation = model.GetElectrical().GetCommutation();
    if (commutation == nullptr) {
        return;
    }
    if (auto* sinusoidal = dynamic_cast<IncrementalSinusoidalCommutation*>(commutation)) {
        // Unlike ApplyEncoderToCommutation, this leaves registration inactive and the hall flag
        // off, and with neither halls nor index it changes nothing.
        if (IsHallCommutationSource(model) || index) {
            if (sinusoidal->GetChannel(1)->enabled || sinusoidal->GetChannel(2)->enabled) {
                sinusoidal->SetRegistrationMethodValue(1);
            }
            sinusoidal->SetOptionByte(index);
            sinusoidal->SetRegistrationActive(false);
            sinusoidal->SetHallRegistration(false);
        }
    } else if (auto* trapezoidal = dynamic_cast<TrapezoidalCommutation*>(commutation); trapezoidal && !index) {
        // The flag is cleared here but not set: with an encoder index present, a trapezoidal
        // commutation keeps its value.
        trapezoidal->SetOptionByte(false);
    }
}

void ApplyCommutationType(DriveModel& model, std::int32_t type)
{
    Electrical& electrical = model.GetElectrical();
    const std::unique_ptr<Commutation> created = CreateCommutation(type);
    // SetCommutation stores a copy, so later edits must go through electrical.GetCommutation() and
    // not through created. An unknown type gives null, which drops the current commutation and
    // ends the call.
    electrical.SetCommutation(created.get());
    if (electrical.GetCommutation() == nullptr) {
        return;
    }
    const Motor& motor = electrical.GetMotor();
    const std::int32_t kind = motor.GetDynamics().GetKind();
    if ((kind == MotorDynamics::kMagnet || kind == MotorDynamics::kStepper) && motor.commutated == 1) {
        SyncCommutationSignals(model);
        if (auto* sinusoidal = dynamic_cast<IncrementalSinusoidalCommutation*>(electrical.GetCommutation())) {
            // Method 0 stays in place when ApplyEncoderToCommutation finds no encoder and returns
            // early.
            sinusoidal->SetRegistrationMethod(0);
        } else if (auto* absolute =
                       dynamic_cast<AbsoluteSinusoidalMotorFrameCommutation*>(electrical.GetCommutation())) {
            absolute->SetRegistrationMethodValue(0);
        }
        ApplyEncoderToCommutation(model);
    }
    auto* incremental = dynamic_cast<IncrementalCommutation*>(electrical.GetCommutation());
    if (incremental != nullptr && type != CommutationType::Trapezoidal) {
        std::int32_t source = 0;
        // The index outranks the halls. For type 5 on a commutated magnet motor, an encoder with
        // an index gives 2 even if a hall source is set; a hall source without an index gives 1,
        // and neither gives 0.
        if (incremental->GetIndexUsed()) {
            source = 2;
        } else if (IsHallCommutationSource(model)) {
            source = 1;
        }
        incremental->SetOptionWord(source);
    }
}

}  // namespace jov::motion::drive::model::electrical
