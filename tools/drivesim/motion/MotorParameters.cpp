/*
 * Turns the text of a motor file into checked simulation settings, and derives two data-sheet
 * ratings and a help text from such settings. One table of keys drives both directions: each entry
 * can parse its value into the settings and print it back, so reading and help share the same
 * names. Reading applies the lines over a base set and checks the result as a whole once the last
 * line is in, because many rules tie several values together. The checks cover plain ranges first,
 * then whether the fixed integration step can follow the motor's fastest motions. A setter reports
 * bad text as std::invalid_argument, which the reader turns into a std::runtime_error with file
 * and line.
 */
#include "drivesim/motion/MotorParameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace jov::motion::drivesim {

namespace {

// One key of a motor file: how to read it, what it means and where it goes.
struct MotorKey {
    // Matched exactly and case-sensitively against the trimmed text before the equals sign, so
    // each name may stand in the table only once.
    const char* name;
    const char* meaning;
    // Throws std::invalid_argument for text it cannot take. ReadMotorFile catches just that type
    // to add the file, line and key, so a new setter must throw the same. Most setters check only
    // the form of the value; ranges are left to SettingsProblems.
    std::function<void(SimulationSettings&, const std::string&)> set;
    // Prints the current value out of any settings; MotorFileHelp calls it on default ones to show
    // the defaults.
    std::function<std::string(const SimulationSettings&)> show;
};

// Accepts a text only when std::stod consumes all of it, so "1e-3" gives 0.001 while "0.5 ohm"
// stops after 3 of 7 characters and is refused. Empty text, "nan", "inf" and values beyond a
// double's range are refused as well.
double ParseNumber(const std::string& text)
{
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (const std::exception&) {
        // Brings both of stod's exceptions, no number at all and a number out of range, to the
        // single error below.
        used = 0;
    }
    if (used == 0 || used != text.size() || !std::isfinite(value))
        throw std::invalid_argument("\"" + text + "\" is no number");
    return value;
}

// Goes through a double, so "4.0" and "1e3" are valid and give 4 and 1000, while "2.5" is refused.
// The bound of 1e9 keeps the cast inside a 32-bit int; casting a double that does not fit would be
// undefined behaviour.
int ParseInteger(const std::string& text)
{
    const double value = ParseNumber(text);
    if (value != std::floor(value) || std::fabs(value) > 1e9)
        throw std::invalid_argument("\"" + text + "\" is no whole number");
    return static_cast<int>(value);
}

// A serial encoder's interface by its motor-file name (its index: 0 none, 1 BiSS-C, 2 EnDat 2.2,
// 3 Tamagawa, 4 SSI), and the resolutions a drive takes from one.
constexpr std::array<const char*, 5> kSerialEncoderNames{"none", "biss", "endat", "tamagawa", "ssi"};
// These two bounds feed both the check of serial_bits and the text of its message, so changing
// them here changes both.
constexpr int kFewestSerialBits = 8;
constexpr int kMostSerialBits = 20;

// The position in the table is the value stored in DriveHardware::serialEncoder, so the order of
// the names carries meaning: "endat" gives 2. A new name also needs the error text below, the
// clamp in the key's show function and the upper bound in SettingsProblems.
int SerialEncoderOf(const std::string& text)
{
    for (std::size_t kind = 0; kind < kSerialEncoderNames.size(); ++kind)
        if (text == kSerialEncoderNames[kind])
            return static_cast<int>(kind);
    throw std::invalid_argument("serial_encoder \"" + text + "\" is none of none, biss, endat, tamagawa and ssi");
}

// Uses the stream's default six significant digits, so 0.00001 reads "1e-05" and 4294967295 reads
// "4.29497e+09". That suits messages and help, but the text does not always give back the exact
// value.
std::string Show(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// Built on the first call and kept for the program's life, so pointers to its entries stay valid.
// The order of the entries is the order of the lines in MotorFileHelp.
const std::vector<MotorKey>& Keys()
{
    static const std::vector<MotorKey> keys = [] {
        std::vector<MotorKey> list;
        // Makes an entry for a double of MotorParameters. The pointer to member is captured by
        // value because the stored functions outlive this helper's arguments.
        auto motor = [&](const char* name, const char* meaning, double MotorParameters::*field) {
            list.push_back({name, meaning,
                            [field](SimulationSettings& s, const std::string& t) { s.motor.*field = ParseNumber(t); },
                            [field](const SimulationSettings& s) { return Show(s.motor.*field); }});
        };
        // The same for a double of DriveHardware.
        auto drive = [&](const char* name, const char* meaning, double DriveHardware::*field) {
            list.push_back(
                {name, meaning,
                 [field](SimulationSettings& s, const std::string& t) { s.hardware.*field = ParseNumber(t); },
                 [field](const SimulationSettings& s) { return Show(s.hardware.*field); }});
        };
        // The same for an int of DriveHardware, where ParseInteger refuses a fraction instead of
        // cutting it off.
        auto driveInt = [&](const char* name, const char* meaning, int DriveHardware::*field) {
            list.push_back(
                {name, meaning,
                 [field](SimulationSettings& s, const std::string& t) { s.hardware.*field = ParseInteger(t); },
                 [field](const SimulationSettings& s) { return std::to_string(s.hardware.*field); }});
        };
        // The kind decides how torque_constant converts to back EMF, and whether pole_pairs counts
        // in the step checks.
        list.push_back({"type", "brushless or brushed",
                        [](SimulationSettings& s, const std::string& t) {
                            if (t == "brushless")
                                s.motor.kind = MotorKind::Brushless;
                            else if (t == "brushed")
                                s.motor.kind = MotorKind::BrushedDc;
                            else
                                throw std::invalid_argument("type \"" + t + "\" is neither brushless nor brushed");
                        },
                        [](const SimulationSettings& s) {
                            return std::string(s.motor.kind == MotorKind::Brushless ? "brushless" : "brushed");
                        }});
        motor("resistance", "ohm, phase to neutral (brushed: armature)", &MotorParameters::resistance);
        motor("inductance_d", "H, d axis (brushed: armature)", &MotorParameters::inductanceD);
        motor("inductance_q", "H, q axis", &MotorParameters::inductanceQ);
        motor("torque_constant", "Nm/A of q-axis (peak phase) current", &MotorParameters::torqueConstant);
        // Written out because the motor helper above takes only double fields.
        list.push_back({"pole_pairs", "pole pairs",
                        [](SimulationSettings& s, const std::string& t) { s.motor.polePairs = ParseInteger(t); },
                        [](const SimulationSettings& s) { return std::to_string(s.motor.polePairs); }});
        motor("inertia", "kg m^2, rotor", &MotorParameters::inertia);
        motor("viscous_friction", "Nm s/rad", &MotorParameters::viscousFriction);
        motor("coulomb_friction", "Nm", &MotorParameters::coulombFriction);
        motor("load_inertia", "kg m^2 (0: no load)", &MotorParameters::loadInertia);
        // Zero selects a rigid coupling here rather than a shaft without stiffness, so the shaft
        // checks in SettingsProblems are skipped for it.
        motor("shaft_stiffness", "Nm/rad (0: the load is coupled rigidly)", &MotorParameters::shaftStiffness);
        motor("shaft_damping", "Nm s/rad", &MotorParameters::shaftDamping);
        motor("thermal_resistance", "K/W, winding to the surroundings (0: the winding does not heat)",
              &MotorParameters::thermalResistance);
        motor("thermal_time_constant", "s, the winding's", &MotorParameters::thermalTimeConstant);
        list.push_back({"rotor_locked", "0 or 1: the rotor is blocked",
                        [](SimulationSettings& s, const std::string& t) {
                            // Parsed as an integer and then compared, so "1.0" passes but "true"
                            // and "2" are refused.
                            const int value = ParseInteger(t);
                            if (value != 0 && value != 1)
                                throw std::invalid_argument("rotor_locked is 0 or 1");
                            s.motor.rotorLocked = value == 1;
                        },
                        [](const SimulationSettings& s) { return std::string(s.motor.rotorLocked ? "1" : "0"); }});
        drive("bus_voltage", "V", &DriveHardware::busVoltage);
        drive("bus_voltage_scale", "V, the bus-voltage measurement's full scale", &DriveHardware::busVoltageScale);
        drive("current_scale", "A, the drive's full-scale current", &DriveHardware::currentScale);
        // Together with substeps this sets the integration step: 20000 Hz with 1 substep gives 50
        // microseconds. Lowering it can make a motor fail the step checks that passed before.
        drive("current_loop_rate", "Hz", &DriveHardware::currentLoopRate);
        driveInt("velocity_loop_divider", "current-loop cycles per velocity-loop cycle",
                 &DriveHardware::velocityLoopDivider);
        driveInt("encoder_lines", "lines a turn (4 counts a line)", &DriveHardware::encoderLines);
        driveInt("index_count", "count within a turn of the index pulse", &DriveHardware::indexCount);
        drive("electrical_offset", "electrical degrees of the d axis at count 0", &DriveHardware::electricalOffset);
        drive("hall_angle", "electrical degrees of the torque axis at which Hall sensor A rises",
              &DriveHardware::hallAngle);
        driveInt("hall_order", "0 to 5: order of the Hall wires", &DriveHardware::hallOrder);
        list.push_back(
            {"phases_reversed", "0 or 1: two motor phases swapped on the drive's terminals",
             [](SimulationSettings& s, const std::string& t) {
                 const int value = ParseInteger(t);
                 if (value != 0 && value != 1)
                     throw std::invalid_argument("phases_reversed is 0 or 1");
                 s.hardware.phasesReversed = value == 1;
             },
             [](const SimulationSettings& s) { return std::string(s.hardware.phasesReversed ? "1" : "0"); }});
        list.push_back(
            {"serial_encoder", "none, biss, endat, tamagawa or ssi: a serial absolute encoder instead",
             [](SimulationSettings& s, const std::string& t) { s.hardware.serialEncoder = SerialEncoderOf(t); },
             [](const SimulationSettings& s) {
                 // The clamp keeps the index inside the table's five names even for settings that
                 // have not gone through SettingsProblems.
                 return std::string(
                     kSerialEncoderNames[static_cast<std::size_t>(std::clamp(s.hardware.serialEncoder, 0, 4))]);
             }});
        driveInt("serial_bits", "bits a turn of the serial encoder", &DriveHardware::serialBits);
        drive("over_current", "fraction of the current scale that trips the drive", &DriveHardware::overCurrentLevel);
        drive("following_error", "counts, the default following-error window", &DriveHardware::followingErrorLimit);
        drive("current_noise", "A rms on each measured current", &DriveHardware::currentNoise);
        drive("bus_capacitance", "F, the DC bus's capacitors", &DriveHardware::busCapacitance);
        drive("shunt_resistance", "ohm, the power board's internal shunt resistor", &DriveHardware::shuntResistance);
        drive("ambient_temperature", "degrees Celsius around the motor and the drive",
              &DriveHardware::ambientTemperature);
        drive("bridge_resistance", "ohm, each phase's path through the power stage (its conduction losses)",
              &DriveHardware::bridgeResistance);
        drive("stage_thermal_resistance", "K/W, power stage to the surroundings (0: it does not heat)",
              &DriveHardware::stageThermalResistance);
        drive("stage_time_constant", "s, the power stage's thermal time constant", &DriveHardware::stageTimeConstant);
        drive("stage_limiting_temperature", "degrees Celsius: the board starts limiting the current",
              &DriveHardware::stageLimitingTemperature);
        drive("stage_reenable_temperature", "degrees Celsius: the board re-enables the current it cut off",
              &DriveHardware::stageReEnableTemperature);
        drive("stage_cutoff_temperature", "degrees Celsius: the board cuts the current off and faults",
              &DriveHardware::stageCutoffTemperature);
        // This and the other positions below may be negative or fractional. Their defaults have
        // the magnitude kNoSwitch, which is also the largest that SettingsProblems accepts.
        drive("negative_limit", "counts from the power-up position: the negative limit switch (none by default)",
              &DriveHardware::negativeLimit);
        drive("positive_limit", "counts: the positive limit switch (none by default)", &DriveHardware::positiveLimit);
        drive("home_switch", "counts: the home switch, active at or above it (none by default)",
              &DriveHardware::homeSwitch);
        drive("negative_stop", "counts: a mechanical end stop the rotor cannot pass backwards (none by default)",
              &DriveHardware::negativeStop);
        drive("positive_stop", "counts: a mechanical end stop the rotor cannot pass forwards (none by default)",
              &DriveHardware::positiveStop);
        list.push_back({"seed", "seed of the measurement noise",
                        [](SimulationSettings& s, const std::string& t) {
                            const int value = ParseInteger(t);
                            // Refused before the cast, since a negative number would wrap: -1
                            // would become 4294967295 with a 32-bit unsigned.
                            if (value < 0)
                                throw std::invalid_argument("seed is not negative");
                            s.seed = static_cast<unsigned>(value);
                        },
                        [](const SimulationSettings& s) { return std::to_string(s.seed); }});
        // Any whole number passes here; the range of 1 to 1000 is checked with the finished
        // settings.
        list.push_back({"substeps", "integration steps per current-loop cycle",
                        [](SimulationSettings& s, const std::string& t) { s.substeps = ParseInteger(t); },
                        [](const SimulationSettings& s) { return std::to_string(s.substeps); }});
        return list;
    }();
    return keys;
}

// Strips the carriage return too, so a file with Windows line endings reads the same on a platform
// that does not translate them.
std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // Text of blanks alone has no first character to keep, and substr would throw for a start at
    // npos.
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace

// Differs from default-constructed settings in the friction alone. MotorFileHelp and
// ReadMotorFile's default base use the plain defaults, so there coulomb_friction is 0 unless a
// file sets it.
SimulationSettings ShippedMotor()
{
    SimulationSettings settings;
    settings.motor.coulombFriction = 0.005;
    return settings;
}

// Collects every range problem instead of stopping at the first. The step checks divide by
// inertia, inductance, back EMF and loop rate, so they run only once the ranges have shown these
// to be above zero. The order matters to ReadMotorFile, which reports just the first text.
std::vector<std::string> SettingsProblems(const SimulationSettings& settings)
{
    std::vector<std::string> problems;
    // Takes the condition that must hold, not the one that fails. A comparison with NaN is false,
    // so a NaN lands in the list as long as conditions are phrased this way.
    auto need = [&problems](bool ok, const std::string& text) {
        if (!ok)
            problems.push_back(text);
    };
    // Every value within what a real motor and drive can have; written this
    // way round, a NaN fails every check.
    auto positive = [&](double value, const char* what, double most) {
        // Zero itself is refused, since several of these values serve as divisors later on.
        need(value > 0 && value <= most, std::string(what) + " must be above 0 and at most " + Show(most));
    };
    auto notNegative = [&](double value, const char* what, double most) {
        need(value >= 0 && value <= most, std::string(what) + " must be 0 to " + Show(most));
    };
    const MotorParameters& motor = settings.motor;
    const DriveHardware& drive = settings.hardware;
    positive(motor.resistance, "resistance", 1e4);
    positive(motor.inductanceD, "inductance_d", 100);
    positive(motor.inductanceQ, "inductance_q", 100);
    positive(motor.torqueConstant, "torque_constant", 1e3);
    need(motor.polePairs >= 1 && motor.polePairs <= 64, "pole_pairs must be 1 to 64");
    positive(motor.inertia, "inertia", 1e4);
    notNegative(motor.viscousFriction, "viscous_friction", 1e4);
    notNegative(motor.coulombFriction, "coulomb_friction", 1e5);
    notNegative(motor.loadInertia, "load_inertia", 1e6);
    notNegative(motor.shaftStiffness, "shaft_stiffness", 1e9);
    notNegative(motor.shaftDamping, "shaft_damping", 1e6);
    positive(drive.busVoltage, "bus_voltage", 1e4);
    positive(drive.currentScale, "current_scale", 1e4);
    // The measurement must be able to read the rated bus voltage, so raising bus_voltage above the
    // default scale of 63 V means setting bus_voltage_scale too.
    need(drive.busVoltageScale >= drive.busVoltage && drive.busVoltageScale <= 1e5,
         "bus_voltage_scale must be at least the bus voltage and at most 100000");
    need(drive.currentLoopRate >= 1000 && drive.currentLoopRate <= 200000,
         "current_loop_rate must be 1000 to 200000 Hz");
    need(drive.velocityLoopDivider >= 1 && drive.velocityLoopDivider <= 64, "velocity_loop_divider must be 1 to 64");
    need(drive.encoderLines >= 1 && drive.encoderLines <= (1 << 24), "encoder_lines must be 1 to 16777216");
    // In 64 bits: the lines are checked above, but every check runs.
    need(drive.indexCount >= 0 && drive.indexCount < 4 * std::int64_t{drive.encoderLines},
         "index_count must lie within one turn");
    // Offsets of more than one electrical turn are allowed; the bound excludes infinities and,
    // through the false comparison, NaN.
    need(std::fabs(drive.electricalOffset) <= 1e6, "electrical_offset must be a number of degrees");
    need(std::fabs(drive.hallAngle) <= 1e6, "hall_angle must be a number of degrees");
    need(drive.hallOrder >= 0 && drive.hallOrder <= 5, "hall_order must be 0 to 5");
    need(drive.serialEncoder >= 0 && drive.serialEncoder <= 4,
         "serial_encoder must be none, biss, endat, tamagawa or ssi");
    need(drive.serialBits >= kFewestSerialBits && drive.serialBits <= kMostSerialBits,
         "serial_bits must be " + std::to_string(kFewestSerialBits) + " to " + std::to_string(kMostSerialBits));
    positive(drive.overCurrentLevel, "over_current", 10);
    positive(drive.busCapacitance, "bus_capacitance", 1);
    positive(drive.shuntResistance, "shunt_resistance", 1e4);
    positive(drive.followingErrorLimit, "following_error", 4294967295.0);
    // The upper bound is itself a setting, so the noise allowed grows with the drive's current
    // scale.
    notNegative(drive.currentNoise, "current_noise", drive.currentScale);
    // The bound is inclusive so that the defaults of plus and minus kNoSwitch pass, while an
    // infinity does not.
    for (const auto& [value, name] :
         {std::pair{drive.negativeLimit, "negative_limit"}, std::pair{drive.positiveLimit, "positive_limit"},
          std::pair{drive.homeSwitch, "home_switch"}, std::pair{drive.negativeStop, "negative_stop"},
          std::pair{drive.positiveStop, "positive_stop"}})
        need(std::fabs(value) <= DriveHardware::kNoSwitch, std::string(name) + " must be a number of counts");
    notNegative(motor.thermalResistance, "thermal_resistance", 1e3);
    positive(motor.thermalTimeConstant, "thermal_time_constant", 1e6);
    need(std::fabs(drive.ambientTemperature) <= 200, "ambient_temperature must be -200 to 200 degrees Celsius");
    notNegative(drive.bridgeResistance, "bridge_resistance", 100);
    notNegative(drive.stageThermalResistance, "stage_thermal_resistance", 1e3);
    positive(drive.stageTimeConstant, "stage_time_constant", 1e6);
    // As the board's data holds them (hundredths of a degree in 16 bits), in the order a thermal
    // regulation needs them.
    need(drive.stageLimitingTemperature > drive.ambientTemperature &&
             drive.stageLimitingTemperature < drive.stageCutoffTemperature && drive.stageCutoffTemperature <= 650,
         "stage_limiting_temperature must lie above the ambient temperature and below "
         "stage_cutoff_temperature, which is at most 650");
    // With the default cutoff of 90 degrees the highest value allowed is 81, and the default of 80
    // passes. Lowering the cutoff alone to 85 allows only 76.5 and is refused.
    need(drive.stageReEnableTemperature > drive.ambientTemperature &&
             drive.stageReEnableTemperature <= 0.9 * drive.stageCutoffTemperature,
         "stage_reenable_temperature must lie above the ambient temperature and at most at 0.9 times "
         "stage_cutoff_temperature");
    // The defaults lie at opposite extremes, so setting just one limit passes. Equal positions are
    // refused, and the home switch may lie anywhere relative to the limits.
    need(drive.negativeLimit < drive.positiveLimit, "negative_limit must lie below positive_limit");
    need(drive.negativeStop < drive.positiveStop, "negative_stop must lie below positive_stop");
    need(settings.substeps >= 1 && settings.substeps <= 1000, "substeps must be 1 to 1000");
    // From here on the divisors are known to be above zero and finite.
    if (problems.empty()) {
        // The fixed-step integration must resolve the fastest modes: the
        // winding's decay, the viscous decay and the electromechanical
        // oscillation (back EMF against inertia) each within the step.
        const double step = 1 / (drive.currentLoopRate * settings.substeps);
        // The smaller inductance gives the faster decay and the faster oscillation, so one check
        // covers both axes.
        const double inductance = std::min(motor.inductanceD, motor.inductanceQ);
        // A brushless torque constant holds the factor 1.5 of the amplitude-invariant frame, which
        // the phase's back EMF does not: 0.1 Nm/A gives 0.0667 V s/rad. For a brushed motor the
        // two constants are equal.
        const double backEmf = motor.kind == MotorKind::Brushless ? motor.torqueConstant / 1.5 : motor.torqueConstant;
        // The rotor alone, without the load: a larger inertia would only make the ratios below
        // smaller, so this is the strictest case.
        const double inertia = motor.inertia;
        // The defaults give 1 / 0.001 * 0.00005 = 0.05. With 0.00001 H the result is 5 and
        // refused; 3 substeps bring it to 1.67, which passes.
        need(motor.resistance / inductance * step < 2, "the winding's time constant (inductance over resistance) is "
                                                       "shorter than the integration resolves; more substeps");
        need(motor.viscousFriction / inertia * step < 2,
             "the viscous friction stops the rotor faster than the integration resolves");
        // The root is the angular frequency at which back EMF and inertia swing against each
        // other, so the product is the angle covered in one step. The defaults give about 258
        // rad/s and 0.013 rad.
        need(std::sqrt(motor.torqueConstant * backEmf / (inertia * inductance)) * step < 1,
             "the torque constant is too large for the inertia and inductance at this rate; more substeps");
        // The winding's field turns with the rotor: at the speed the bus can drive it to, one
        // step must still resolve its turning (the fourth-order step is stable below 2.8).
        const double poles = motor.kind == MotorKind::Brushless ? motor.polePairs : 1.0;
        // The speed is taken from the full bus voltage, above the bus over root 3 that
        // NoLoadSpeedRpm uses for a brushless motor, which leaves a margin. The defaults give 48 /
        // 0.0667 = 720 rad/s, times 4 pole pairs and 0.00005 s: 0.144 rad a step.
        need(poles * drive.busVoltage / backEmf * step < 1,
             "the motor turns faster at this bus voltage (bus voltage over back EMF) than the integration resolves; "
             "more substeps");
        // Damping acts on the speed difference of the two masses, so the decay rate uses the sum
        // of both inverse inertias. The condition on the load also keeps the division from meeting
        // a zero inertia.
        if (motor.loadInertia > 0 && motor.shaftStiffness > 0)
            need(motor.shaftDamping * (1 / inertia + 1 / motor.loadInertia) * step < 2,
                 "the shaft damping is stiffer than the integration resolves");
    }
    // Asked again because the step checks above may have added problems; the resonance is then
    // left out until those are solved.
    if (problems.empty() && motor.loadInertia > 0 && motor.shaftStiffness > 0) {
        // The integration must resolve the shaft's resonance.
        const double resonance =
            std::sqrt(motor.shaftStiffness * (1 / motor.inertia + 1 / motor.loadInertia)) / (2 * 3.141592653589793);
        // Demands more than eight integration steps for each period of the resonance. At 20000 Hz
        // and 1 substep it must stay below 2500 Hz; a stiffness of 100 Nm/rad between two inertias
        // of 0.0001 kg m^2 gives about 225 Hz and passes.
        need(resonance * 8 < drive.currentLoopRate * settings.substeps,
             "the shaft resonance (" + Show(resonance) + " Hz) needs more substeps");
    }
    return problems;
}

// Divides by the torque constant without checking it, so the settings should have passed
// SettingsProblems first.
double NoLoadSpeedRpm(const SimulationSettings& settings)
{
    const double volts = settings.hardware.busVoltage;
    const double kt = settings.motor.torqueConstant;
    // A phase's amplitude-invariant back EMF is two thirds of Kt a radian a second.
    const double radiansPerSecond =
        settings.motor.kind == MotorKind::Brushless ? volts / std::sqrt(3.0) / (2.0 / 3.0 * kt) : volts / kt;
    // The defaults give about 415.7 rad/s or 3970 rpm, which becomes 3900. A motor slower than 100
    // rpm yields 0.
    return std::floor(radiansPerSecond * 60.0 / (2.0 * std::numbers::pi) / 100.0) * 100.0;
}

double BackEmfVoltsPerKrpm(const SimulationSettings& settings)
{
    // Volts a thousand revolutions a minute make of one volt second a radian.
    constexpr double kKiloRpm = 1000.0 * 2.0 * std::numbers::pi / 60.0;
    // The default 0.1 Nm/A gives 1.1547 * 0.1 * 104.72, about 12.1 V per thousand rpm; at the
    // unrounded 3970 rpm of NoLoadSpeedRpm that makes the 48 V of the bus again.
    const double kt = settings.motor.torqueConstant;
    // Line to line, peak: root 3 times the phase's two thirds of Kt.
    return (settings.motor.kind == MotorKind::Brushless ? 2.0 / std::sqrt(3.0) * kt : kt) * kKiloRpm;
}

// Works on its own copy of the base, so a throw leaves the caller's settings as they were. When a
// key occurs twice, the later line wins.
SimulationSettings ReadMotorFile(std::istream& in, const std::string& name, SimulationSettings settings)
{
    // Drops the folder and only the last extension: "motors/servo.v2.txt" names the motor
    // "servo.v2". This replaces the base's name even if the file holds no keys.
    settings.motorName = std::filesystem::path(name).stem().string();
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in an editor.
        ++number;
        // Cut before the line is split, so a value can never contain '#', and a line holding only
        // a comment becomes empty.
        if (const auto comment = line.find('#'); comment != std::string::npos)
            line.erase(comment);
        line = Trimmed(line);
        if (line.empty())
            continue;
        // The first equals sign splits the line; a further one stays in the value, where the key's
        // parser decides on it.
        const auto equals = line.find('=');
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (equals == std::string::npos)
            throw std::runtime_error(where + "expected \"key = value\"");
        const std::string key = Trimmed(line.substr(0, equals));
        // With nothing after the equals sign this is an empty string, which every setter refuses
        // with its own error.
        const std::string value = Trimmed(line.substr(equals + 1));
        const MotorKey* found = nullptr;
        for (const MotorKey& candidate : Keys())
            if (key == candidate.name)
                found = &candidate;
        // An unknown key stops the reading, so a misspelt name cannot silently leave a default in
        // force.
        if (found == nullptr)
            throw std::runtime_error(where + "unknown key \"" + key + "\"");
        try {
            found->set(settings, value);
        } catch (const std::invalid_argument& error) {
            throw std::runtime_error(where + key + ": " + error.what());
        }
    }
    // Checked after the last line, so the order of lines does not matter: bus_voltage may come
    // before the bus_voltage_scale that makes it valid. Only the first problem reaches the
    // message.
    if (const auto problems = SettingsProblems(settings); !problems.empty())
        throw std::runtime_error(name + ": " + problems.front());
    return settings;
}

std::string MotorFileHelp()
{
    const SimulationSettings defaults;
    std::string text;
    for (const MotorKey& key : Keys()) {
        std::string head = std::string("  ") + key.name;
        // Pads the name to column 26 so the meanings line up, yet keeps at least one space after
        // longer names. "  type" grows from 6 to 26 characters, while "
        // stage_limiting_temperature" has 28 and becomes 29.
        head.resize(std::max<std::size_t>(head.size() + 1, 26), ' ');
        text += head + key.meaning + " (" + key.show(defaults) + ")\n";
    }
    return text;
}

}  // namespace jov::motion::drivesim
