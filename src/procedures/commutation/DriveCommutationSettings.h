#pragma once

#include "procedures/commutation/CommutationSettings.h"

namespace jov::motion::host {
class HostResources;
}

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::host::AutoComm {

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
