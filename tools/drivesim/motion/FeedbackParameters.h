#pragma once

#include <array>

// Where a drive keeps the feedback it is set up with, shared by the factory set-ups of its
// encoders.
namespace jov::motion::drivesim {

// The drive control object's source codes: the loop feedback of both command configurations
// (velocity, then position) and the commutation source.
inline constexpr int kDriveControl = 47;
inline constexpr std::array<int, 2> kVelocityFeedbackCodes{5, 6};
inline constexpr std::array<int, 2> kPositionFeedbackCodes{7, 8};
inline constexpr int kCommutationSourceCode = 32;

// The motor as an encoder's object holds it.
inline constexpr int kPolePairs = 2;
inline constexpr int kResistance = 3;
inline constexpr int kInductance = 4;

}  // namespace jov::motion::drivesim
