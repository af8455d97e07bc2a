#pragma once

#include <cstdint>

namespace jov::motion::drivesim {

class CatalogueDictionary;
struct DriveHardware;
struct SimulationSettings;

// What a drive whose motor has a serial absolute encoder reports in its
// capability word: the encoder's kind on the first feedback channel. 0 for a
// drive without one.
std::uint64_t SerialEncoderCapabilities(const DriveHardware& hardware);

// How such a drive comes from the factory: the serial encoder on port 0 is
// the position, velocity and commutation feedback (the drive configuration's
// source codes), and its object (126) describes it: interface and data bits
// as the drive reads the encoder, its counts a turn, sinusoidal commutation,
// and as null-torque angle the motor's electrical offset. Nothing for a drive
// without one.
void WriteSerialEncoderFeedback(CatalogueDictionary& dictionary, const SimulationSettings& settings);

}  // namespace jov::motion::drivesim
