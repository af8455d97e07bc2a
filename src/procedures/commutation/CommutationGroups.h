#pragma once

// The parameter groups the commutation procedures load and store, by their
// index in the drive's transfer set.

namespace jov::motion::host::AutoComm::groups {

inline constexpr int kCommutation = 10;
inline constexpr int kCurrentIndication = 14;
inline constexpr int kCurrentLoop = 15;
inline constexpr int kDriveConfiguration = 18;
inline constexpr int kEvents = 20;
inline constexpr int kFeedback = 23;
inline constexpr int kMotor = 30;
inline constexpr int kPolePhaseSource = 34;
inline constexpr int kPositionLoop = 36;
inline constexpr int kVelocityLoop = 54;
inline constexpr int kWaveform = 58;

// What a commutation run may change, stored back in this order to undo it.
inline constexpr int kRestoreOrder[] = {kMotor,        kFeedback,        kDriveConfiguration, kPositionLoop,
                                        kVelocityLoop, kPolePhaseSource, kCommutation};

}  // namespace jov::motion::host::AutoComm::groups
