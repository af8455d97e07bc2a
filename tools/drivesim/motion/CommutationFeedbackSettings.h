#pragma once

#include <cstdint>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class FileTransferStore;
struct SimulationSettings;

// How a drive with a brushless motor comes from the factory wired for
// commutation: the encoder on port 0 commutates the motor (the drive
// configuration's commutation source), with sinusoidal commutation and the
// Hall sensors, all six of their states valid, to start from (the
// commutation word of the first incremental encoder). Commutation forms,
// commanders and phase detection find the motor's feedback here. A motor with
// a serial encoder has that encoder wired instead (SerialEncoderFeedback.h).
void WriteCommutationFeedback(CatalogueDictionary& dictionary, const SimulationSettings& settings);

// What a drive whose motor has an incremental encoder reports in its capability word: the
// incremental encoder on the first feedback port and, for a brushless motor, its Hall sensors
// there too; kinds the word already gives a port code keep theirs. A serial encoder is reported
// instead (SerialEncoderFeedback.h): the word is left as it is.
std::uint64_t IncrementalEncoderCapabilities(std::uint64_t word, const SimulationSettings& settings);

// How such a drive comes from the factory: its incremental encoder on port 0 is the velocity
// and position feedback of both command configurations (the drive configuration's source codes).
// Working units then follow the encoder's counts a turn. Nothing for a serial encoder, which
// is assigned on its own.
void WriteEncoderLoopFeedback(CatalogueDictionary& dictionary, const SimulationSettings& settings);

// The power board's ratings (object 25) as a real board reports them: its rated peak current
// as the drive's full-scale current (the unit in which hosts write current fractions), half of
// it continuous, the over-current trip; its per-unit voltage, the bus-voltage measurement's full
// scale; the rated bus voltage and the hardware's under- and over-voltage trips; and its PWM
// periods (default, nominal, longest and shortest).
void WritePowerBoardRating(CatalogueDictionary& dictionary, const SimulationSettings& settings);

// The data of the drive's motor in its storage files, as a drive sold with its motor leaves the
// factory: maker and name, type, peak and continuous current (the power stage's ratings), the
// speed at which its back EMF takes the bus, the highest winding temperature, the back-EMF and
// torque constants, in the shared-data file (from protocol index 26) or the user record (15 to 25).
// Older drives keep no such file.
void WriteMotorRecords(FileTransferStore& files, int protocolIndex, const SimulationSettings& settings);

// Command configuration 0 set up for the motion engine, as a host leaves a drive it switched the
// engine on: the position loop around the velocity loop (operating mode 4 of its mode word), with
// the motor's encoder on port 0 as the loop feedback of both configurations where none is
// assigned (a serial encoder is assigned from the factory). The engine's supervisor runs over the drive's
// configuration, so the drive can take the engine again once a host switched it off.
void WritePositionLoopConfiguration(CatalogueDictionary& dictionary);

}  // namespace jov::motion::drivesim
