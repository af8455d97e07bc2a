/*
 * Gives the commutation code short names for the parameter groups of the transfer layer, and fixes
 * the order in which a run's changes are stored back. Each group constant takes its value from the
 * transfer header, so a renumbering there carries over when this code is rebuilt. RestoreDrive
 * walks kRestoreOrder after it has put the saved model back, while the settings code loads and
 * stores its own selections of groups through the same names.
 */
#pragma once

#include "transfer/TransferGroups.h"

// The parameter groups the commutation procedures load and store.

namespace jov::motion::host::AutoComm::groups {

inline constexpr int kCommutation = jov::motion::drive::transfer::kCommutationGroup;
inline constexpr int kCurrentIndication = jov::motion::drive::transfer::kCurrentIndicationGroup;
inline constexpr int kCurrentLoop = jov::motion::drive::transfer::kCurrentLoopGroup;
inline constexpr int kDriveConfiguration = jov::motion::drive::transfer::kDriveConfigurationGroup;
inline constexpr int kEvents = jov::motion::drive::transfer::kEventsGroup;
inline constexpr int kFeedback = jov::motion::drive::transfer::kFeedbackGroup;
inline constexpr int kGainSet0 = jov::motion::drive::transfer::kGainSet0Group;
inline constexpr int kGainSet1 = jov::motion::drive::transfer::kGainSet1Group;
inline constexpr int kMotor = jov::motion::drive::transfer::kMotorGroup;
inline constexpr int kPolePhaseSource = jov::motion::drive::transfer::kPolePhaseSourceGroup;
inline constexpr int kPositionLoop = jov::motion::drive::transfer::kPositionLoopGroup;
inline constexpr int kVelocityLoop = jov::motion::drive::transfer::kVelocityLoopGroup;
inline constexpr int kWaveform = jov::motion::drive::transfer::kWaveformGroup;

// What a commutation run may change, stored back in this order to undo it.
inline constexpr int kRestoreOrder[] = {kMotor,        kFeedback,        kDriveConfiguration, kPositionLoop,
                                        kVelocityLoop, kPolePhaseSource, kCommutation};

}  // namespace jov::motion::host::AutoComm::groups
