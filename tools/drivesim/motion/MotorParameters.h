#pragma once

#include <algorithm>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

namespace jov::motion::drivesim {

enum class MotorKind { Brushless, BrushedDc };

// The maker under which the simulated drive's motors are known (its factory record, the default
// motor database), and the name of the motor it has without a motor file.
inline constexpr const char* kSimulatedMotorMaker = "DRIVESIM";
inline constexpr const char* kDefaultSimulatedMotor = "DRIVESIM default";
// The highest winding temperature of the simulated motors (°C, a servo motor's winding class).
inline constexpr double kSimulatedMotorMaxTemperature = 100.0;

// The motor and what it drives, in SI units (angles in radians). A brushless
// motor is a three-phase permanent-magnet machine in the rotor's d-q frame
// (amplitude-invariant: a q-axis current of 1 A is a phase current of 1 A
// peak); a brushed motor uses the d-axis values for its armature.
struct MotorParameters {
    MotorKind kind = MotorKind::Brushless;
    double resistance = 1.0;      // ohm, phase to neutral (brushed: armature)
    double inductanceD = 1.0e-3;  // H (brushed: armature)
    double inductanceQ = 1.0e-3;  // H
    double torqueConstant = 0.1;  // Nm per ampere of q-axis current; also V s/rad of back EMF (brushed)
    int polePairs = 4;
    double inertia = 1.0e-4;          // kg m^2, the rotor
    double viscousFriction = 1.0e-5;  // Nm s/rad
    double coulombFriction = 0.0;     // Nm
    // A load behind the shaft: none when loadInertia is 0; coupled rigidly when
    // shaftStiffness is 0, else through a spring and damper (two-mass resonance).
    double loadInertia = 0.0;     // kg m^2
    double shaftStiffness = 0.0;  // Nm/rad
    double shaftDamping = 0.0;    // Nm s/rad
    // A blocked rotor (for current-loop and phase tests): it never turns.
    bool rotorLocked = false;
    // The winding's heating by its copper losses: its thermal resistance to the surroundings
    // (0: it does not heat) and its thermal time constant.
    double thermalResistance = 0.3;    // K/W
    double thermalTimeConstant = 600;  // s
};

// The drive around the motor: its power stage, sensors and protection.
struct DriveHardware {
    double busVoltage = 48.0;          // V
    double busVoltageScale = 63.0;     // V: what the bus-voltage measurement reads at full scale
    double currentScale = 20.0;        // A: the full-scale current, the drive's unit of current
    double currentLoopRate = 20000.0;  // Hz: the scope samples every cycle (50 us)
    int velocityLoopDivider = 2;       // the velocity and position loops run every n-th current-loop cycle
    int encoderLines = 16384;          // lines a turn; the drive counts 4 edges a line
    int indexCount = 0;                // the count within a turn at which the index pulse comes
    // Where the rotor's d axis lies, in electrical degrees, when the encoder reads 0.
    double electricalOffset = 0.0;
    // Hall sensors: the electrical angle of the torque axis (the d axis plus
    // 90 degrees) at which sensor A rises, and which wire carries which
    // sensor (0 to 5, the six orders of A, B and C).
    double hallAngle = 0.0;
    int hallOrder = 0;
    // Two motor phases swapped on the drive's terminals: the field turns the
    // other way, and each phase's current is measured on the other's input.
    bool phasesReversed = false;
    // A serial absolute encoder in place of the incremental one: its
    // interface (0 none, 1 BiSS-C, 2 EnDat 2.2, 3 Tamagawa, 4 SSI) and its
    // single-turn resolution in bits. It counts serialBits bits a turn from
    // its own zero, where the rotor's d axis lies at electricalOffset, and has
    // no index pulse.
    int serialEncoder = 0;
    int serialBits = 17;
    double overCurrentLevel = 1.25;      // of the current scale: above it the drive faults
    double followingErrorLimit = 65536;  // counts, until a host sets its own window
    double currentNoise = 0.0;           // A rms on each measured current (from the seed)
    // The axis's switches, at encoder counts from where the rotor stood at
    // power-up: the negative limit is active at or below its position, the
    // positive limit and the home switch at or above theirs. Beyond 1e15
    // counts a switch is never reached (the defaults: none).
    double negativeLimit = -kNoSwitch;
    double positiveLimit = kNoSwitch;
    double homeSwitch = kNoSwitch;
    // Mechanical end stops the rotor cannot pass, at encoder counts as the switches (none by default).
    double negativeStop = -kNoSwitch;
    double positiveStop = kNoSwitch;
    // The DC bus: the capacitance that takes what the motor feeds back while it brakes (the supply
    // only feeds), and the power board's internal shunt resistor, which the drive switches across
    // the bus above its turn-on voltage.
    double busCapacitance = 470e-6;  // F
    double shuntResistance = 10.0;   // ohm
    // The power stage's heating by the current it conducts: the resistance of each phase's path
    // through the bridge, its thermal resistance to the surroundings and its time constant; and
    // the temperatures its board data gives for its thermal regulation (degrees Celsius): it starts
    // limiting the current at the first, cuts it off at the cutoff temperature (and faults "Drive
    // Over Temp" there) and re-enables it at the re-enable temperature.
    double ambientTemperature = 25.0;     // degrees Celsius, around the motor and the drive
    double bridgeResistance = 0.05;       // ohm
    double stageThermalResistance = 3.0;  // K/W
    double stageTimeConstant = 30.0;      // s
    double stageLimitingTemperature = 75.0;
    double stageReEnableTemperature = 80.0;
    double stageCutoffTemperature = 90.0;
    static constexpr double kNoSwitch = 1e18;

    // The bus voltage at which the power stage trips: a quarter above the rating, at most what the
    // measurement reads.
    double OverVoltageTrip() const { return std::min(busVoltage * 1.25, busVoltageScale); }
    // The bus voltage below which it trips: a quarter of the rating.
    double UnderVoltageTrip() const { return busVoltage * 0.25; }
    // The shunt regulator's turn-on voltage from the factory.
    double FactoryShuntTurnOn() const { return busVoltage * 1.15; }
};

class ControlledNumber;
class DigitalInputLevels;

struct SimulationSettings {
    // The motor's name: its motor file's name without the extension.
    std::string motorName = kDefaultSimulatedMotor;
    MotorParameters motor;
    DriveHardware hardware;
    // What someone puts on the drive's digital inputs (none: nothing); shared by the drives that
    // follow one another over restarts.
    std::shared_ptr<DigitalInputLevels> inputLevels;
    unsigned seed = 1;
    // Integration steps per current-loop cycle.
    int substeps = 1;
    // The resistance of the motor's thermistor on the drive's thermistor input, in ohms (none: no
    // sensor, the input reads open); shared the same way.
    std::shared_ptr<ControlledNumber> thermistorOhms;
};

// The motor a simulated drive comes with when it is given none: the defaults above with the
// bearing friction every real motor has (5 mNm). Without any, a rotor that a held current has
// pulled into line swings about it for ever and coasts on when the current goes.
SimulationSettings ShippedMotor();

// What is wrong with the settings, one text each: empty when the drive can
// simulate them. Values a host can write land here too, so no value gives a
// NaN or a crash.
std::vector<std::string> SettingsProblems(const SimulationSettings& settings);

// Reads a motor file: "key = value" lines, '#' starts a comment, keys as
// MotorFileHelp lists them, unlisted keys keep the values of `base`. Throws
// std::runtime_error "<name>:<line>: <what>" for a line it cannot read and
// "<name>: <problem>" for settings that SettingsProblems refuses. The motor is named after the
// file (`name` without its folder and extension).
SimulationSettings ReadMotorFile(std::istream& in, const std::string& name, SimulationSettings base = {});

// The motor's ratings as its data sheet gives them: the speed (rpm) at which the back EMF takes
// the whole voltage the bridge can put on the winding (the bus over root 3 on a phase of a
// brushless motor, the bus on a brushed armature), in whole hundreds rounded down; the back-EMF
// constant in volts a thousand rpm (line to line, peak, for a brushless motor).
double NoLoadSpeedRpm(const SimulationSettings& settings);
double BackEmfVoltsPerKrpm(const SimulationSettings& settings);

// The keys of a motor file with their units and defaults, one a line.
std::string MotorFileHelp();

}  // namespace jov::motion::drivesim
