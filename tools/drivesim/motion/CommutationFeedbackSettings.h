#pragma once

namespace jov::motion::drivesim {

class CatalogueDictionary;
struct SimulationSettings;

// How a drive with a brushless motor comes from the factory wired for
// commutation: the encoder on port 0 commutates the motor (the drive
// configuration's commutation source), with sinusoidal commutation and the
// Hall sensors, all six of their states valid, to start from (the
// commutation word of the first incremental encoder). Commutation forms,
// commanders and phase detection find the motor's feedback here. A motor with
// a serial encoder has that encoder wired instead (SerialEncoderFeedback.h).
void WriteCommutationFeedback(CatalogueDictionary& dictionary, const SimulationSettings& settings);

// The power board's rated peak current (object 25) as the drive's full-scale
// current: the unit in which hosts write current fractions; and its per-unit
// voltage, the bus-voltage measurement's full scale.
void WritePowerBoardRating(CatalogueDictionary& dictionary, const SimulationSettings& settings);

}  // namespace jov::motion::drivesim
