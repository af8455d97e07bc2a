#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// What the "AutoComm" form makes of a run with the drive's commutation commander: the
// measurements the edge analysers leave, and the judgements the form draws from them (the Hall
// phasing, what is wrong with the Hall sensors, the encoder resolution, the index count check),
// the travel of the run and the trace file it writes. Plain computations, no drive and no widget.

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::setup::qor {

// The measurements of the last run. Angles are degrees, positions encoder counts.
struct CommutationCheckData {
    static constexpr int kNoHallResult = 255;

    std::array<double, 8> hallCentres{};  // the measured centre of each Hall state
    std::uint32_t countsPerCycle = 0;     // encoder counts per electrical cycle
    int hallMask = kNoHallResult;         // bit n: Hall state n was seen
    int hallEdge0 = -1;
    int hallEdge1 = -1;
    int indexEdge0 = -1;
    int indexEdge1 = -1;
    std::array<int, 6> hallSequence{};  // the Hall states in the order they were passed
    std::array<double, 4> settings{10, 10, 15, 10};
    double angleTolerance = 5;  // of the index count check
    double indexCounts = 0;     // encoder counts between two index pulses
    bool encoderDirection = true;
    // Bit 0 encoder signals seen, 1 its transitions consistent, 2 index seen, 3 and 4 the index
    // transitions consistent, 5 and 6 the index seen in both directions and once a turn.
    int encoderFlags = 0;
    // Bit 0 Hall signals seen, 1 Hall edges measured; bits 0, 1, 3, 4 and 5 all set: the Hall
    // transitions are consistent.
    int hallFlags = 0;

    void ClearHallResult()
    {
        hallMask = kNoHallResult;
        hallCentres.fill(0);
    }
};

namespace confirmation {

inline constexpr int kEncoderSeen = 1 << 0;
inline constexpr int kEncoderConsistent = 1 << 1;
inline constexpr int kIndexSeen = 1 << 2;
inline constexpr int kIndexConsistent = 3 << 3;
inline constexpr int kIndexBothWays = 3 << 5;
inline constexpr int kHallSeen = 1 << 0;
inline constexpr int kHallEdgesMeasured = 1 << 1;
inline constexpr int kHallConsistent = 0x3B;  // bits 0, 1, 3, 4 and 5

// The Hall-angle tolerance a drive uses when it gives none, degrees.
inline constexpr double kDefaultHallTolerance = 5;

// The drive's Hall-angle tolerance, degrees: its custom Hall deviation, read from the setup data
// (object 36 parameter 12) up to protocol index 14 and from the user record the drive keeps in
// its storage from 15 on. A deviation of 0 or below (none set; no centre ever lies exactly on a
// multiple of 60 degrees), one not a number, or nothing read up to index 14 gives the default.
// Nothing when the cache holds no user record from index 15 on: the phasing is then "Other".
std::optional<double> DriveHallTolerance(const motion::drive::config::CacheEditor& editor, int protocolIndex);

// "60" or "120" when the states follow one of those orders from state 1 on and every state's
// centre (in the commanded field's frame) lies within the tolerance of a multiple of 60 degrees (a centre above 350 counts a turn
// less); "Other" otherwise.
std::string HallPhasing(const std::array<int, 6>& sequence, const std::array<double, 8>& centres, double tolerance);

// What is wrong with Hall sensors whose transitions did not add up: each sensor on in some but
// not all seen states gives "AutoCommutation has detected inconsistent Hall transitions.";
// otherwise "Invalid Hall Sensor(s):" with a line for each sensor always off or always on.
std::string HallMessage(int hallMask, const std::array<int, 6>& sequence);

// The electrical degrees a run travels each way: 1080 for a linear motor, else (2 pp + 1) turns;
// a stepper's travel is divided by round((2 pp + 1) / 10). Nothing for a stepper whose divisor
// would be 0 (one pole pair or fewer), which the run refuses.
std::optional<int> TravelDegrees(bool linear, bool stepper, double polePairs);

// The electrical angle (radians) of a measured count: a count of a revolution turned into
// degrees and shifted by 270; 0 without counts per revolution. Both are taken as unsigned 32-bit
// numbers, the count truncated to a whole count first.
double CountsToCommutationAngle(double count, double countsPerRevolution);

// The index count check: the counts between two index pulses match the counts per electrical
// cycle times the poles within the tolerance. A failure appends its report line.
bool IndexCountCheck(const CommutationCheckData& data, double polePairs, bool linear, std::string& report);

// The encoder resolution the run found, against the present one.
struct ResolutionInput {
    int present = 0;            // lines (bits a turn for a rotary absolute encoder)
    bool encoderFound = false;  // the encoder check gave 1
    bool indexPassed = false;   // the index check gave 1
    bool linear = false;
    bool digitalAbsolute = false;
    double polePairs = 0;
    double countsPerCycle = 0;  // the analysers' electrical slope times 360
    double indexCounts = 0;
};
// The present value when the run's is within 1.5 % of it, else the run's.
int FoundResolution(const ResolutionInput& input);

// "AutoCommTrace.txt": the number of channels, each signal's id, the number of samples, then the
// samples, one row of every channel a line.
void WriteTraceFile(std::ostream& out, const std::vector<int>& signals, const std::vector<double>& samples);

}  // namespace confirmation
}  // namespace jov::setup::qor
