#pragma once

#include "procedures/commutation/CommutationSettings.h"

#include <memory>

namespace jov::motion::host {
class HostResources;
}

namespace jov::motion::drive::model {
class DriveModel;
class Device_Feedback;
}  // namespace jov::motion::drive::model

namespace jov::motion::host::AutoComm {

// The drive's working model (slot 1). Throws AutoCommException (2) for a drive without one.
std::shared_ptr<drive::model::DriveModel> WorkingModelOf(HostResources* drive);
// The feedback device the drive commutates with (drive-level source slot 6), or nullptr.
drive::model::Device_Feedback* CommutationFeedbackOf(const drive::model::DriveModel& model);
// The motor commutates on a digital absolute encoder and the drive's phase detection, which finds
// the encoder's phase at start-up, is switched off (its event action's response is disabled).
bool PhaseDetectionDisabled(const drive::model::DriveModel& model);

// How the drive's working model (slot 1) says the motor is commutated: the
// expected configuration of a commutation run. Throws AutoCommException.
CommutationSettings BuildSettings(HostResources* drive);
CommutationSettings BuildSettings(const drive::model::DriveModel& model);

// Writes the record into the working model and stores the groups it touches
// into the parameter cache; true when done. Throws AutoCommException: 2 or 3
// for a record the model cannot take, 5 when a group was not stored.
bool ApplySettings(HostResources* drive, const CommutationSettings& settings);
// The model part of ApplySettings: nothing is stored.
void ApplySettingsToModel(drive::model::DriveModel& model, const CommutationSettings& settings);

}  // namespace jov::motion::host::AutoComm
