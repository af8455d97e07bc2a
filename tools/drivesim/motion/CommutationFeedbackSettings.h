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

// Command configuration 0 set up for the motion engine, as a host leaves a drive it switched the
// engine on: the position loop around the velocity loop (operating mode 4 of its mode word), with
// the motor's encoder on port 0 as the loop feedback of both configurations where none is
// assigned (a serial encoder is assigned from the factory). The engine's supervisor runs over the drive's
// configuration, so the drive can take the engine again once a host switched it off.
void WritePositionLoopConfiguration(CatalogueDictionary& dictionary);

}  // namespace jov::motion::drivesim
