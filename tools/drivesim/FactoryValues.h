#pragma once

namespace jov::motion::drivesim {

class CatalogueDictionary;

// A drive leaves the factory with a value in every stored parameter that its
// own checks take. A fresh value cache holds zeros, and zero is no value for
// some parameters (an encoder resolution, a gear ratio's input count, the
// action of a fault that must be acted on, a deceleration limit, a homing
// method); the drive starts those with the lowest value their check takes.
// Returns how many parameters it set.
int SetFactoryValues(CatalogueDictionary& dictionary);

}  // namespace jov::motion::drivesim
