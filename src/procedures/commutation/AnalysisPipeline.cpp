/*
 * Turns recorded commutation data into settings for the motor and its feedback. Records become
 * evenly timed points, whose commanded angle is unwrapped, differentiated and split into two
 * segments near the reversal of motion. The motor analyser runs first on these segments, the
 * measured angles are derived from its result, and the feedback analysers follow, adding to the
 * same result. That order is essential, since each stage reads fields the previous one filled.
 * Final corrections then settle the pole pairs and the counts of a motor with Hall sensors only,
 * and input that cannot be analysed ends in an AutoCommException.
 */
#include "procedures/commutation/AnalysisPipeline.h"

#include "comm/AutoCommException.h"
#include "procedures/commutation/FeedbackAnalyzers.h"

#include <cmath>
#include <map>
#include <memory>

namespace jov::motion::host::AutoComm {

namespace {

// The drive's time base wraps at 2^31 ticks of 0.1 us.
constexpr double kTimeWrapMs = 214748.36475;

bool Positive(double v)
{
    return v > 0;
}

}  // namespace

double SamplePeriodMs(double first, double second)
{
    // A second time below the first means the clock wrapped between them: 214748.30 followed by
    // 0.06 gives 0.12475 ms.
    double delta = second - first;
    if (second < first)
        delta += kTimeWrapMs;
    // Rounds to a millionth of a millisecond, so the period is a whole number of nanoseconds.
    return static_cast<double>(std::llround(delta * 1000000)) / 1000000;
}

std::vector<AutoCommDataPoint> PointsFromFiles(const std::vector<DataAcquisition::DataFilePtr>& files, double& periodMs)
{
    std::vector<AutoCommDataPoint> points;
    periodMs = 0;
    if (files.empty() || files.front() == nullptr)
        throw AutoCommException("One of the required signals for analysis was not captured.", 2);
    const DataAcquisition::IDataFile& head = *files.front();
    const std::vector<std::int32_t>& ids = head.GetSignalIds();
    // The columns come from the first file and serve all the others, which must therefore list
    // their signals in the same order. For a repeated id, emplace keeps the first column.
    std::map<int, std::size_t> column;
    for (std::size_t i = 0; i < ids.size(); ++i)
        column.emplace(ids[i], i);
    for (const int signal :
         {kCumulativeCommutationPosition, kHallState, kRotorAngle, kCapturedCommutationPosition, kPositionMeasured}) {
        if (!column.contains(signal))
            throw AutoCommException("One of the required signals for analysis was not captured.", 2);
    }
    // Record times are multiplied by 1000 to give milliseconds. With fewer than two records in the
    // first file the period stays 0, and so does the time of every point.
    if (head.RecordsEnd() - head.RecordsBegin() >= 2)
        periodMs = SamplePeriodMs(head.RecordsBegin()->time * 1000, (head.RecordsBegin() + 1)->time * 1000);
    const std::int64_t periodNs = std::llround(periodMs * 1000000);
    std::int64_t index = 0;
    for (const DataAcquisition::DataFilePtr& file : files) {
        if (file == nullptr)
            continue;
        for (auto record = file->RecordsBegin(); record != file->RecordsEnd(); ++record) {
            auto value = [&](int signal) {
                const std::size_t at = column.at(signal);
                // A missing value counts as 0 rather than dropping the record, which keeps the
                // points evenly spaced.
                return at < record->signals.size() && record->signals[at] ? record->signals[at]->GetValue() : 0.0;
            };
            AutoCommDataPoint point;
            // Time is rebuilt from a running index across all files, so clock wraps do not show:
            // at 0.125 ms the third point is at 2 * 125000 = 250000 ns.
            point.Time = index++ * periodNs;
            point.CommandedRotorAngle = value(kRotorAngle);
            point.CommutationPosition = static_cast<std::int32_t>(value(kCumulativeCommutationPosition));
            point.HallState = static_cast<std::int32_t>(value(kHallState));
            point.CapturedCommutationPosition = static_cast<std::int32_t>(value(kCapturedCommutationPosition));
            point.PositionMeasured = static_cast<std::int32_t>(value(kPositionMeasured));
            points.push_back(point);
        }
    }
    return points;
}

void UnwrapAngles(std::vector<AutoCommDataPoint>& points)
{
    double offset = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const double angle = points[i].CommandedRotorAngle;
        if (i > 0) {
            const double previous = points[i - 1].CommandedRotorAngle;
            // A jump above 300 degrees is taken as a wrap, which holds while the angle moves less
            // than 60 degrees per sample. For 358 followed by 5 the offset grows by 360 and the
            // absolute angle goes on to 365.
            if (std::fabs(angle - previous) > 300)
                offset += angle > previous ? -360 : 360;
        }
        points[i].AbsRotorAngle = offset + angle;
    }
}

void DeriveVelocity(std::vector<AutoCommDataPoint>& points, double periodMs)
{
    const std::size_t n = points.size();
    // Fewer than two points have no difference to take: their velocity stays 0.
    if (n < 2 || periodMs <= 0)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        // The last two points look backward and the others forward, so from + 1 stays inside the
        // vector. Of five points, index 3 uses 2 to 3 and index 4 uses 3 to 4; with only two
        // points, the i > 0 test lets the first look forward.
        const bool backward = n - i < 3 && i > 0;
        const std::size_t from = backward ? i - 1 : i;
        points[i].CalculatedRotorAngularVelocity =
            (points[from + 1].AbsRotorAngle - points[from].AbsRotorAngle) / periodMs;
    }
}

std::size_t SplitIndex(const std::vector<AutoCommDataPoint>& points)
{
    const auto n = static_cast<double>(points.size());
    const auto a = static_cast<std::size_t>(std::llround(n / 10));
    const auto b = static_cast<std::size_t>(std::llround(n * 0.5));
    const std::size_t start = b - a;
    // Searches the middle fifth for a change of sign in velocity, where the motion reverses. For
    // 100 points a is 10 and b is 50, so indices 40 to 59 are tried, and 40 is the answer if none
    // qualifies. A velocity that starts from exactly 0 is not a crossing.
    for (std::size_t i = start; i < b + a && i < points.size(); ++i) {
        if (i == 0)
            continue;
        const double before = points[i - 1].CalculatedRotorAngularVelocity;
        const double now = points[i].CalculatedRotorAngularVelocity;
        if ((Positive(before) && now <= 0) || (before < 0 && now >= 0))
            return i;
    }
    return start;
}

void MeasureAngles(AutoCommAnalysisData& data, const CommutationSettings& result)
{
    const double c = result.counts.denominatorMean;
    if (data.firstSegment.empty())
        return;
    const double p0 = data.firstSegment.front().CommutationPosition;
    // Starting from the commanded angle puts the measured absolute angle on a matching turn: if
    // the first command is 350, the first measured angle of 0 counts as a wrap and becomes 360.
    // This state carries over into the second segment, so both form one continuous run.
    double previous = data.firstSegment.front().CommandedRotorAngle;
    double turns = 0;
    for (std::vector<AutoCommDataPoint>* segment : {&data.firstSegment, &data.secondSegment}) {
        for (AutoCommDataPoint& point : *segment) {
            // Without a count per cycle there is nothing to divide by, so the commanded angles
            // stand in.
            if (c == 0) {
                point.MeasuredRotorAngle = point.CommandedRotorAngle;
                point.MeasuredAbsRotorAngle = point.AbsRotorAngle;
                continue;
            }
            // With c = 1000, a position 250 counts past the first gives 90 degrees, or 270 when
            // the direction flag is clear. The second fmod turns the 360 that a zero distance
            // gives in that case back into 0.
            double m = std::fmod(point.CommutationPosition - p0, c) / c * 360;
            m = std::fmod(result.directionFlag1 ? m : 360 - m, 360);
            if (std::fabs(m - previous) > 300)
                turns += m > previous ? -1 : 1;
            point.MeasuredRotorAngle = m;
            point.MeasuredAbsRotorAngle = turns * 360 + m;
            previous = m;
        }
    }
}

CommutationSettings AnalyzeAutoCommPoints(std::vector<AutoCommDataPoint> points, double periodMs,
                                          const CommutationSettings& expected, std::vector<double> positiveSamples,
                                          std::vector<double> negativeSamples, std::ostream& report)
{
    std::vector<std::unique_ptr<IAnalyzer>> analyzers;
    if (expected.encoderCommutation || expected.hallsPresent) {
        analyzers.push_back(CreateAnalyzer(kHallsAnalyzer));
        analyzers.push_back(CreateAnalyzer(kIncrementalEncoderAnalyzer));
    } else if (expected.absoluteEncoder) {
        analyzers.push_back(CreateAnalyzer(kSerialEncoderAnalyzer));
    } else {
        throw AutoCommException("Invalid user provided data, cannot build analyzers.", 2);
    }
    if (points.size() < 2)
        throw AutoCommException("One of the required signals for analysis was not captured.", 2);

    // Velocity is taken from the unwrapped angle and the split from the velocity, so these three
    // calls cannot change places.
    UnwrapAngles(points);
    DeriveVelocity(points, periodMs);
    const std::size_t split = SplitIndex(points);
    AutoCommAnalysisData data;
    data.positiveSamples = std::move(positiveSamples);
    data.negativeSamples = std::move(negativeSamples);
    // The point at the split opens the second segment and is not in the first.
    data.firstSegment.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(split));
    data.secondSegment.assign(points.begin() + static_cast<std::ptrdiff_t>(split), points.end());
    if (data.firstSegment.empty() || data.secondSegment.empty())
        throw AutoCommException("One of the required signals for analysis was not captured.", 2);

    CommutationSettings result;
    CreateAnalyzer(kMotorAnalyzer)->Analyze(data, expected, result, report);
    MeasureAngles(data, result);
    for (const std::unique_ptr<IAnalyzer>& analyzer : analyzers)
        analyzer->Analyze(data, expected, result, report);

    // The motor analyser works the pole pairs out before the index gives the
    // counts per revolution, from counts built with the expected ratio, so
    // it keeps the expected value even when the index shows another: take
    // the pole pairs the final counts give.
    const MeasuredValue ratio = result.counts.evaluate();
    // The comparison is exact, so even a tiny difference is reported and replaces the pole pairs.
    // A rotary motor gets a deviation of 0, while a linear one keeps the deviation of the ratio.
    if (result.encoderCommutation && ratio.value > 0 && ratio.value != result.polePairs.value) {
        report << "Measured pole pairs of " << ratio.value << " differ from user value of " << result.polePairs.value
               << ".\r\n";
        result.polePairs = result.linearMotor ? ratio : MeasuredValue{ratio.value, 0};
    }

    if (result.hallsPresent && !result.encoderCommutation) {
        // Hall sensors give six states per electrical cycle. The numerator uses the expected
        // ratio, not a measured one: an expected 4 is stored as 24 over 6.
        result.counts.denominatorMean = 6;
        result.counts.denominatorDeviation = 0;
        result.counts.numeratorMean = 6 * expected.counts.evaluate().value;
        result.counts.numeratorDeviation = 0;
    }
    // Tests what the analysers put in the result, not what the user expected.
    if (!result.hallsPresent && !result.encoderCommutation && !result.absoluteEncoder)
        throw AutoCommException("Did not detect any valid feedback devices.", 102);
    return result;
}

CommutationSettings AnalyzeAutoComm(const std::vector<DataAcquisition::DataFilePtr>& files,
                                    const CommutationSettings& expected, std::vector<double> positiveSamples,
                                    std::vector<double> negativeSamples, std::ostream& report)
{
    double periodMs = 0;
    // Needs its own statement because it fills periodMs; nested in the call below, the order of
    // evaluating the arguments would be unspecified.
    std::vector<AutoCommDataPoint> points = PointsFromFiles(files, periodMs);
    return AnalyzeAutoCommPoints(std::move(points), periodMs, expected, std::move(positiveSamples),
                                 std::move(negativeSamples), report);
}

}  // namespace jov::motion::host::AutoComm
