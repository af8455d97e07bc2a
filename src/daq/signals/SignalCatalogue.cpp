/*
 * Translates between catalogue ids, display names and classic scope numbers, and tells which ids
 * are supported. Two constant tables hold the data, and the lookups either search them by key or
 * scan them for a value. The digital inputs and outputs have no rows: their names are built from
 * the id and parsed back from the text. Failure differs by function: a missing name gives an empty
 * string below 1024 and an exception from there on, while the conversions between numbers fall
 * back to a fixed value.
 */
#include "daq/signals/SignalCatalogue.h"

#include "daq/DataAcquisitionException.h"

#include <cstdlib>
#include <map>

namespace jov::motion::host::DataAcquisition {
namespace {

// Built on the first call and then shared, so it is ready even for code that runs during static
// initialization. The ids have gaps, for instance 166 to 190, and 1025 to 1056 are left out
// because GetSignalName makes those names. The texts also serve as keys in GetSignalIdByName, so
// changing one changes which name finds the id.
const std::map<std::int32_t, std::string>& Names()
{
    static const std::map<std::int32_t, std::string> names{
        {0, "Not Used"},
        {1, "Electrical Cycle Position"},
        {2, "Cumulative Commutation Position"},
        {3, "Captured Commutation Position"},
        {4, "Latched Absolute Position"},
        {5, "Hall State"},
        {6, "Phase Sync Error"},
        {7, "Phase Sync Adjustment"},
        {8, "Stator Angle"},
        {9, "Rotor Angle"},
        {10, "Stator Frequency"},
        {11, "Rotor Frequency"},
        {12, "Phase A Current (16 bit)"},
        {13, "Phase A Current"},
        {14, "Phase B Current (16 bit)"},
        {15, "Phase B Current"},
        {16, "Phase C Current (16 bit)"},
        {17, "Phase C Current"},
        {18, "Phase D Current (16 bit)"},
        {19, "Phase D Current"},
        {20, "Alpha Current"},
        {21, "Beta Current"},
        {22, "Alpha Voltage"},
        {23, "Beta Voltage"},
        {24, "Trapezoidal Voltage"},
        {25, "Phase A Voltage"},
        {26, "Phase B Voltage"},
        {27, "Phase C Voltage"},
        {28, "Phase D Voltage"},
        {29, "Measured Voltage Phase A"},
        {30, "Measured Voltage Phase B"},
        {31, "Measured Voltage Phase C"},
        {32, "Measured Voltage Phase D"},
        {33, "DQ Current Limit"},
        {34, "Torque Current Limit"},
        {35, "Torque Current Offset"},
        {36, "Current Target"},
        {37, "Current Demand"},
        {38, "Current Measured"},
        {39, "Current Error"},
        {40, "Voltage Output"},
        {41, "Loop 2 Current Target"},
        {42, "Loop 2 Current Demand"},
        {43, "Loop 2 Current Measured"},
        {44, "Loop 2 Current Error"},
        {45, "Loop 2 Voltage Output"},
        {46, "Velocity Loop Input"},
        {47, "Velocity Offset"},
        {48, "Velocity Target"},
        {49, "Velocity Demand"},
        {50, "Velocity Feedback"},
        {51, "Velocity Measured"},
        {52, "Velocity Error"},
        {53, "Position Loop Input"},
        {54, "Position Offset"},
        {55, "Position Target"},
        {56, "Position Demand"},
        {57, "Position Captured"},
        {58, "Position Measured"},
        {59, "Position Error"},
        {60, "Command Profiler Input"},
        {61, "Summation Node Input"},
        {62, "Summation Node Offset"},
        {63, "Gearing Input"},
        {64, "Deadband Input"},
        {65, "Biquad Stage 1 Input"},
        {66, "Biquad Stage 2 Input"},
        {67, "Biquad Stage 3 Input"},
        {68, "Biquad Stage 4 Input"},
        {69, "Biquad Stage 5 Input"},
        {70, "Biquad Stage 6 Input"},
        {71, "Biquad Stage 7 Input"},
        {72, "Biquad Stage 8 Input"},
        {73, "Command Input 1"},
        {74, "Command Input 2"},
        {75, "Command Input 3"},
        {76, "Command Input 4"},
        {77, "Active Gear Numerator"},
        {78, "Active Gear Denominator"},
        {79, "Analog Motor Temperature"},
        {80, "Raw Digital Input"},
        {81, "Processed Digital Input"},
        {82, "Raw Digital Output"},
        {83, "Processed Digital Output"},
        {84, "Raw Status Input"},
        {85, "Processed Status Input"},
        {86, "Raw Analog Input 1"},
        {87, "Analog Input 1 (16 bit)"},
        {88, "Analog Input 1"},
        {89, "Raw Analog Input 2"},
        {90, "Analog Input 2 (16 bit)"},
        {91, "Analog Input 2"},
        {92, "Raw Analog Input 3"},
        {93, "Analog Input 3 (16 bit)"},
        {94, "Analog Input 3"},
        {95, "Raw Analog Input 4"},
        {96, "Analog Input 4 (16 bit)"},
        {97, "Analog Input 4"},
        {98, "Thermal Resistor"},
        {99, "Counter Command In"},
        {100, "Counter Command Out"},
        {101, "Counter Command Active Gain"},
        {102, "Counter Command Active Numerator"},
        {103, "Counter Command Active Denominator"},
        {104, "Bus Voltage"},
        {105, "Bus Current"},
        {106, "PLL Status"},
        {107, "PLL Phase Difference"},
        {108, "PLL Phase Error"},
        {109, "PLL PWM Period"},
        {110, "PLL Servo Period"},
        {111, "Incremental Encoder 1 Position"},
        {112, "Incremental Encoder 1 Captured Position"},
        {113, "Incremental Encoder 2 Position"},
        {114, "Incremental Encoder 2 Captured Position"},
        {115, "Serial Encoder 1 Position"},
        {116, "Serial Encoder 1 Monitored Position"},
        {117, "Serial Encoder 1 Captured Position"},
        {118, "Flux Current Target"},
        {119, "Flx Current Demand"},
        {120, "Flux Current Measured"},
        {121, "Flux Current Error"},
        {122, "PLS Input Source"},
        {123, "PLS Generator State 1"},
        {124, "PLS Generator State 2"},
        {125, "Stepper Steps Per Electrical Cycle"},
        {126, "Stepper Phase 1 Estimated Drive Current"},
        {127, "Stepper Phase 1 Estimated Generated Current"},
        {128, "Stepper Phase 2 Estimated Drive Current"},
        {129, "Stepper Phase 2 Estimated Generated Current"},
        {130, "Stepper Local Raw Error"},
        {131, "Stepper Local Filtered Error"},
        {132, "Debug UInt16 1"},
        {133, "Debug UInt16 2"},
        {134, "Debug UInt16 3"},
        {135, "Debug UInt16 4"},
        {136, "Debug UInt16 5"},
        {137, "Debug UInt16 6"},
        {138, "Debug UInt16 7"},
        {139, "Debug UInt16 8"},
        {140, "Debug Int16 1"},
        {141, "Debug Int16 2"},
        {142, "Debug Int16 3"},
        {143, "Debug Int16 4"},
        {144, "Debug Int16 5"},
        {145, "Debug Int16 6"},
        {146, "Debug Int16 7"},
        {147, "Debug Int16 8"},
        {148, "Debug UInt32 1"},
        {149, "Debug UInt32 2"},
        {150, "Debug UInt32 3"},
        {151, "Debug UInt32 4"},
        {152, "Debug UInt32 5"},
        {153, "Debug UInt32 6"},
        {154, "Debug UInt32 7"},
        {155, "Debug UInt32 8"},
        {156, "Debug Int32 1"},
        {157, "Debug Int32 2"},
        {158, "Debug Int32 3"},
        {159, "Debug Int32 4"},
        {160, "Debug Int32 5"},
        {161, "Debug Int32 6"},
        {162, "Debug Int32 7"},
        {163, "Debug Int32 8"},
        {164, "Chirp Generator Output"},
        {165, "Chirp Generator Active Frequency"},
        {191, "Event Active Drive"},
        {192, "Event Active System"},
        {193, "Sys. Status Event 1"},
        {194, "Sys. Status Event 2"},
        {195, "Sys. Status Event 3"},
        {198, "Serial Encoder Motor Position"},
        {199, "Actual Motor Current"},
        {201, "Thermal Regul. Output Rating Factor"},
        {203, "Redundant ADC Raw PhaseA"},
        {204, "Redundant ADC Raw PhaseB"},
        {205, "Redundant ADC Raw PhaseC"},
        {206, "Redundant ADC Raw PhaseD"},
        {1057, "Output Power"},
        {1058, "Output Voltage"},
        {1059, "Drive reset"},
        {1060, "Drive Internal Error"},
        {1061, "Short Circuit"},
        {1062, "Over Current"},
        {1063, "Drive Under Voltage"},
        {1064, "Drive Over Voltage"},
        {1065, "Drive Over Temp."},
        {1066, "Gate Driver SPI Fault"},
        {1067, "Thermal Sensor SPI Fault"},
        {1068, "Param Restore Error"},
        {1069, "Param Store Error"},
        {1070, "Hall State Error"},
        {1071, "Phase Sync. Error"},
        {1072, "Motor Over Temp."},
        {1073, "Phase Detect Error"},
        {1074, "Feedback Sensor Error"},
        {1075, "Motor Over Speed"},
        {1076, "Max Meas Position Limit Error"},
        {1077, "Min Meas Position Limit Error"},
        {1078, "Comm. Channel Error"},
        {1079, "PWM and Dir. Broken Wire"},
        {1080, "Motion Engine Fault"},
        {1081, "Active Motion Interrupted"},
        {1082, "Software Disable"},
        {1083, "User Disable"},
        {1084, "User Positive Limit"},
        {1085, "User Negative Limit"},
        {1086, "Current Limiting"},
        {1087, "Cont. Current Limit"},
        {1088, "Current Loop Saturated"},
        {1089, "User Under Voltage"},
        {1090, "User Over Voltage"},
        {1091, "Aux User Disable"},
        {1092, "Shunt Regulator Active"},
        {1093, "Zero Velocity"},
        {1094, "At Command"},
        {1095, "Velocity Following Error"},
        {1096, "Positive Velocity Limit"},
        {1097, "Negative Velocity Limit"},
        {1098, "Position Following Error"},
        {1099, "Max Target Position Limit"},
        {1100, "Min Target Position Limit"},
        {1101, "Sustained Current Indicator"},
        {1102, "User Stop"},
        {1103, "Thermal Regulator Active"},
        {1104, "Positive limit"},
        {1105, "Negative limit"},
        {1106, "High Current Indicator"},
        {1107, "Reference Frame Valid"},
        {1108, "Positive Stop Status"},
        {1109, "Negative Stop Status"},
        {1110, "PVT Buffer Full"},
        {1111, "PVT Buffer Empty"},
        {1112, "PVT Buffer Under Threshold"},
        {1113, "PVT Buffer Failure"},
        {1114, "PVT Buffer Empty Stop"},
        {1115, "PVT Buffer Seq Error"},
        {1116, "Generator Executing"},
        {1117, "Gen. Armed Waiting Start Motion"},
        {1118, "Wait for Zero Speed"},
    };
    return names;
}

// Classic scope signal number to catalogue id; the first entry for a number wins.
const std::map<std::int32_t, std::int32_t>& ClassicMap()
{
    // Several classic numbers may share an id: 9 and 10 both lead to 58, and 12 and 65 both lead
    // to 3. Numbers mapped to 0 end at "Not Used", the same result as a number with no row. The
    // map is ordered by classic number, which ToClassicSignalNumber relies on to choose among
    // shared ids.
    static const std::map<std::int32_t, std::int32_t> classic{
        {1, 60},    {2, 64},    {3, 0},     {5, 55},    {6, 53},    {7, 54},    {8, 56},    {9, 58},    {10, 58},
        {11, 59},   {12, 3},    {15, 48},   {16, 46},   {17, 47},   {18, 49},   {19, 50},   {20, 51},   {21, 52},
        {25, 36},   {26, 34},   {27, 35},   {28, 37},   {30, 38},   {35, 0},    {36, 118},  {37, 119},  {38, 120},
        {39, 121},  {40, 13},   {41, 15},   {42, 9},    {43, 8},    {44, 104},  {45, 25},   {46, 26},   {47, 27},
        {48, 0},    {49, 0},    {50, 87},   {51, 90},   {52, 93},   {53, 96},   {54, 86},   {55, 89},   {56, 92},
        {57, 95},   {58, 0},    {60, 0},    {61, 6},    {63, 5},    {65, 3},    {66, 1},    {67, 0},    {68, 0},
        {69, 0},    {70, 7},    {71, 79},   {72, 0},    {73, 98},   {74, 140},  {75, 141},  {76, 142},  {77, 143},
        {78, 144},  {79, 145},  {80, 146},  {81, 147},  {82, 132},  {83, 133},  {84, 134},  {85, 135},  {86, 136},
        {87, 137},  {88, 138},  {89, 139},  {90, 73},   {91, 74},   {92, 75},   {93, 76},   {94, 17},   {95, 19},
        {97, 20},   {98, 21},   {99, 0},    {100, 0},   {101, 0},   {102, 0},   {103, 0},   {104, 0},   {105, 109},
        {106, 0},   {107, 65},  {108, 66},  {109, 67},  {110, 68},  {111, 69},  {112, 70},  {113, 71},  {114, 72},
        {115, 122}, {116, 123}, {117, 124}, {118, 111}, {119, 113}, {120, 116}, {121, 61},  {122, 62},  {123, 63},
        {124, 78},  {125, 77},  {126, 11},  {127, 10},  {128, 28},  {129, 125}, {130, 127}, {131, 127}, {132, 126},
        {133, 128}, {134, 130}, {135, 131}, {136, 40},  {137, 45},  {138, 22},  {139, 23},  {140, 156}, {141, 157},
        {142, 158}, {143, 159}, {144, 148}, {145, 149}, {146, 150}, {147, 151}, {148, 199}, {149, 202}, {150, 164},
        {151, 165}, {154, 198}, {155, 33},  {156, 160}, {157, 161}, {158, 162}, {159, 163}, {160, 152}, {161, 153},
        {162, 154}, {163, 155},
    };
    return classic;
}

// Sixteen inputs, 1025 to 1040, are followed directly by sixteen outputs, 1041 to 1056. The last
// input is also the base from which outputs are counted, so moving it renumbers them. The base for
// inputs is the literal 1024 in GetSignalName and GetSignalIdByName, which must change together
// with the first input.
constexpr std::int32_t kFirstDigitalInput = 1025;
constexpr std::int32_t kLastDigitalInput = 1040;
constexpr std::int32_t kLastDigitalOutput = 1056;
// This range starts at the same id as the digital inputs, so it spans the inputs, the outputs and
// the named ids that follow them. It is used only for the conversion to classic numbers.
constexpr std::int32_t kFirstStatusBit = 1025;
constexpr std::int32_t kLastStatusBit = 1119;

}  // namespace

// An unsigned char reaches at most 255, so this stays in the branch of HiResSignalText that
// returns an empty string for an unnamed id and does not throw. The value is looked up as a
// number, not written as a character.
std::ostream& C_HiResSignals::Print(std::ostream& stream, unsigned char value) const
{
    return stream << HiResSignalText(value);
}

// The lenient lookup for low ids and the strict one for high ids. Id 202 has no row and gives an
// empty string, while 1024 goes to GetSignalName and throws, since it is neither a digital line
// nor in the table. SignalBase uses this for its name and its printed form, so both follow the
// same split.
std::string HiResSignalText(std::int32_t id)
{
    if (id >= 1024)
        return GetSignalName(id);
    const auto found = Names().find(id);
    return found != Names().end() ? found->second : std::string();
}

// Digital lines are tested before the table because they have no rows there. Called directly with
// an id below 1024, this throws for a missing name where HiResSignalText would return an empty
// string.
std::string GetSignalName(std::int32_t id)
{
    if (id >= kFirstDigitalInput && id <= kLastDigitalInput)
        return "Digital Input " + std::to_string(id - 1024);
    // Outputs count from 1 again: 1041 - 1040 gives "Digital Output 1", and 1056 gives "Digital
    // Output 16".
    if (id > kLastDigitalInput && id <= kLastDigitalOutput)
        return "Digital Output " + std::to_string(id - kLastDigitalInput);
    const auto found = Names().find(id);
    if (found == Names().end())
        throw DataAcquisitionException("Could not find Signal name for Signal Id: " + std::to_string(id) + ".", 2);
    return found->second;
}

// The reverse of GetSignalName. The table must be tried first, because many of its names also
// contain "Input" or "Output": "Raw Analog Input 1" is id 86, but the parsing below would make it
// 1025. The match is exact, including case and punctuation, and the scan runs in ascending id
// order.
std::int32_t GetSignalIdByName(const std::string& name)
{
    for (const auto& [id, text] : Names())
        if (text == name)
            return id;
    // The number is taken from the text after the last space, so "Digital Output 12" leaves "12".
    // A name whose only space is its first character gives 0 at once.
    const std::size_t space = name.rfind(' ');
    if (space == 0)
        return 0;
    // Without a space the whole name is the tail; the test keeps npos + 1, which wraps to 0, from
    // being relied on.
    const std::string tail = space == std::string::npos ? name : name.substr(space + 1);
    // strtol stops at the first character that is not a digit and yields 0 when there is no
    // number, so no exception comes from here.
    const auto number = static_cast<std::int32_t>(std::strtol(tail.c_str(), nullptr, 10));
    // "Digital Input 5" becomes 5 + 1024 = 1029 and "Digital Output 5" becomes 5 + 1040 = 1045.
    // "Input" is tested first, so it decides for a name that holds both words.
    if (name.find("Input") != std::string::npos)
        return number + 1024;
    if (name.find("Output") != std::string::npos)
        return number + kLastDigitalInput;
    // The same value as the id of "Not Used", so a caller cannot tell an unknown name from that
    // one by the result.
    return 0;
}

// Works by exclusion: an id not listed here counts as supported, even one without a name such as
// 170. A true result therefore does not promise that GetSignalName will succeed.
bool IsSupportedSignal(std::int32_t id, bool excludeManufactured)
{
    switch (id) {
        case 0:
        case 79:
        case 98:
        case 105: return false;
        // Output Power and Output Voltage are supported unless the caller asks to leave out the
        // manufactured signals.
        case 1057:
        case 1058: return !excludeManufactured;
        // Rejects 125 to 131 inclusive; 124 and 132 pass. ToHiResSignalId can still return ids
        // refused here, for example 125 for classic number 129 or 79 for classic number 71.
        default: return id < 125 || id > 131;
    }
}

// Numbers above 1024 are the same in both schemes and pass through without a lookup or an upper
// bound. 1024 itself is looked up, has no row and gives 0.
std::int32_t ToHiResSignalId(std::int32_t classicNumber)
{
    if (classicNumber > 1024)
        return classicNumber;
    const auto found = ClassicMap().find(classicNumber);
    return found != ClassicMap().end() ? found->second : 0;
}

// Scans for the first classic number with this id, so the lowest one wins: 58 gives 9, and classic
// number 10 does not survive a round trip through 58. Id 0 gives 3, the lowest number mapped to
// "Not Used".
std::int32_t ToClassicSignalNumber(std::int32_t id)
{
    for (const auto& [classic, hiRes] : ClassicMap())
        if (hiRes == id)
            return classic;
    // Mirrors the pass-through in ToHiResSignalId, but with an upper end: 1119 is returned as it
    // is, while 1120 falls to the default below.
    if (id >= kFirstStatusBit && id <= kLastStatusBit)
        return id;
    // The result for an id with no classic number, such as 4. Since 164 has no row in the classic
    // table, converting it back gives 0. It is a classic number here, unrelated to catalogue id
    // 164, which maps to 150.
    return 164;
}

}  // namespace jov::motion::host::DataAcquisition
