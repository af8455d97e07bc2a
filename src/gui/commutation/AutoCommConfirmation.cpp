/*
 * Judges the measurements of a commutation run by plain arithmetic: Hall phasing and faults, index
 * spacing, encoder resolution, travel and commutation angle, and writes the samples out as text.
 * The functions share no state and do not call each other, so their order is free.
 * DriveHallTolerance alone reads the drive's cached data; its number is the kind HallPhasing takes
 * as tolerance.
 */
#include "gui/commutation/AutoCommConfirmation.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "storage/StorageCacheForms.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace jov::setup::qor::confirmation {

namespace {

// Each table holds one cycle of states from state 1 on and the same cycle run backwards, so either
// direction of travel matches.
constexpr std::array<std::array<int, 6>, 2> k60Orders{{{1, 3, 7, 6, 4, 0}, {1, 0, 4, 6, 7, 3}}};
constexpr std::array<std::array<int, 6>, 2> k120Orders{{{1, 5, 4, 6, 2, 3}, {1, 3, 2, 6, 4, 5}}};
constexpr double kResolutionMatch = 0.015;
constexpr double kSlopeMatch = 0.05;
constexpr int kLargestSingleTurnBits = 20;

// A centre of 357 becomes -3 and so lies within 5 degrees of 0; without the shift it would fail
// against 300, the nearest angle tried. Both ends of the tolerance count as inside.
bool CentreOnSixtyDegrees(double centre, double tolerance)
{
    if (centre > 350)
        centre -= 360;
    for (int angle = 0; angle < 360; angle += 60) {
        if (centre - tolerance <= angle && angle <= centre + tolerance)
            return true;
    }
    return false;
}

bool SensorOn(int state, int sensor)
{
    return (state & (1 << sensor)) != 0;
}

// Half up, as the drive's whole counts are taken.
double RoundHalfUp(double value)
{
    return std::floor(value + 0.5);
}

}  // namespace

std::string HallPhasing(const std::array<int, 6>& sequence, const std::array<double, 8>& centres, double tolerance)
{
    const auto first = std::find(sequence.begin(), sequence.end(), 1);
    if (first == sequence.end())
        return "Other";
    std::array<int, 6> order{};
    const auto start = static_cast<std::size_t>(first - sequence.begin());
    // The run may start at any state, so the sequence is turned until state 1 leads: 7, 6, 4, 0,
    // 1, 3 becomes 1, 3, 7, 6, 4, 0 and matches a 60 degree order.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = sequence[(start + i) % sequence.size()];
    std::string phasing;
    if (std::find(k60Orders.begin(), k60Orders.end(), order) != k60Orders.end())
        phasing = "60";
    else if (std::find(k120Orders.begin(), k120Orders.end(), order) != k120Orders.end())
        phasing = "120";
    else
        return "Other";
    for (const int state : order) {
        if (state < 0 || state >= static_cast<int>(centres.size()) ||
            !CentreOnSixtyDegrees(centres[static_cast<std::size_t>(state)], tolerance))
            return "Other";
    }
    return phasing;
}

std::optional<double> DriveHallTolerance(const motion::drive::config::CacheEditor& editor, int protocolIndex)
{
    namespace storage = motion::host::FileTransfer;
    constexpr int kLastSetupDataIndex = 14;
    constexpr int kHallDeviationParameter = 12;
    const auto given = [](double deviation) {
        return std::isfinite(deviation) && deviation > 0 ? deviation : kDefaultHallTolerance;
    };
    if (protocolIndex <= kLastSetupDataIndex) {
        float deviation = 0;
        if (!editor.getValue<float>(motion::drive::config::kSetupData, kHallDeviationParameter, deviation))
            return kDefaultHallTolerance;
        return given(deviation);
    }
    if (protocolIndex >= storage::kFirstVer2ProtocolIndex) {
        // The private record keeps no Hall deviation: the default, once the record is there.
        storage::QORPrivateStorage_DataStruct record;
        if (!storage::GetPrivateStorage(editor, record))
            return std::nullopt;
        return kDefaultHallTolerance;
    }
    storage::QORDataStorage_User_DataStruct record;
    if (!storage::GetUserStorage(editor, record))
        return std::nullopt;
    return given(record.HallsDeviation);
}

std::string HallMessage(int hallMask, const std::array<int, 6>& sequence)
{
    int seen = 0;
    std::array<int, 3> onIn{};
    for (int state = 0; state < 8; ++state) {
        if ((hallMask & (1 << state)) == 0)
            continue;
        ++seen;
        for (int sensor = 0; sensor < 3; ++sensor)
            onIn[static_cast<std::size_t>(sensor)] += SensorOn(state, sensor) ? 1 : 0;
    }
    // With Hall sensor 1 stuck off, states 0, 2, 4 and 6 give a mask of 85: sensor 1 is on in none
    // of four states, so the sensors are named below. A mask of 126 has each sensor on in three of
    // six states and gives the general text.
    const bool eachToggles =
        std::all_of(onIn.begin(), onIn.end(), [seen](int count) { return count > 0 && count < seen; });
    if (eachToggles)
        return "AutoCommutation has detected inconsistent Hall transitions.";
    std::string message = "Invalid Hall Sensor(s):";
    const std::size_t passed = std::clamp<std::size_t>(static_cast<std::size_t>(seen), 2, sequence.size());
    for (int sensor = 0; sensor < 3; ++sensor) {
        std::size_t on = 0;
        for (std::size_t i = 0; i < passed; ++i)
            on += SensorOn(sequence[i], sensor) ? 1 : 0;
        const std::string name = "-  Hall Sensor " + std::to_string(sensor + 1);
        if (on == 0)
            message += "\n" + name + " is always off.";
        else if (on == passed)
            message += "\n" + name + " is always on.";
    }
    return message;
}

std::optional<int> TravelDegrees(bool linear, bool stepper, double polePairs)
{
    if (linear)
        return 1080;
    // Four pole pairs give (2 * 4 + 1) * 360 = 3240 degrees. A stepper with 50 gives 36360, which
    // the divisor 10 below brings down to 3636.
    const int travel = static_cast<int>(std::lround((2 * polePairs + 1) * 360));
    if (!stepper)
        return travel;
    // A stepper's many pole pairs would make the run take minutes: it travels a share of them.
    const long divisor = std::lround((2 * polePairs + 1) / 5 * 0.5);
    // One pole pair gives 3 / 10, rounded to 0, which must not reach the division below.
    if (divisor <= 0)
        return std::nullopt;
    return static_cast<int>(travel / divisor);
}

double CountsToCommutationAngle(double count, double countsPerRevolution)
{
    const auto perRevolution = static_cast<std::uint32_t>(static_cast<std::int64_t>(countsPerRevolution));
    if (perRevolution == 0)
        return 0;
    // Casting a negative double straight to an unsigned type is undefined, hence the signed step
    // between; -1 wraps to 4294967295. A count of 2048 out of 4096 is 180 degrees, shifted to 450,
    // wrapped to 90 and returned as about 1.571.
    const auto counts = static_cast<std::uint32_t>(static_cast<std::int64_t>(count));
    const double degrees =
        std::fmod(static_cast<double>(counts) * 65536.0 / perRevolution / 182.04444444444445 + 270, 360);
    return degrees * 0.017453292519943295;
}

bool IndexCountCheck(const CommutationCheckData& data, double polePairs, bool linear, std::string& report)
{
    constexpr int kRequired = kIndexBothWays | kIndexSeen | kEncoderSeen;
    bool passed = (data.encoderFlags & kRequired) == kRequired;
    if (passed && data.countsPerCycle != 0) {
        // For a rotary motor with four pole pairs and 2000 counts per cycle, 8000 index counts are
        // expected and a 5 degree tolerance allows a difference below 111.1. Without counts per
        // cycle the flags alone decide.
        const double c = data.countsPerCycle;
        const double d = 2 * polePairs * (linear ? 4.0 : 0.5);
        passed = std::abs(data.indexCounts - c * d) < d * c * data.angleTolerance / 360;
    }
    if (!passed)
        report += linear ? "-  The Pole Pitch and/or Line Count per Revolution are/is incorrect."
                         : "-  The Number of Poles and/or Line Count per Revolution are/is incorrect.";
    return passed;
}

int FoundResolution(const ResolutionInput& input)
{
    // Without an encoder the run found no resolution: the present one stays.
    if (!input.encoderFound)
        return input.present;
    const double slope = std::abs(input.countsPerCycle);
    double lines = slope * input.polePairs / 4;
    // The index spacing replaces the slope's figure when both agree within 5 %: 2000 counts per
    // cycle and four pole pairs give 2000 lines, a spacing of 8040 gives 2010. Against a present
    // 2000 that is 0.5 % off, so 2000 is returned.
    if (!input.linear && input.indexPassed && input.indexCounts != 0 &&
        std::abs(1 - input.polePairs * slope / input.indexCounts) <= kSlopeMatch)
        lines = input.indexCounts / 4;
    const auto close = [](double found, double present) {
        return present != 0 && std::abs(1 - found / present) <= kResolutionMatch;
    };
    if (!input.digitalAbsolute || input.linear) {
        const double found = RoundHalfUp(lines);
        return close(found, input.present) ? input.present : static_cast<int>(found);
    }
    const double counts = 4 * RoundHalfUp(lines);
    if (counts <= 0)
        return input.present;
    // A present value of 24 bits is compared as 2^20 counts and still returned as 24 when that
    // matches.
    const int compared = std::min(input.present, kLargestSingleTurnBits);
    if (close(counts, std::ldexp(1.0, compared)))
        return input.present;
    return static_cast<int>(std::lround(std::log2(counts)));
}

void WriteTraceFile(std::ostream& out, const std::vector<int>& signals, const std::vector<double>& samples)
{
    out << "Number of Channels: " << signals.size() << '\n';
    for (std::size_t i = 0; i < signals.size(); ++i)
        out << "Signal Item " << i + 1 << ": " << signals[i] << '\n';
    out << '\n' << "Number of datapoints: " << samples.size();
    // Counting at least one channel keeps the remainder below from dividing by zero when no signal
    // is listed; each sample then gets its own line.
    const std::size_t channels = std::max<std::size_t>(1, signals.size());
    out << std::setprecision(6);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (i % channels == 0)
            out << '\n';
        out << samples[i] << ' ';
    }
    out << '\n';
}

}  // namespace jov::setup::qor::confirmation
