#pragma once

namespace jov::motion::host {
class DriveController;
}
namespace jov::motion::drive::config {
class CapabilityDescriptor;
class ConfigVersion;
}  // namespace jov::motion::drive::config
namespace jov::motion::drive::model {
class DriveModel;
}
namespace jov::motion::drive::transfer {
class TransferSet;
}

namespace jov::setup::qor {

// Drive-level source slots of the motor and the device type of a feedback device.
inline constexpr int kMotorFeedbackSlot = 6;
inline constexpr int kCommutationSlot = 7;
inline constexpr int kFeedbackDeviceType = 11;

// What the motor and feedback forms share when the user picks a feedback capability for a
// drive-level source slot (3 position loop, 4 velocity loop, 6 motor feedback, 7 commutation).

// Makes sure the edited model has the feedback device the capability needs at `slot`: a device
// of the capability's class and port is created and the feedback group read again from the cache
// when the slot's device is not already that. Capabilities other than encoders need no device.
void EnsureFeedbackDevice(const motion::drive::config::CapabilityDescriptor& capability, int slot,
                          motion::drive::model::DriveModel& edited, motion::drive::transfer::TransferSet& transfers,
                          const motion::drive::config::ConfigVersion* version);

// The capability that serves drive-level source `slot` of the model; null when none does.
const motion::drive::config::CapabilityDescriptor*
CapabilityForSlot(const motion::drive::config::ConfigVersion& version, const motion::drive::model::DriveModel& model,
                  int slot);

// Whether a new encoder at `slot` on the primary feedback port changes the other loop
// feedback and commutation sources that the reference model has on that port.
bool PortChangeAffectsOtherSources(const motion::drive::model::DriveModel& edited,
                                   const motion::drive::model::DriveModel& reference, int slot);

// Clears the analog feedback device the drive's storage record keeps for the position loop or
// the velocity loop (drives from protocol index 15 on; others keep none) and writes the record to
// the drive when it is connected. False when the record could not be cleared or sent.
bool ClearFeedbackDeviceRecord(motion::host::DriveController* drive, bool position);

// Re-derives the commutation type of the edited model from its motor type and the motor
// feedback, then reads the commutation group again. Throws std::runtime_error
// "Unknown motor type: <n>" for a motor type the rule does not know.
void UpdateCommutationType(motion::host::DriveController* drive, motion::drive::model::DriveModel& edited,
                           motion::drive::transfer::TransferSet& transfers);

// The commutation a motor taken from the database or given another type needs: brushed motors
// lose their commutation source, induction motors get the induction commutation of the motor
// feedback's kind; commutated magnet and stepper motors keep theirs.
void UpdateDriveCommutation(motion::host::DriveController* drive, motion::drive::model::DriveModel& edited);

}  // namespace jov::setup::qor
