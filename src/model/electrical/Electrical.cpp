/*
 * Copies and compares the electrical part of a drive model, and replaces its commutation or
 * feedback device. The commutation is owned here and duplicated through CopyCommutation, so two
 * models do not share one.
 */
#include "model/electrical/Electrical.h"

namespace jov::motion::drive::model {

Electrical::Electrical() = default;

Electrical::~Electrical() = default;

void Electrical::Assign(const Electrical& other)
{
    if (this == &other) {
        return;
    }
    commutation_ = electrical::CopyCommutation(other.commutation_.get());
    devices_ = other.devices_;
    motor_.Assign(other.motor_);
    powerBoard_ = other.powerBoard_;
    servoTiming_ = other.servoTiming_;
}

bool Electrical::Equals(const Electrical& other) const
{
    return devices_ == other.devices_ && motor_ == other.motor_ && powerBoard_ == other.powerBoard_ &&
           servoTiming_ == other.servoTiming_;
}

void Electrical::SetCommutation(const electrical::Commutation* commutation)
{
    // The old object is destroyed, so pointers obtained earlier from GetCommutation dangle after
    // this call.
    commutation_ = electrical::CopyCommutation(commutation);
}

void Electrical::SetFeedbackDevice(const Device& device)
{
    const digital::ControlSignal* signal = device.GetPrimarySignal();
    // A device without a primary signal counts as encoder 1, as does one on signal number 3.
    const std::int32_t encoder = signal != nullptr && signal->GetNumber() == 0 ? 0 : 1;
    devices_.RemoveDevicesForSource(control::ControlSource(control::SourceKind::Encoder, encoder));
    devices_.AddDevice(device.Clone(), DeviceSet::kDriveLevel);
}

}  // namespace jov::motion::drive::model
