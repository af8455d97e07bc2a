#pragma once

namespace jov::motion::drive::model {

// Slots of the drive-level configuration (DriveModel::kDriveLevel) by what they source.
inline constexpr int kCommandSource = 0;
inline constexpr int kPositionFeedbackSource = 3;
inline constexpr int kVelocityFeedbackSource = 4;

}  // namespace jov::motion::drive::model
