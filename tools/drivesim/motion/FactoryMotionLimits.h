#pragma once

namespace jov::motion::drivesim {

class CatalogueDictionary;
struct SimulationSettings;

// The limits a drive sold with its motor leaves the factory with, matched to that motor (its
// speed at full bus voltage and its feedback's counts a turn), in whichever objects the version
// keeps them:
// - velocity: the over-speed limit at the motor's speed (its data's maximum speed), the positive
//   and negative target velocity limits a tenth below it, the velocity following-error window at
//   half of it, the zero-velocity and at-velocity windows at a half and one per cent of it;
// - position: the in-home and in-position windows at a hundredth of a turn, the following-error
//   window the drive trips at (the hardware's), the measured and target position limits at the
//   ends of the 32-bit count with the position limits switched off;
// - homing: the switch search at a twentieth of the speed, the zero search at a hundredth, an
//   acceleration that reaches the speed in a second;
// - current: the peak current held for 2 s, then folded back to the continuous limit over 1 s;
// - quick stop: from the motor's speed to rest in a tenth of a second, in either mode;
// - bus voltage: nominal at the board's rating, the over- and under-voltage limits at its trips.
// Feedback direction "Standard" for both gain sets of the velocity and position loops.
void WriteMotionLimits(CatalogueDictionary& dictionary, const SimulationSettings& settings);

}  // namespace jov::motion::drivesim
