#pragma once

#include "model/DriveModel.h"
#include "model/control/ControlSource.h"

#include <cstdint>

namespace jov::motion::drive::model::electrical {

// Rules that keep a drive model's commutation consistent with its motor, its feedback device and
// its hall signals. Drive-level source 6 is the commutation feedback, source 7 the hall sensor.

// The source of the drive-level device serving commutation sensor 0 or 1 (in that order), and
// that device; the none source (device untouched) when there is none.
control::ControlSource GetCommutationSource(const DriveModel& model, Device*& device);
// Drive-level source 7 is a commutation sensor.
bool IsHallCommutationSource(const DriveModel& model);
// The board has commutation input 0 or 1; otherwise source 7 is reset to none.
bool HasCommutationInputs(DriveModel& model);
// Binds a hall sensor (commutation-sensor device, 60-degree halls) to the commutation input of
// the feedback's number when none is bound there, and enables hall registration (channel 1).
void SyncCommutationSignals(DriveModel& model);
// Carries an incremental encoder's index into an incremental sinusoidal commutation.
void ApplyEncoderToCommutation(DriveModel& model);
// Adjusts the registration of an incremental commutation to the encoder's index.
void AdjustIncrementalCommutation(DriveModel& model);
// Installs a new commutation of the type and, for an electronically commutated magnet or stepper
// motor, binds the halls and the encoder; the registration source follows.
void ApplyCommutationType(DriveModel& model, std::int32_t type);

}  // namespace jov::motion::drive::model::electrical
