#pragma once

#include "model/DriveModel.h"

#include <memory>

namespace jov::motion::drive::model {

// The identity of a drive in the registry: the address of its drive controller. The model layer
// never dereferences it.
using DriveKey = const void*;

// Model slots.
inline constexpr int kReferenceModel = 0;  // mirrors the parameter cache
inline constexpr int kWorkingModel = 1;    // what forms and procedures change

// The drive's model of the slot, created on first use; the first call of the process registers
// the unit catalogue. The same drive and slot give the same model until the drive is released.
// The model is shared: a thread still holding it after a release keeps a valid (but no longer
// registered) model. Safe to call from any thread. Throws std::invalid_argument for a slot other
// than 0 or 1.
std::shared_ptr<DriveModel> GetDriveModel(DriveKey drive, int slot);
// Drops both models of the drive; other drives keep theirs.
void ReleaseDriveModels(DriveKey drive);
// Drops every model and unregisters the unit catalogue (application exit); nothing when no model
// was ever requested.
void ReleaseAllDriveModels();

}  // namespace jov::motion::drive::model
