#pragma once

#include "analysis/drive/Statistics.h"
#include "analysis/drive/TraceSource.h"

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

// The checks of an automatic-commutation recording: the drive turns the electrical angle slowly
// forward through several cycles and back, recording the angle, the hall state, the feedback
// position and the index capture register. The recording is split into its forward and backward
// segments, the position is fitted against the angle, the index captures and the hall edges are
// judged, and every failed check clears a bit of the result's flags.
namespace jov::motion::analysis::drive {

// The trace signals the checks read.
namespace commutation_signal {
constexpr std::uint32_t kAngle = 42;         // electrical angle of the test, degrees 0-360
constexpr std::uint32_t kHallState = 63;     // 0-7
constexpr std::uint32_t kPosition = 64;      // feedback counts
constexpr std::uint32_t kIndexCapture = 65;  // feedback position latched at the last index pulse
}  // namespace commutation_signal

// What the checks find, and the tolerances they judge by. The flag words start at 0xFFFF; every
// check only clears bits.
struct CommutationCheckResult {
    // Result flag bits.
    static constexpr std::uint32_t kHallSequenceFound = 1u << 0;
    static constexpr std::uint32_t kTwelveHallTransitions = 1u << 1;
    static constexpr std::uint32_t kSingleBitHallTransitions = 1u << 2;
    static constexpr std::uint32_t kForwardIndexConsistent = 1u << 3;
    static constexpr std::uint32_t kEdgesAndBackwardIndexConsistent = 1u << 4;
    static constexpr std::uint32_t kHallSpacing = 1u << 5;
    // Motion flag bits.
    static constexpr std::uint32_t kMotionSeen = 1u << 0;

    std::array<double, 8> hallAngles{};  // degrees, by hall state
    std::int32_t countsPerCycle = 0;
    std::int32_t hallMask = 0;  // bit n: hall state n received an angle
    std::int32_t positiveEdgeSync = 0;
    std::int32_t negativeEdgeSync = 0;
    double edgeSyncSpread = 0.0;
    std::int32_t forwardCapturedCounts = 0;
    std::int32_t backwardCapturedCounts = 0;
    double capturedCountsSpread = 0.0;
    std::array<std::int32_t, 6> hallSequence{};
    double indexTolerance = 0.0;    // degrees
    double edgeTolerance = 0.0;     // degrees
    double spacingTolerance = 0.0;  // degrees
    std::int32_t forwardCaptureCount = 0;
    std::int32_t backwardCaptureCount = 0;
    std::int32_t positiveEdgeCount = 0;
    std::int32_t negativeEdgeCount = 0;
    double indexSpacing = 0.0;  // counts
    bool directionPositive = true;
    std::uint32_t motionFlags = 0xFFFF;
    std::uint32_t resultFlags = 0xFFFF;
};

// The forward (0) and backward (1) segments of a recording; either may be absent.
using SplitSources = std::array<std::unique_ptr<TraceSource>, 2>;

// Cuts the recording into the part where the angle runs forward (after it has advanced 60 degrees
// from its start, up to 60 rows before the middle) and the part where it runs back (from 60 rows
// after the middle to 60 rows before the end). Both absent when the recording lacks the angle.
SplitSources SplitTraceByDirection(const Trace& trace);

// Reads each present segment in turn, the forward one first: its source takes the signals and
// starts again from its first row, then `read` gets the segment's number (0 forward, 1 backward)
// and the source. False, the segments after it left unread, when a source lacks a signal.
template <class Read>
bool ReadSegments(SplitSources& sources, std::span<const std::uint32_t> signals, Read read)
{
    for (int segment = 0; segment < 2; ++segment) {
        TraceSource* source = sources[static_cast<std::size_t>(segment)].get();
        if (source == nullptr)
            continue;
        if (!source->SelectSignals(signals))
            return false;
        source->Rewind();
        read(segment, *source);
    }
    return true;
}

// The feedback counts per electrical cycle: the position fitted against the angle, taken in
// radians, over both segments as one chain of differences.
class EncoderSlopeCheck {
public:
    explicit EncoderSlopeCheck(SplitSources& sources) : sources_(sources) {}

    // False when a segment lacks the angle or the position.
    bool Analyze();
    // Counts per radian.
    double GetSlope() const { return slope_; }
    double GetCountsPerCycle() const;
    bool IsReversed() const { return slope_ < 0.0; }

private:
    SplitSources& sources_;
    std::unique_ptr<DeltaRegression> regression_;
    double slope_ = 0.0;
};

// The index pulses: where in the electrical cycle the index capture register latched, per
// direction, and whether the captures agree.
class IndexCheck {
public:
    explicit IndexCheck(SplitSources& sources) : sources_(sources) {}

    // Collects the capture positions of each segment; a capture whose jump from the last position
    // is shorter than a fifth of the mean capture distance is taken for noise. False when a
    // segment lacks one of the signals.
    bool Analyze();

    // Judges the captures against the fit of the hall edge analysis (slope in counts per degree,
    // offset in counts) and writes the captured counts, their spread and the index spacing. False,
    // with bits 2, 3 and 4 cleared, when no segment has two captures.
    bool ReportCapturedCounts(CommutationCheckResult& result, double slope, double offset, std::ostream* report) const;

    const std::vector<double>& GetCapturePositions(int segment) const { return capturePositions_.at(segment); }

private:
    SplitSources& sources_;
    std::array<std::vector<double>, 2> capturePositions_;
};

// Two observations of a hall edge, from which the null-torque determination tells the direction
// of the edge and the electrical angle at a position.
class EdgeSyncCheck {
public:
    void SetPeriod(double counts) { period_ = counts; }
    void SetAngleOffset(double degrees) { angleOffset_ = degrees; }
    void SetFirstPosition(double counts) { firstPosition_ = counts; }
    void SetFirstAngle(double degrees) { firstAngle_ = degrees; }
    void SetSecondAngle(double degrees) { secondAngle_ = degrees; }
    void SetSecondPosition(double counts) { secondPosition_ = counts; }
    double GetPeriod() const { return period_; }
    double GetAngleOffset() const { return angleOffset_; }
    double GetFirstPosition() const { return firstPosition_; }
    double GetFirstAngle() const { return firstAngle_; }
    double GetSecondAngle() const { return secondAngle_; }
    double GetSecondPosition() const { return secondPosition_; }

    // The angle moved forward from the first to the second observation (the shorter way round).
    bool IsPositive() const;
    // Angle and position moved the same way.
    bool IsSameDirection() const;
    // The electrical angle at the first position, degrees in [0, 360).
    double AngleAtPosition() const;

private:
    double AngleChange() const;
    double PositionChange() const;

    double period_ = 0.0;
    double angleOffset_ = 0.0;
    double firstPosition_ = 0.0;
    double firstAngle_ = 0.0;
    double secondAngle_ = 0.0;
    double secondPosition_ = 0.0;
};

namespace commutation_detail {
// A double as a 32-bit integer: truncated, limited to the integer's range, 0 when it is not finite.
std::int32_t ToInt(double value);
}  // namespace commutation_detail

}  // namespace jov::motion::analysis::drive
