/*
 * Turns the samples of a commutation run into settings: directions, counts, pole pairs, Hall
 * layout, index angles and the absolute encoder's offset. CreateAnalyzer hands out the analysers,
 * which read the two segments, write into a common result and explain themselves in the report.
 * The result also carries values from one analyser to the next: the encoder analysers start from
 * counts, and the serial one also from directionFlag1, which MotorAnalyzer writes, so it has to
 * run before them on the same result. Where measured counts agree with the expected ones, the
 * expected number is kept.
 */
#include "procedures/commutation/FeedbackAnalyzers.h"

#include "comm/Statistics.h"
#include "comm/AutoCommException.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <vector>

namespace jov::motion::host::AutoComm {

namespace {

// The statistics functions take a function that reads the number out of an element; here the
// elements already are the numbers.
double Identity(double x)
{
    return x;
}

double Mean(const std::vector<double>& values)
{
    return analysis::MeanOf(values.data(), values.data() + values.size(), Identity);
}

double Deviation(const std::vector<double>& values)
{
    return analysis::StdDevOf(values.data(), values.data() + values.size(), Identity);
}

MeasuredValue Summary(const std::vector<double>& values)
{
    return {Mean(values), Deviation(values)};
}

// An electrical angle within one turn, 0 to 360: an angle below 0 lies a turn on, not mirrored.
double WithinTurn(double degrees)
{
    // fmod keeps the sign of its first operand, so -30 stays -30 in the inner call; adding 360
    // makes it 330. The outer call is for values that were not negative: 30 becomes 390 and then
    // 30 again.
    return std::fmod(std::fmod(degrees, 360) + 360, 360);
}

// Edge angles of one turn averaged across the 0/360 seam: edges at 359.9 and 0.1 lie at 0, not at 180.
MeasuredValue EdgeSummary(const std::vector<double>& angles)
{
    MeasuredValue summary = WrappedMeanOf(angles, 360);
    // The wrapped mean can be negative: edges at 358 and 0 average to -1, which is stored as 359.
    summary.value = WithinTurn(summary.value);
    return summary;
}

// Zero has no sign here and matches nothing, not even another zero, so a comparison with a
// difference of 0 yields false.
bool SameSign(double a, double b)
{
    return (a > 0 && b > 0) || (a < 0 && b < 0);
}

// Counts between electrical-cycle crossings of one segment.
void CollectCountsPerCycle(const std::vector<AutoCommDataPoint>& points, std::vector<double>& samples,
                           std::ostream& report)
{
    report << "Populating cts per E.C. Data...\r\n";
    double previous = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double aP = points[i - 1].CommandedRotorAngle;
        const double aQ = points[i].CommandedRotorAngle;
        // The commanded angle starts over after 360, so a jump of more than 300 between neighbours
        // is taken for the seam and a smaller one for ordinary motion. This needs samples less
        // than 60 electrical degrees apart: a step from 320 to 30 is a jump of only 290 and would
        // be missed.
        if (std::fabs(aQ - aP) <= 300)
            continue;
        const double cP = points[i - 1].CommutationPosition;
        const double cQ = points[i].CommutationPosition;
        // Interpolates the position at the seam itself, since the samples lie on either side of
        // it. Moving forward from 350 to 30 with positions 1000 and 1040, the seam is 10 of 40
        // degrees into the step, which gives 1010. The first form serves the backward move, where
        // the angle jumps up, for example from 10 to 350.
        const double h =
            aQ > aP ? cQ + (cP - cQ) * (360 - aQ) / (aP + 360 - aQ) : cP + (cQ - cP) * (360 - aP) / (aQ + 360 - aP);
        report << "Found E.C. change at " << static_cast<int>(h) << ".\r\n";
        // The first crossing has no predecessor and merely becomes the reference; 0 stands for
        // that state. The reference is local to the call, so the gap between the two segments
        // never becomes a sample.
        if (previous != 0) {
            const double sample = std::fabs(h - previous);
            samples.push_back(sample);
            report << "Calculated counts per E.C. data point of " << static_cast<int>(sample) << ".\r\n";
        }
        previous = h;
    }
}

}  // namespace

// Takes both directions from the ends of the first segment, then the counts from the crossings in
// both segments, and the pole pairs last because they rest on the counts. If the commutation
// position is the same at both ends there is nothing to derive, and the result keeps what it held.
void MotorAnalyzer::Analyze(const AutoCommAnalysisData& data, const CommutationSettings& expected,
                            CommutationSettings& result, std::ostream& report)
{
    report << "Analyzing Motor Data...\r\n";
    const AutoCommDataPoint& first = data.firstSegment.front();
    const AutoCommDataPoint& last = data.firstSegment.back();
    if (first.CommutationPosition == last.CommutationPosition)
        return;

    report << "Checking if feedback is standard polarity...\r\n";
    const double dc = static_cast<double>(first.CommutationPosition) - last.CommutationPosition;
    // The unwrapped angles: the forward move spans whole electrical turns, so
    // the angles as captured (0..360) start and end almost equal and their
    // difference would decide the polarity by noise.
    const double da = first.AbsRotorAngle - last.AbsRotorAngle;
    // Only the signs matter: positions from 0 to 8000 while the angle goes from 0 to 1440 give two
    // negative differences and therefore true; positions from 0 to -8000 give false.
    result.directionFlag1 = SameSign(dc, da);
    report << (result.directionFlag1
                   ? "Commutation feedback polarity and commanded commutaiton angle have the same polarity, "
                     "therefore return standard polarity.\r\n"
                   : "Commutation feedback polarity and commanded commutaiton angle have the different polarity, "
                     "therefore return inverted polarity.\r\n");

    report << "Checking if rotation is standard polarity...\r\n";
    // Equal readings need their own branch: SameSign would see a difference of 0 and report the
    // inverted direction.
    if (first.PositionMeasured == last.PositionMeasured) {
        report << "Did not find position feedback, returning standard polarity.\r\n";
        result.directionFlag2 = true;
    } else {
        const double dp = static_cast<double>(first.PositionMeasured) - last.PositionMeasured;
        result.directionFlag2 = SameSign(dp, dc);
        report << (result.directionFlag2 ? "Commutation feedback polarity and position polarity have the same "
                                           "polarity, therefore return standard polarity.\r\n"
                                         : "Commutation feedback polarity and position polarity have the different "
                                           "polarity, therefore return inverted polarity.\r\n");
    }

    report << "Estimating counts per E.C...\r\n";
    std::vector<double> samples;
    CollectCountsPerCycle(data.firstSegment, samples, report);
    CollectCountsPerCycle(data.secondSegment, samples, report);
    // A crossing distance gives counts per electrical cycle, the denominator. It tells nothing
    // about the ratio, so the numerator is scaled up with the expected one: 2000 counts at a ratio
    // of 4 make 8000.
    const double perCycle = std::round(Mean(samples));
    const double deviation = Deviation(samples);
    const double expectedRatio = expected.counts.evaluate().value;
    result.counts.denominatorMean = perCycle;
    result.counts.denominatorDeviation = deviation;
    result.counts.numeratorMean = perCycle * expectedRatio;
    result.counts.numeratorDeviation = deviation;
    // Adopting the expected denominator also sets the numerator's deviation to 0. IncEncAnalyzer
    // replaces the counts only when its own deviation is smaller, so after this branch its
    // estimate no longer takes over.
    if (WithinTolerance(expected.counts.denominatorMean, perCycle, deviation)) {
        report << "Measured value of " << static_cast<int>(perCycle)
               << " is within 95% confidence interval of user value...using user value instead.\r\n";
        result.counts.denominatorMean = expected.counts.denominatorMean;
        result.counts.denominatorDeviation = expected.counts.denominatorDeviation;
        result.counts.numeratorMean = expectedRatio * result.counts.denominatorMean;
        result.counts.numeratorDeviation = 0;
    }

    // q divides by the result's pole pairs on entry, 0 in a run: any difference
    // takes the measured value, equality keeps the expected one.
    const MeasuredValue ratio = result.counts.evaluate();
    const double q = std::fabs(expected.polePairs.value - ratio.value) / result.polePairs.value;
    // Equality with a divisor of 0 is 0/0, a NaN, and a NaN is never greater than 0.05, so it
    // reaches the else branch. Turning the test round to q <= 0.05 would send it the other way. A
    // rotary motor gets a whole number of pole pairs, 3.98 becoming 4, while a linear one keeps
    // the fraction.
    if (q > 0.05)
        result.polePairs = result.linearMotor ? ratio : MeasuredValue{std::round(ratio.value), 0};
    else
        result.polePairs = expected.polePairs;
}

// Sorts the states by angle and takes sector and offset from the two lowest. The third state goes
// into the report, and its presence is required as evidence that the motor moved.
HallAlignment DetermineHallOrder(const std::map<int, MeasuredValue>& hallAngles, bool hallMethod1, std::ostream& report)
{
    report << "Determining hall order...\r\n";
    std::vector<std::pair<int, double>> entries;
    for (const auto& [state, angle] : hallAngles) {
        int listed = state;
        // The switch below knows the states 1 to 6, so 0 and 7 are listed as 4 and 3 when
        // hallMethod1 is false. With hallMethod1 true they keep their numbers and, if lowest, end
        // in the default branch.
        if (!hallMethod1 && state == 0)
            listed = 4;
        else if (!hallMethod1 && state == 7)
            listed = 3;
        entries.emplace_back(listed, angle.value);
    }
    // Sorting stably leaves states with equal angles in the map's order, so the outcome does not
    // vary from run to run.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    if (entries.size() < 3)
        throw AutoCommException("Invalid data to determine Hall State Order. The motor appears to have not moved.",
                                102);
    const char* ordinals[3] = {"First", "Second", "Third"};
    const char* lower[3] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i)
        report << ordinals[i] << " hall state = " << entries[i].first << ", " << lower[i]
               << " hall center = " << std::setprecision(4) << entries[i].second << std::endl;

    const int s0 = entries[0].first;
    const int s1 = entries[1].first;
    const double c0 = entries[0].second;
    const double c1 = entries[1].second;
    HallAlignment alignment;
    // The lowest state and its successor select the sector, and a centre moved by 30 degrees gives
    // the offset. State 1 followed by 5 with a centre of 20 gives sector 5 and offset 50. States 2
    // and 4 start from the second centre, so their offsets often need the fold below.
    switch (s0) {
        case 1: alignment = {s1 == 5 ? 5 : 3, c0 + 30}; break;
        case 2: alignment = {s1 == 6 ? 4 : 1, c1 + 30}; break;
        case 3: alignment = {s1 == 2 ? 3 : 1, c0 - 30}; break;
        case 4: alignment = {s1 == 2 ? 2 : 0, c1 + 30}; break;
        case 5: alignment = {s1 == 1 ? 0 : 5, c0 - 30}; break;
        case 6: alignment = {s1 == 4 ? 4 : 2, c0 - 30}; break;
        default:
            report << "Found invalid hall order.\r\n";
            throw AutoCommException("Invalid Alignment for Hall Sensors", 102);
    }
    // Moving the offset by 120 degrees must change the sector with it, or the pair would describe
    // another alignment. The tables are inverses: kDown takes 5 to 1 and kUp takes 1 back to 5,
    // and three steps through either return to the start, a full turn. State 2 followed by 6 with
    // centres 20 and 80 gives sector 4 and offset 110, folded to sector 3 and -10. An offset of
    // exactly 60 or -60 stays.
    static constexpr int kDown[6] = {4, 2, 5, 0, 3, 1};
    static constexpr int kUp[6] = {3, 5, 1, 4, 0, 2};
    if (alignment.offset > 60) {
        alignment.offset -= 120;
        alignment.sector = kDown[alignment.sector];
    } else if (alignment.offset < -60) {
        alignment.offset += 120;
        alignment.sector = kUp[alignment.sector];
    }
    return alignment;
}

// Decides on presence and spacing first, then pairs up transitions to find the centre of each
// state, and passes the centres to DetermineHallOrder. The Hall 1 edges come last, so they are not
// written if the order cannot be determined and the exception passes through.
void HallsAnalyzer::Analyze(const AutoCommAnalysisData& data, const CommutationSettings&, CommutationSettings& result,
                            std::ostream& report)
{
    report << "Analyzing Halls data...\r\n"
           << "Checking if halls are present...\r\n";
    const std::vector<AutoCommDataPoint>& first = data.firstSegment;
    const int s0 = first.front().HallState;
    if (s0 != 0 && s0 != 7) {
        report << "First hall state is not zero or seven, therefore halls must exist.\r\n";
    } else {
        // A start in 0 or 7 is ambiguous: there may be no Halls, or it is a genuine state of the
        // other spacing. One differing sample settles it. Without one, the remaining Hall fields
        // of the result are left as they were.
        const auto other =
            std::find_if(first.begin(), first.end(), [s0](const AutoCommDataPoint& p) { return p.HallState != s0; });
        if (other == first.end()) {
            report << "Did not find halls.\n";
            result.hallsPresent = false;
            return;
        }
        report << "Found hall state " << other->HallState << ", which differs from initial hall state of " << s0
               << ", therefore halls must exist.\r\n";
    }
    result.hallsPresent = true;

    report << "Checking hall spacing...\n";
    // The spacing is judged by the first segment alone. DetermineHallOrder later uses the same
    // flag to decide how 0 and 7 are listed, so the flag must be set before that call.
    const bool zeroOrSeven = std::any_of(
        first.begin(), first.end(), [](const AutoCommDataPoint& p) { return p.HallState == 0 || p.HallState == 7; });
    result.hallMethod1 = !zeroOrSeven;
    report << (zeroOrSeven ? "Found hall state of zero or seven, therefore is not 120 deg spacing.\r\n"
                           : "All hall states are 1->6, therefore it is 120 deg spacing.\r\n");

    report << "Estimating hall centers...\r\n";
    // For each state, the measured angles at which it was entered and left.
    std::map<int, std::vector<std::pair<double, double>>> edges;
    for (const std::vector<AutoCommDataPoint>* segment : {&data.firstSegment, &data.secondSegment}) {
        report << "Searching for Hall rising and falling edges...\r\n";
        // The edge memory starts afresh with each segment; otherwise a state would seem to last
        // from the end of one segment into the next.
        bool haveEdge = false;
        double previous = 0;
        for (std::size_t i = 1; i < segment->size(); ++i) {
            const AutoCommDataPoint& p = (*segment)[i - 1];
            const AutoCommDataPoint& q = (*segment)[i];
            if (p.HallState == q.HallState)
                continue;
            // The transition lies somewhere between the two samples, so the middle is taken, wrong
            // by at most half a step.
            const double x = (p.MeasuredAbsRotorAngle + q.MeasuredAbsRotorAngle) * 0.5;
            report << "Found hall state transition from " << p.HallState << " to " << q.HallState
                   << " at a measured rotor angle of " << std::setprecision(4) << x << " electrical deg.\r\n";
            // This edge ends p.HallState and the previous one began it. The first state of a
            // segment was entered before the recording and the last is not seen to end, so neither
            // gives a centre.
            if (haveEdge)
                edges[p.HallState].emplace_back(previous, x);
            previous = x;
            haveEdge = true;
        }
    }
    result.hallAngles.clear();
    for (const auto& [state, pairs] : edges) {
        std::vector<double> centres;
        for (const auto& [entered, left] : pairs) {
            // Wrapped into one turn: a centre below 0 lies a turn on, not mirrored.
            centres.push_back(std::fmod(std::fmod((entered + left) * 0.5, 360) + 360, 360));
            report << "For hall state " << state << " calculated NTA hall center of " << std::setprecision(4)
                   << centres.back() << ".\r\n";
        }
        // Centres on both sides of the 0/360 seam are compared half a turn on,
        // so that the seam does not split them (359 and 1 average to 0, not 180).
        std::vector<double> shifted;
        for (const double centre : centres)
            shifted.push_back(std::fmod(centre + 180, 360));
        // The shift is used only when it lowers the spread. For 359 and 1 the shifted values 179
        // and 181 lie closer together and win; for 100 and 104 both spreads are alike and the
        // plain values stay.
        const double shift = Deviation(shifted) < Deviation(centres) ? 180 : 0;
        if (shift != 0)
            centres = shifted;
        // Drops centres outside the box plot's first and last values before averaging. The
        // comparison is strict, so a centre equal to either limit counts as an outlier too.
        const analysis::BoxPlot box = analysis::BoxPlotOf(centres.data(), centres.data() + centres.size(), Identity);
        std::vector<double> kept;
        std::copy_if(centres.begin(), centres.end(), std::back_inserter(kept),
                     [&box](double c) { return c > box.front() && c < box.back(); });
        const std::size_t outliers = centres.size() - kept.size();
        // Takes the half turn out again, wraps and then adds 90. Centres 359 and 1 have the
        // shifted mean 180, which becomes 0 and is stored as 90.
        const double optimal = std::fmod(std::fmod(Mean(kept) - shift, 360) + 360 + 90, 360);
        report << "For hall state " << state << " calculated optimal hall center of " << std::setprecision(4) << optimal
               << ". While calculating found " << outliers << " outlier hall centers.\r\n";
        result.hallAngles[state] = {optimal, Deviation(kept)};
    }

    result.hallAlignment = DetermineHallOrder(result.hallAngles, result.hallMethod1, report);

    report << "Finding hall sync location...\r\n";
    int index = 0;
    for (const std::vector<AutoCommDataPoint>* segment : {&data.firstSegment, &data.secondSegment}) {
        report << "Finding hall 1 rising edges...\n";
        std::vector<double> angles;
        for (std::size_t i = 1; i < segment->size(); ++i) {
            const AutoCommDataPoint& p = (*segment)[i - 1];
            const AutoCommDataPoint& q = (*segment)[i];
            // Hall 1 is the lowest bit of the state, so 4 to 5 or 2 to 3 is a rising edge and 5 to
            // 4 is not.
            if ((p.HallState & 1) == 0 && (q.HallState & 1) != 0) {
                angles.push_back(WithinTurn((p.MeasuredAbsRotorAngle + q.MeasuredAbsRotorAngle) * 0.5));
                report << "Found hall 1 rising edge when transitioning to hall state " << q.HallState
                       << " at a measured rotor angle of " << std::setprecision(4) << angles.back()
                       << " electrical deg.\r\n";
            }
        }
        // Entry 0 belongs to the first segment and entry 1 to the second; they are kept apart, not
        // averaged together.
        result.hallRegistrationAngles[index++] = EdgeSummary(angles);
    }
}

// Finds the index pulses in both segments, then uses the distance between them to refine the
// counts already in the result. Without motion of the commutation position just encoderCommutation
// is cleared and the other fields stay.
void IncEncAnalyzer::Analyze(const AutoCommAnalysisData& data, const CommutationSettings& expected,
                             CommutationSettings& result, std::ostream& report)
{
    report << "Analyzing incremental encoder data...\r\n"
           << "Checking if has encoder...\r\n";
    if (data.firstSegment.front().CommutationPosition == data.firstSegment.back().CommutationPosition) {
        report << "Minimum commutation position equals maximum commutation position, therefore does not have "
                  "encoder.\r\n";
        result.encoderCommutation = false;
        return;
    }
    report << "Minimum commutation position does not equal maximum commutation position, therefore has encoder.\r\n";
    result.encoderCommutation = true;

    std::vector<double> edgeAngles[2];
    std::vector<double> deltas[2];
    int index = 0;
    for (const std::vector<AutoCommDataPoint>* segment : {&data.firstSegment, &data.secondSegment}) {
        report << "Getting index pulse rising edges...\r\n";
        for (std::size_t i = 1; i < segment->size(); ++i) {
            const AutoCommDataPoint& p = (*segment)[i - 1];
            const AutoCommDataPoint& q = (*segment)[i];
            // The captured position changes when a new index pulse has been latched, so a change
            // between neighbouring samples marks one pulse.
            if (p.CapturedCommutationPosition == q.CapturedCommutationPosition)
                continue;
            edgeAngles[index].push_back(WithinTurn((p.MeasuredAbsRotorAngle + q.MeasuredAbsRotorAngle) * 0.5));
            report << "Found index pulse rising edge at " << std::setprecision(4) << edgeAngles[index].back()
                   << " electrical degrees.\r\n";
        }
        ++index;
    }
    // The index counts as in use only if both segments saw it; a pulse in one alone clears both
    // angles.
    if (edgeAngles[0].empty() || edgeAngles[1].empty()) {
        result.indexInUse = false;
        result.indexRegistrationAngles[0] = {};
        result.indexRegistrationAngles[1] = {};
    } else {
        result.indexInUse = true;
        result.indexRegistrationAngles[0] = EdgeSummary(edgeAngles[0]);
        result.indexRegistrationAngles[1] = EdgeSummary(edgeAngles[1]);
    }

    // A distance needs two pulses in each segment. With fewer, or for a linear motor, the index
    // findings above stand and the counts are left alone.
    if (expected.linearMotor || edgeAngles[0].size() < 2 || edgeAngles[1].size() < 2)
        return;
    result.countsFromIndex = true;
    report << "Estimating counts per range...\r\n";
    index = 0;
    for (const std::vector<AutoCommDataPoint>* segment : {&data.firstSegment, &data.secondSegment}) {
        bool noted = false;
        double at = 0;
        for (std::size_t i = 1; i < segment->size(); ++i) {
            if ((*segment)[i - 1].CapturedCommutationPosition == (*segment)[i].CapturedCommutationPosition)
                continue;
            const double position = (*segment)[i].CommutationPosition;
            // The first pulse only sets the starting position, so three pulses yield two
            // distances.
            if (noted) {
                deltas[index].push_back(std::fabs(at - position));
                report << "Found index pulse delta of " << static_cast<long long>(deltas[index].back()) << ".\r\n";
            }
            at = position;
            noted = true;
        }
        ++index;
    }
    const double m1 = Mean(deltas[0]);
    const double m2 = Mean(deltas[1]);
    const double d1 = Deviation(deltas[0]);
    const double d2 = Deviation(deltas[1]);
    // Both segments weigh the same, however many distances they hold: means of 8000 and 8004 give
    // 8002.
    const double estimate = std::round((m1 + m2) * 0.5);
    // As the deviation has always been combined: the second term is not squared.
    const double deviation = std::sqrt(d1 * d1 + 2 * d2);
    // The index estimate takes over only if it spreads less than the counts already in the result.
    // Its deviation is then held at no less than 0.05 percent, 4 counts in 8000, so that identical
    // distances do not make the comparison with the expected value too narrow.
    if (deviation < result.counts.numeratorDeviation) {
        result.counts.numeratorMean = estimate;
        result.counts.numeratorDeviation = std::max(deviation, estimate * 0.0005);
        if (WithinTolerance(expected.counts.numeratorMean, estimate, result.counts.numeratorDeviation)) {
            report << "Estimated counts per range of " << static_cast<int>(result.counts.numeratorMean)
                   << " is within the 95% confidence interval of user provided value...using user value.\r\n";
            result.counts.numeratorMean = expected.counts.numeratorMean;
            result.counts.numeratorDeviation = expected.counts.numeratorDeviation;
        }
        // Carries the new numerator over to the counts per electrical cycle: 8000 at an expected
        // ratio of 4 gives 2000. It replaces the measured denominator only where the two agree.
        const double k = std::round(result.counts.numeratorMean / expected.counts.evaluate().value);
        if (WithinTolerance(k, result.counts.denominatorMean, result.counts.denominatorDeviation))
            result.counts.denominatorMean = k;
    }
}

// Values on both sides of the seam spread widely as they stand but closely after the shift: 359
// and 1 become 179 and 181 and average to 0. On equal deviations the unshifted mean is returned.
MeasuredValue WrappedMeanOf(const std::vector<double>& values, double period)
{
    std::vector<double> reduced;
    std::vector<double> shifted;
    for (const double value : values) {
        reduced.push_back(std::fmod(value, period));
        shifted.push_back(std::fmod(reduced.back() + period / 2, period));
    }
    const MeasuredValue plain = Summary(reduced);
    // The result can be slightly below 0, because fmod keeps the sign, so callers that need an
    // angle within one turn have to wrap it themselves.
    const MeasuredValue moved{std::fmod(Mean(shifted) - period / 2, period), Deviation(shifted)};
    return plain.deviation > moved.deviation ? moved : plain;
}

// Measures counts over whole revolutions, compares them with the expected ones and then turns the
// latched positions into the electrical angle at encoder zero. It reads counts and directionFlag1
// from the result, which must hold them on entry.
void SerialEncAnalyzer::Analyze(const AutoCommAnalysisData& data, const CommutationSettings& expected,
                                CommutationSettings& result, std::ostream& report)
{
    if (data.firstSegment.front().CommutationPosition == data.firstSegment.back().CommutationPosition) {
        result.absoluteEncoder = false;
        return;
    }
    result.absoluteEncoder = true;

    report << "Estimating counts per range...\r\n";
    // One revolution in electrical degrees: a ratio of 4 gives 1440.
    const double revolution = result.counts.evaluate().value * 360;
    std::vector<double> samples;
    for (const std::vector<AutoCommDataPoint>* segment : {&data.firstSegment, &data.secondSegment}) {
        double threshold = segment->front().MeasuredAbsRotorAngle + revolution;
        double reference = segment->front().CommutationPosition;
        for (const AutoCommDataPoint& point : *segment) {
            if (point.MeasuredAbsRotorAngle < threshold)
                continue;
            samples.push_back(std::fabs(point.CommutationPosition - reference));
            report << "Entered new revolution at " << point.MeasuredAbsRotorAngle << " electrical degrees, and "
                   << point.CommutationPosition << " commutation counts.\r\n";
            // The threshold advances by the exact revolution, not from the sample that passed it,
            // so overshoot does not add up. The reference is that sample's own position, since the
            // next distance starts there.
            threshold += revolution;
            reference = point.CommutationPosition;
        }
    }
    const double mean = Mean(samples);
    result.counts.numeratorMean = mean;
    result.counts.numeratorDeviation = std::max(Deviation(samples), mean * 0.0005);
    if (WithinTolerance(expected.counts.numeratorMean, mean, result.counts.numeratorDeviation)) {
        report << "Estimated counts per range of " << static_cast<int>(result.counts.numeratorMean)
               << " is within the 95% confidence interval of user provided value...using user value.\r\n";
        result.counts.numeratorMean = expected.counts.numeratorMean;
        result.counts.numeratorDeviation = expected.counts.numeratorDeviation;
    }
    // Numerator and expected ratio together imply a denominator. If it lies within 0.05 percent of
    // the expected one, the expected value is taken; otherwise the denominator already in the
    // result stays.
    if (WithinTolerance(expected.counts.denominatorMean, result.counts.numeratorMean / expected.counts.evaluate().value,
                        expected.counts.denominatorMean * 0.0005)) {
        report << "Counts per range and counts per E.C. are consistent based on provided data.\r\n";
        result.counts.denominatorMean = expected.counts.denominatorMean;
        result.counts.denominatorDeviation = expected.counts.denominatorDeviation;
    }

    report << "Estimating NTA at Encoder Zero...\r\n";
    if (data.negativeSamples.empty() || data.positiveSamples.empty())
        report << "No data to calculate NTA with.\r\n";
    const double c = result.counts.denominatorMean;
    std::vector<double> angles;
    // Samples are used in pairs, so extra ones in the longer list are ignored and both directions
    // weigh the same. A denominator of 0 skips the loop, which divides by it. With 2000 counts per
    // cycle, position 2500 leaves 500, or 90 degrees.
    for (std::size_t i = 0; i < data.negativeSamples.size() && i < data.positiveSamples.size() && c != 0; ++i) {
        angles.push_back(std::fmod(data.negativeSamples[i], c) * 360 / c);
        angles.push_back(std::fmod(data.positiveSamples[i], c) * 360 / c);
    }
    const MeasuredValue average = WrappedMeanOf(angles, 360);
    report << "NTAAverage (E.D.) = "
           << "{ Average: " << average.value << ", StdDev: " << average.deviation << " }"
           << ".\r\n";
    // The sign depends on the feedback direction: an average of 90 is stored as 270 for standard
    // polarity and as 90 for inverted. Adding or subtracting from 360 also covers a slightly
    // negative average: -1 becomes 1 or 359.
    result.absoluteOffset = {result.directionFlag1 ? std::fmod(360 - average.value, 360)
                                                   : std::fmod(360 + average.value, 360),
                             average.deviation};
}

// The caller owns the analyser and has to check for nullptr. The case numbers must stay equal to
// the kind constants in the header.
std::unique_ptr<IAnalyzer> CreateAnalyzer(int kind)
{
    switch (kind) {
        case 0: return std::make_unique<HallsAnalyzer>();
        case 1: return std::make_unique<MotorAnalyzer>();
        case 2: return std::make_unique<IncEncAnalyzer>();
        case 3: return std::make_unique<SerialEncAnalyzer>();
        default: return nullptr;
    }
}

}  // namespace jov::motion::host::AutoComm
