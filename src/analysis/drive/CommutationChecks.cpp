/*
 * Cuts a commutation recording into a forward and a backward segment and judges the feedback
 * position and the index captures in them. SplitTraceByDirection comes first; the slope check and
 * the index check hold a reference to the array it fills, so that array must outlive them. Both
 * read through ReadSegments, which selects the signals and rewinds each source, so neither depends
 * on where the other stopped reading. The index check collects its captures first and then judges
 * them by a slope and offset passed in. EdgeSyncCheck stands apart and uses just the values set on
 * it.
 */
#include "analysis/drive/CommutationChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace jov::motion::analysis::drive {

namespace sig = commutation_signal;
using commutation_detail::ToInt;

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

struct MeanAndDeviation {
    double mean = 0.0;
    double deviation = 0.0;  // population
};

MeanAndDeviation Describe(const std::vector<double>& values)
{
    RunningStatistics statistics;
    for (const double value : values)
        statistics.Add(value);
    return {statistics.GetMean(), statistics.GetStdDev()};
}

}  // namespace

std::int32_t commutation_detail::ToInt(double value)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined, so it is
    // caught first. Otherwise -3.9 gives -3 and 5e9 gives 2147483647.
    if (!std::isfinite(value))
        return 0;
    // Symmetric, so that the magnitude of any result fits as well.
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    constexpr double lowest = -highest;
    return static_cast<std::int32_t>(std::clamp(std::trunc(value), lowest, highest));
}

SplitSources SplitTraceByDirection(const Trace& trace)
{
    SplitSources split;
    // A working copy of the settings and signals, without samples, receives each segment in turn.
    Trace working(trace);
    working.SetFixedSampling(false);
    TraceSource whole(trace);
    const std::uint32_t angle[] = {sig::kAngle};
    if (!whole.SelectSignals(angle))
        return split;

    const std::int64_t rows = whole.GetRowCount();
    std::int64_t start = 0;
    if (rows > 0) {
        const double threshold = whole.GetValue(0, sig::kAngle) + 60.0;
        // Advance past the first row at or above the threshold (never closer than 30 rows to the end).
        while (start < rows - 30 && whole.GetValue(static_cast<std::uint32_t>(start++), sig::kAngle) < threshold) {}
    }
    // With 1000 rows the forward part ends before row 440 and the backward part covers rows 560 to
    // 939. At 240 rows or fewer the backward part is absent, because its start no longer lies
    // below its end.
    const std::int64_t bounds[2][2] = {{start, rows / 2 - 60}, {rows / 2 + 60, rows - 60}};

    for (int segment = 0; segment < 2; ++segment) {
        const std::int64_t first = bounds[segment][0];
        const std::int64_t end = bounds[segment][1];
        // An empty segment, or a forward segment that only begins after its end, is absent.
        if (first < 0 || end <= first)
            continue;
        std::vector<double> values;
        if (!trace.CopySampleRange(static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(end - first), values))
            continue;
        // Without this the backward segment would begin with the rows of the forward one.
        working.ClearSamples();
        working.AppendSamples(values.data(), static_cast<std::uint32_t>(values.size()));
        split[segment] = std::make_unique<TraceSource>(working);
    }
    return split;
}

bool EncoderSlopeCheck::Analyze()
{
    // A new regression for each call keeps an earlier run out of the fit. Its period is in radians
    // because the angles added below are converted to radians.
    regression_ = std::make_unique<DeltaRegression>();
    regression_->SetPeriod(kTwoPi);
    const std::uint32_t signals[] = {sig::kAngle, sig::kPosition};
    const bool read = ReadSegments(sources_, signals, [this](int, TraceSource& source) {
        std::array<double, 2> row{};
        while (source.ReadNext(row))
            regression_->Add(row[0] * kTwoPi / 360.0, row[1]);
    });
    if (!read)
        return false;
    slope_ = regression_->GetSlope();
    return true;
}

double EncoderSlopeCheck::GetCountsPerCycle() const
{
    // A slope of 636.62 counts per radian gives about 4000 counts; the sign is dropped, so a
    // reversed encoder gives the same number.
    return std::fabs(slope_) * kTwoPi;
}

bool IndexCheck::Analyze()
{
    RunningStatistics distances;
    double lastDistance = 0.0;
    const std::uint32_t signals[] = {sig::kAngle, sig::kPosition, sig::kIndexCapture};
    return ReadSegments(sources_, signals, [&](int segment, TraceSource& source) {
        // Starting from the segment's own first value keeps a capture latched before the segment
        // from counting as a pulse.
        double lastCapture = source.GetValue(0, sig::kIndexCapture);
        double lastPosition = 0.0;
        std::array<double, 3> row{};
        while (source.ReadNext(row)) {
            const double position = row[1];
            const double capture = row[2];
            if (capture == lastCapture) {
                lastPosition = position;
                continue;
            }
            // An index pulse. A jump much shorter than the usual distance between pulses is noise.
            const double distance = std::fabs(position - lastPosition);
            // With a mean of 50, a jump of 8 gives 0.84 and is dropped, while a jump of 12 gives
            // 0.76 and is kept.
            if (!distances.IsEmpty() && 1.0 - std::fabs(distance / distances.GetMean()) > 0.8) {
                // The dropped value still becomes the last one; otherwise each following row that
                // shows it would be tested as a new pulse.
                lastCapture = capture;
                continue;
            }
            capturePositions_[segment].push_back((position + lastPosition) / 2.0);
            lastDistance = distance;
            lastCapture = capture;
            lastPosition = position;
        }
        // One distance per segment, that of the last accepted capture, enters the statistics after
        // the rows are read. The noise test therefore has no mean to judge by in the first segment
        // read.
        distances.Add(lastDistance);
    });
}

bool IndexCheck::ReportCapturedCounts(CommutationCheckResult& result, double slope, double offset,
                                      std::ostream* report) const
{
    using Result = CommutationCheckResult;
    const double cycle = std::fabs(slope * 360.0);
    result.forwardCaptureCount = static_cast<std::int32_t>(capturePositions_[0].size());
    result.backwardCaptureCount = static_cast<std::int32_t>(capturePositions_[1].size());
    // The early exit needs both directions to be short of captures; with two or more in one of
    // them, both are judged below.
    if (capturePositions_[0].size() <= 1 && capturePositions_[1].size() <= 1) {
        result.resultFlags &= ~(Result::kSingleBitHallTransitions | Result::kForwardIndexConsistent |
                                Result::kEdgesAndBackwardIndexConsistent);
        result.forwardCapturedCounts = 0;
        result.backwardCapturedCounts = 0;
        result.capturedCountsSpread = 0.0;
        return false;
    }

    double spreads[2] = {0.0, 0.0};
    double meanGroupDistance[2] = {0.0, 0.0};
    bool takesPart[2] = {false, false};
    for (int segment = 0; segment < 2; ++segment) {
        const std::vector<double>& captures = capturePositions_[segment];
        const std::uint32_t flag =
            segment == 0 ? Result::kForwardIndexConsistent : Result::kEdgesAndBackwardIndexConsistent;
        std::int32_t& captured = segment == 0 ? result.forwardCapturedCounts : result.backwardCapturedCounts;
        const char* direction = segment == 0 ? "positive" : "negative";

        // Where in the cycle each capture lies, and the same shifted by a quarter cycle so that
        // captures near the cycle's seam are judged away from it.
        std::vector<double> inCycle;
        std::vector<double> shifted;
        for (const double t : captures) {
            inCycle.push_back(std::fmod(t - offset, cycle));
            shifted.push_back(std::fmod(cycle / 4.0 + t - offset, cycle));
        }
        const MeanAndDeviation plain = Describe(inCycle);
        const MeanAndDeviation quarter = Describe(shifted);
        // Compared in whole thousandths, so that a negligible difference keeps the unshifted
        // values.
        const bool useShifted = std::trunc(quarter.deviation * 1000.0) < std::trunc(plain.deviation * 1000.0);
        // Both choices are counts a quarter cycle ahead. With slope 10 and cycle 3600, captures at
        // 5 and 3595 average a useless 1800, but shifted they are 905 and 895, giving 900; an
        // unshifted mean of 0 gives 900 too.
        const double counts = std::fabs(std::fmod(useShifted ? quarter.mean : slope * 90.0 + plain.mean, cycle));
        captured = ToInt(counts);
        const double tolerance = std::fabs(slope * result.indexTolerance);
        if (captures.empty() || !std::isfinite(counts) ||
            (plain.deviation > tolerance && quarter.deviation > tolerance))
            result.resultFlags &= ~flag;
        if (report != nullptr) {
            *report << direction << " captured encoder counts = " << captured << " deviation = " << plain.deviation
                    << " deviation + 90\u00b0 = " << quarter.deviation << "\n";
        }

        // The largest distance of a capture from the mean, folded over the cycle when it is more
        // than half a cycle.
        for (const double t : captures) {
            const double e = std::fabs(std::fabs(plain.mean) - std::fabs(std::fmod(t - offset, cycle)));
            if (e > spreads[segment])
                spreads[segment] = e > std::fabs(slope) * 180.0 ? cycle - e : e;
        }

        // Captures close together form a group; a consistent index gives one group per turn.
        const double gap = 6.0 * std::min(plain.deviation, quarter.deviation);
        // With a cycle of 3600 and no offset, captures at 1000, 1004, 4600 and 4602 have a gap
        // limit of about 10, so they form two groups with means 1002 and 4601, which lie 3599
        // counts apart.
        std::vector<double> groupMeans;
        std::vector<double> group;
        for (std::size_t i = 0; i < captures.size(); ++i) {
            if (i > 0 && std::fabs(captures[i] - captures[i - 1]) > gap) {
                groupMeans.push_back(Describe(group).mean);
                group.clear();
            }
            group.push_back(captures[i]);
        }
        if (!group.empty())
            groupMeans.push_back(Describe(group).mean);
        // A single group gives no distance between turns, so the count stored above is withdrawn
        // along with the flag.
        if (groupMeans.size() < 2) {
            result.resultFlags &= ~flag;
            captured = 0;
        }
        if (report != nullptr)
            *report << direction << " captured encoder counts hist =" << spreads[segment] << "\n";

        if (groupMeans.size() >= 2) {
            double sum = 0.0;
            for (std::size_t i = 1; i < groupMeans.size(); ++i)
                sum += std::fabs(groupMeans[i] - groupMeans[i - 1]);
            meanGroupDistance[segment] = sum / static_cast<double>(groupMeans.size() - 1);
        }
        takesPart[segment] = groupMeans.size() != 1;
    }

    result.capturedCountsSpread = spreads[0] + spreads[1];
    double sum = 0.0;
    int parts = 0;
    for (int segment = 0; segment < 2; ++segment) {
        if (takesPart[segment]) {
            sum += meanGroupDistance[segment];
            ++parts;
        }
    }
    result.indexSpacing = parts > 0 ? sum / parts : 0.0;
    return true;
}

double EdgeSyncCheck::AngleChange() const
{
    double d = secondAngle_ - firstAngle_;
    if (d < -period_ / 2.0)
        d += period_;
    else if (d > period_ / 2.0)
        d -= period_;
    return d;
}

double EdgeSyncCheck::PositionChange() const
{
    // Positions wrap in 31 bits.
    double p = secondPosition_ - firstPosition_;
    // A step of more than half the range is taken for a wrap: from 2147483640 to 5 the difference
    // is -2147483635, which becomes 12.
    if (p < -1073741823.5)
        p += 2147483647.0;
    else if (p > 1073741823.5)
        p -= 2147483647.0;
    return p;
}

bool EdgeSyncCheck::IsPositive() const
{
    return AngleChange() > 0.0;
}

bool EdgeSyncCheck::IsSameDirection() const
{
    // If either the angle or the position stands still, the product is zero and the answer is
    // false.
    return AngleChange() * PositionChange() > 0.0;
}

double EdgeSyncCheck::AngleAtPosition() const
{
    const double sign = PositionChange() > 0.0 ? 1.0 : -1.0;
    // The period must be set first, as fmod by zero gives NaN. With period 4000, first position
    // 1000, rising positions and offset 30, the result is 30 - 90 + 360 = 300. Adding 360 keeps
    // the sum positive for any offset that is not negative.
    return std::fmod(angleOffset_ - std::fmod(firstPosition_, period_) * sign * 360.0 / period_ + 360.0, 360.0);
}

}  // namespace jov::motion::analysis::drive
