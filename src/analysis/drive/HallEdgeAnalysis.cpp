/*
 * Fits the feedback position against the electrical angle and derives the angle of each hall state
 * from the hall transitions. AnalyzeSlopes reads both segments, fits one line and files each hall
 * edge in a bin chosen by the state left and the state entered. AnalyzeHallAngles turns the bins
 * into boundary angles, orders the states into a sequence and places each state between its
 * boundaries. AnalyzeEdgeSync then picks two edges from that sequence. The bins, the fitted line
 * and the sequence are shared members, so the three must run in this order. A failed judgement
 * clears flag bits and the work goes on; just a missing signal makes a step return false.
 */
#include "analysis/drive/HallEdgeAnalysis.h"

#include <algorithm>
#include <cmath>
#include <iomanip>

namespace jov::motion::analysis::drive {

namespace sig = commutation_signal;
using commutation_detail::ToInt;
using Result = CommutationCheckResult;

namespace {

// Samples of position (extrapolated) over unwrapped angle, with the sums of a least-squares fit.
struct FitList {
    // The samples are kept beside the sums because ReportFit goes through them again once the
    // slope is known.
    std::vector<double> positions;
    std::vector<double> angles;
    double n = 0.0, sumU = 0.0, sumU2 = 0.0, sumP = 0.0, sumPU = 0.0, sumP2 = 0.0;

    void Add(double p, double u)
    {
        positions.push_back(p);
        angles.push_back(u);
        n += 1.0;
        sumU += u;
        sumU2 += u * u;
        sumP += p;
        sumPU += p * u;
        sumP2 += p * p;
    }
};

void ReportFit(const FitList& list, const char* name, std::ostream* report)
{
    // Common denominator of the least-squares line p = slope * u + offset; it is zero when the
    // list is empty or all its angles are equal.
    const double d = list.n * list.sumU2 - list.sumU * list.sumU;
    const double slope = (list.n * list.sumPU - list.sumP * list.sumU) / d;
    const double offset = (list.sumP * list.sumU2 - list.sumU * list.sumPU) / d;
    double deviation = 0.0;
    for (std::size_t i = 0; i < list.positions.size(); ++i) {
        // The slope that this one sample implies, less the fitted slope, so the reported deviation
        // is in counts per degree and not in counts.
        const double e = (list.positions[i] - offset) / list.angles[i] - slope;
        deviation += e * e;
    }
    if (!list.positions.empty())
        deviation /= static_cast<double>(list.positions.size());
    if (report != nullptr) {
        *report << name << " slope = " << slope << " deviation = " << std::sqrt(std::fabs(deviation)) << "  " << name
                << " offset = " << offset << "\n";
    }
}

}  // namespace

void HallEdgeAnalysis::EdgeRecord::Add(double angle, double position)
{
    angleSum += angle;
    angleSquareSum += angle * angle;
    count += 1.0;
    // Positions are kept one by one because they can be turned into angles only after the whole
    // recording has been fitted.
    positions.push_back(position);
}

bool HallEdgeAnalysis::AnalyzeSlopes(CommutationCheckResult& result, std::ostream* report)
{
    // State carried across both segments.
    bool firstRow = true;
    bool reseed = false;
    int previousHall = 0;
    std::int64_t previousRawPosition = 0;
    double previousExtrapolated = 0.0;
    double previousRawAngle = 0.0;
    double unwrap = 0.0;  // whole turns, in degrees
    double previousUnwrapped = 0.0;
    bool rising = true;
    bool directionChangePending = true;
    FitList lists[2];

    const std::uint32_t signals[] = {sig::kAngle, sig::kHallState, sig::kPosition, sig::kIndexCapture};
    const bool read = ReadSegments(sources_, signals, [&](int segment, TraceSource& source) {
        std::array<double, 4> row{};
        while (source.ReadNext(row)) {
            const double theta = row[0];
            const int hall = static_cast<int>(std::trunc(row[1] + 0.5));
            const double position = row[2];
            const std::int64_t raw = std::isfinite(position) ? static_cast<std::int64_t>(position) : 0;
            if (firstRow) {
                previousHall = hall;
                previousRawPosition = raw;
                firstRow = false;
            } else if (reseed) {
                // Extrapolation starts afresh after a skipped stretch: with both positions equal,
                // the extrapolated value is the raw one.
                previousRawPosition = raw;
                reseed = false;
            }
            // One sample ahead, to meet the angle that the drive applied at the same time.
            const double extrapolated = static_cast<double>(2 * raw - previousRawPosition);
            // Updated even for rows skipped below, so the next row extrapolates from its direct
            // neighbour: 1000 followed by 1010 gives 1020.
            previousRawPosition = raw;

            double unwrapped = 0.0;
            if (segment == 0) {
                // In the forward segment any fall of the angle counts as a new turn: after 359, an
                // angle of 2 becomes 362. The unwrapping therefore relies on an angle that does
                // not step back within a turn.
                if (previousUnwrapped > unwrap + theta)
                    unwrap += 360.0;
                unwrapped = unwrap + theta;
                previousUnwrapped = unwrapped;
                lists[0].Add(extrapolated, unwrapped);
            } else {
                if (rising) {
                    // The backward segment may begin while the angle still runs forward.
                    if (theta > previousRawAngle) {
                        previousRawAngle = theta;
                        continue;
                    }
                    // The angle now falls but is still near the top of its turn. These rows are
                    // passed over, while the hall state and position are kept current for the
                    // first row that is used.
                    if (theta > 300.0) {
                        previousRawAngle = theta;
                        previousHall = hall;
                        previousExtrapolated = extrapolated;
                        reseed = true;
                        continue;
                    }
                    rising = false;
                }
                if (directionChangePending) {
                    if (report != nullptr)
                        *report << "\n******** direction change **********\n\n";
                    // The first row used after the reversal becomes its own predecessor, so it can
                    // produce neither a hall edge nor a wrap.
                    previousExtrapolated = extrapolated;
                    previousRawAngle = theta;
                    previousUnwrapped = unwrap + theta;
                    previousHall = hall;
                    directionChangePending = false;
                }
                // The mirror of the forward case: with unwrap at 360, going from 2 to 358 would
                // give 718 after 362, so a turn is taken off and the result is 358.
                if (unwrap + theta > previousUnwrapped)
                    unwrap -= 360.0;
                unwrapped = unwrap + theta;
                previousUnwrapped = unwrapped;
                // ReportFit divides by the angle, so a sample at exactly zero stays out of the
                // list. The previous hall state is not updated here, so a change on this row is
                // picked up on the next one.
                if (unwrapped == 0.0)
                    continue;
                lists[1].Add(extrapolated, unwrapped);
            }
            if (report != nullptr)
                *report << theta << " " << hall << " " << extrapolated << "\n";

            if (hall != previousHall) {
                // An edge, midway between this sample and the one before.
                double angle = (theta + previousRawAngle) / 2.0;
                // The two samples lie on either side of the seam: 358 and 4 give (362 + 360) / 2 =
                // 361, which becomes 1, where a plain average would give 181.
                if (std::fabs(theta - previousRawAngle) > 180.0)
                    angle = std::fmod((theta + previousRawAngle + 360.0) / 2.0, 360.0);
                // Values above 7 are reduced to their low three bits. Negative values are left as
                // they are and are rejected by the test below, since they cannot choose a bin.
                const int to = hall > 7 ? hall & 7 : hall;
                const int from = previousHall > 7 ? previousHall & 7 : previousHall;
                if (to >= 0 && from >= 0) {
                    TransitionBin& bin = bins_[BinOf(from, to)];
                    const double edgePosition = (extrapolated + previousExtrapolated) / 2.0;
                    bin.plain.Add(angle, edgePosition);
                    // Each edge is stored a second time, a quarter turn on. Edges at 359 and 1
                    // average 180 with a wide deviation, but shifted to 89 and 91 they average 90
                    // with a small one.
                    bin.shifted.Add(std::fmod(angle + 90.0, 360.0), edgePosition);
                    // One changed bit gives 1, 2 or 4: going from 1 to 3 gives 2 and passes, while
                    // going from 1 to 2 gives 3 and marks the transition invalid.
                    const int changed = to ^ from;
                    if (changed != 1 && changed != 2 && changed != 4) {
                        result.resultFlags &= ~Result::kSingleBitHallTransitions;
                        bin.plain.valid = false;
                    }
                }
                previousHall = hall;
            }
            previousExtrapolated = extrapolated;
            previousRawAngle = theta;
        }
    });
    if (!read)
        return false;

    // The fits and everything reported after them are written with eight digits.
    if (report != nullptr)
        report->precision(8);
    ReportFit(lists[0], "positive", report);
    ReportFit(lists[1], "negative", report);

    FitList total;
    for (const FitList& list : lists) {
        total.n += list.n;
        total.sumU += list.sumU;
        total.sumU2 += list.sumU2;
        total.sumP += list.sumP;
        total.sumPU += list.sumPU;
        total.sumP2 += list.sumP2;
    }
    // Adding the sums of both directions gives one line through all samples, so the sample lists
    // themselves are not needed here.
    const double d = total.n * total.sumU2 - total.sumU * total.sumU;
    const double m = (total.n * total.sumPU - total.sumP * total.sumU) / d;
    const double b = (total.sumP * total.sumU2 - total.sumPU * total.sumU) / d;
    // Root mean square distance of the positions from the line, expanded so that it needs just the
    // sums. Rounding can push a near-zero total below zero, hence the absolute value under the
    // root.
    const double residual =
        std::sqrt(std::fabs((total.sumP2 + m * m * total.sumU2 + total.n * b * b - 2.0 * m * total.sumPU -
                             2.0 * b * total.sumP + 2.0 * m * b * total.sumU) /
                            total.n));
    totalSlope_ = m;
    totalOffset_ = b;
    // A slope of -10 counts per degree gives 3600; the direction is kept separately below.
    result.countsPerCycle = ToInt(std::fabs(m * 360.0));
    // A slope that is not a number means no motion was seen.
    if (!(std::fabs(m) * 360.0 >= 6.0))
        result.motionFlags &= ~Result::kMotionSeen;
    if (m < 0.0)
        result.directionPositive = false;
    if (report != nullptr) {
        *report << "Count = " << total.n << " Encoder count sum =" << total.sumP
                << " Encoder count squared sum  = " << total.sumP2 << " Product sum = " << total.sumPU
                << " Theta sum = " << total.sumU << " Theta squared sum =" << total.sumU2 << "\n";
        *report << "total slope = " << m << " deviation = " << residual << "  total offset = " << b << "\n";
    }
    return true;
}

bool HallEdgeAnalysis::AnalyzeHallAngles(CommutationCheckResult& result, std::ostream* report)
{
    const double m = totalSlope_;
    const double b = totalOffset_;
    const double cycle = m * 360.0;
    const double edgeTolerance = result.edgeTolerance;
    sequence_.fill(0);

    bool measuredUsable = true;
    std::vector<std::pair<int, int>> valid;
    for (int from = 0; from < 8; ++from) {
        for (int to = 0; to < 8; ++to) {
            TransitionBin& bin = bins_[BinOf(from, to)];
            if (bin.plain.count == 0.0)
                continue;
            // A quarter turn expressed in counts, which gives the positions the same shift that
            // the shifted angles received.
            const double turn[2] = {0.0, m * 90.0};
            EdgeRecord* records[2] = {&bin.plain, &bin.shifted};
            for (int k = 0; k < 2; ++k) {
                EdgeRecord& record = *records[k];
                record.angleMean = record.angleSum / record.count;
                record.angleDeviation =
                    std::sqrt(std::fabs(record.angleSquareSum / record.count - record.angleMean * record.angleMean));
                double sum = 0.0;
                double squares = 0.0;
                for (const double z : record.positions) {
                    // With slope 10, offset 200 and position 4400, the remainder is 4200 - 3600 =
                    // 600 counts, which is 60 degrees after the division by the slope; the shifted
                    // record gives 1500 counts, or 150 degrees.
                    const double q = std::fmod(z - b + turn[k], cycle);
                    sum += q;
                    squares += q * q;
                }
                const double count = static_cast<double>(record.positions.size());
                const double mean = sum / count;
                record.measuredMean = mean / m;
                record.measuredDeviation = std::sqrt(std::fabs(squares / count - mean * mean)) / std::fabs(m);
            }
            if (report != nullptr) {
                *report << from << "->" << to << " = " << bin.plain.angleMean
                        << " deviation = " << bin.plain.angleDeviation << " Shifted = " << bin.shifted.angleMean
                        << " deviation = " << bin.shifted.angleDeviation << " Measured = " << bin.plain.measuredMean
                        << " deviation = " << bin.plain.measuredDeviation
                        << " Shifted Measured = " << bin.shifted.measuredMean
                        << " deviation = " << bin.shifted.measuredDeviation << "\n";
            }
            if (bin.plain.valid)
                valid.emplace_back(from, to);
            // One steady record is enough, because an edge near the seam scatters widely in one of
            // the two and not in the other.
            if (bin.plain.angleDeviation > edgeTolerance && bin.shifted.angleDeviation > edgeTolerance)
                result.resultFlags &= ~Result::kEdgesAndBackwardIndexConsistent;
            // Written as negated comparisons so that a NaN deviation, as from a zero slope, counts
            // as unusable.
            if (!(bin.plain.measuredDeviation <= edgeTolerance) && !(bin.shifted.measuredDeviation <= edgeTolerance))
                measuredUsable = false;
        }
    }
    // Six states, each left towards two neighbours, make twelve transitions.
    if (valid.size() != 12)
        result.resultFlags &= ~Result::kTwelveHallTransitions;

    // Each state's two neighbours, from the valid transitions taken two at a time.
    constexpr int kNone = 10;
    int firstNeighbour[8];
    int secondNeighbour[8];
    std::fill(std::begin(firstNeighbour), std::end(firstNeighbour), kNone);
    std::fill(std::begin(secondNeighbour), std::end(secondNeighbour), kNone);
    int pairs = 0;
    std::size_t next = 0;
    // The loops above list the transitions by the state they leave, so with two for each state a
    // pair belongs to one state, such as 1 to 3 and 1 to 5. The limit of six pairs ignores any
    // surplus.
    for (; next + 1 < valid.size() && pairs < 6; next += 2, ++pairs) {
        firstNeighbour[valid[next].first] = valid[next].second;
        secondNeighbour[valid[next + 1].first] = valid[next + 1].second;
    }
    if (pairs < 6 && next < valid.size())
        firstNeighbour[valid[next].first] = valid[next].second;

    // Walk from the lowest state with a neighbour round the sequence.
    const auto hasNeighbour = [&](int state) {
        return firstNeighbour[state] != kNone || secondNeighbour[state] != kNone;
    };
    int start = 0;
    for (int state = 0; state < 8; ++state) {
        if (hasNeighbour(state)) {
            start = state;
            break;
        }
    }
    // Cleared first and set again once the walk stores a state.
    result.resultFlags &= ~Result::kHallSequenceFound;
    int current = start;
    int previous = 0;
    for (int k = 0; k < 7; ++k) {
        if (!hasNeighbour(current))
            break;
        sequence_[k] = current;
        result.resultFlags |= Result::kHallSequenceFound;
        // Taking the neighbour that was not just visited keeps the walk going one way round. If 1
        // borders 3 and 5, 3 borders 1 and 2, 2 borders 3 and 6, 6 borders 2 and 4, and 4 borders
        // 5 and 6, the order is 1, 3, 2, 6, 4, 5.
        const int following = firstNeighbour[current] != previous ? firstNeighbour[current] : secondNeighbour[current];
        if (following == kNone)
            break;
        previous = current;
        current = following;
        if (following == start)
            break;
    }
    // Copied before the repeated entries are added, so the result holds one round of the sequence.
    std::copy_n(sequence_.begin(), 6, result.hallSequence.begin());
    // Repeating the first two states lets the loops below read a state's predecessor and successor
    // without wrapping the index: 1, 3, 2, 6, 4, 5 is followed by 1, 3.
    if (pairs == 6) {
        sequence_[6] = sequence_[0];
        sequence_[7] = sequence_[1];
    } else if (pairs == 4) {
        sequence_[4] = sequence_[0];
    } else if (pairs + 1 < 8) {
        sequence_[pairs + 1] = sequence_[0];
    }

    // Each state's angle lies midway between its two boundaries, plus 90 degrees.
    const bool measured = std::fabs(m) * 360.0 >= 6.0 && measuredUsable;
    std::array<double, 8> angles{};
    int mask = 0;
    for (int k = 0; k < pairs; ++k) {
        const int state = sequence_[k + 1];
        const int before = sequence_[k];
        const int after = sequence_[k + 2];
        // e1 and e2 are the same boundary crossed in opposite directions, and so are e3 and e4;
        // averaging each pair evens out a shift that depends on the direction.
        double e1 = EdgeAngle(before, state, measured);
        const double e2 = EdgeAngle(state, before, measured);
        double e3 = EdgeAngle(after, state, measured);
        const double e4 = EdgeAngle(state, after, measured);
        // Brings two angles on either side of the seam together before averaging: 358 and 2 become
        // 718 and 2, whose mean of 360 is reduced to 0.
        if (std::fabs(e1 - e2) > 180.0)
            e1 += 360.0;
        if (std::fabs(e3 - e4) > 180.0)
            e3 += 360.0;
        double b1 = std::fmod((e1 + e2) / 2.0, 360.0);
        const double b2 = std::fmod((e3 + e4) / 2.0, 360.0);
        if (std::fabs(b1 - b2) > 180.0)
            b1 += 360.0;
        // Boundaries at 30 and 90 give 60 + 90 = 150. For 330 and 30 the first was raised to 690,
        // so the middle is 360, reduced to 0, and the result is 90.
        const double angle = std::fmod(std::fmod((b1 + b2) / 2.0, 360.0) + 90.0, 360.0);
        if (report != nullptr)
            *report << state << " - " << angle << "\n";
        angles[state] = angle;
        result.hallAngles[state] = angle;
        mask |= 1 << state;
    }
    if (report != nullptr)
        *report << mask << "\n";
    result.hallMask = mask;

    // Neighbouring states lie 60 degrees apart.
    for (int i = 0; i < 7; ++i) {
        double d = std::fabs(angles[sequence_[i]] - angles[sequence_[i + 1]]);
        // Takes the shorter way round: 330 and 30 differ by 300, which counts as 60.
        if (d > 180.0)
            d = 360.0 - d;
        if (!(std::fabs(d - 60.0) <= result.spacingTolerance))
            result.resultFlags &= ~Result::kHallSpacing;
    }

    constexpr std::uint32_t kRequired = Result::kHallSequenceFound | Result::kTwelveHallTransitions |
                                        Result::kForwardIndexConsistent | Result::kEdgesAndBackwardIndexConsistent |
                                        Result::kHallSpacing;
    // The forward index bit is cleared by IndexCheck::ReportCapturedCounts, so it weighs here only
    // if that ran earlier. AnalyzeEdgeSync overwrites both -1 values when it runs afterwards.
    if ((result.resultFlags & kRequired) != kRequired) {
        result.positiveEdgeSync = -1;
        result.negativeEdgeSync = -1;
        // When no state received an angle, the mask is reported as 255 with all angles zero; a
        // partial mask keeps the angles found.
        if (mask == 0 || mask == 255) {
            result.hallMask = 255;
            result.hallAngles.fill(0.0);
        }
    }
    return true;
}

double HallEdgeAnalysis::EdgeAngle(int from, int to, bool measured) const
{
    const TransitionBin& bin = bins_[BinOf(from, to)];
    const double plainMean = measured ? bin.plain.measuredMean : bin.plain.angleMean;
    const double plainDeviation = measured ? bin.plain.measuredDeviation : bin.plain.angleDeviation;
    const double shiftedMean = measured ? bin.shifted.measuredMean : bin.shifted.angleMean;
    const double shiftedDeviation = measured ? bin.shifted.measuredDeviation : bin.shifted.angleDeviation;
    // The steadier record wins, and the plain one wins a tie. Adding 270 takes back the quarter
    // turn: a shifted mean of 91 becomes 361 and then 1.
    return shiftedDeviation >= plainDeviation ? plainMean : std::fmod(shiftedMean + 270.0, 360.0);
}

bool HallEdgeAnalysis::AnalyzeEdgeSync(CommutationCheckResult& result, std::ostream* report)
{
    const double m = totalSlope_;
    const double b = totalOffset_;
    const double cycle = m * 360.0;

    struct Edge {
        bool found = false;
        int from = 0;
        int to = 0;
    };
    Edge negative;  // the first change from an even to an odd state
    // For the sequence 1, 3, 2, 6, 4, 5, 1, 3 this finds 4 to 5. The search below runs from the
    // end against the sequence and finds 2 to 3, so both edges enter an odd state, from opposite
    // directions.
    for (int i = 0; i < 7 && !negative.found; ++i) {
        if (sequence_[i] % 2 == 0 && sequence_[i + 1] % 2 == 1)
            negative = {true, sequence_[i], sequence_[i + 1]};
    }
    Edge positive;  // the last change from an odd to an even state, taken backward
    for (int i = 6; i >= 0 && !positive.found; --i) {
        if (sequence_[i + 1] % 2 == 0 && sequence_[i] % 2 == 1)
            positive = {true, sequence_[i + 1], sequence_[i]};
    }

    const auto evaluate = [&](const Edge& edge, std::int32_t& count, double& spread) {
        // The edge count in the result is left as it was when there is no such edge.
        if (!edge.found) {
            spread = 0.0;
            return 0.0;
        }
        const TransitionBin& bin = bins_[BinOf(edge.from, edge.to)];
        const double mean = bin.shifted.measuredDeviation > bin.plain.measuredDeviation
                                ? bin.plain.measuredMean
                                : std::fmod(bin.shifted.measuredMean + 270.0, 360.0);
        // A mean of 60 degrees and a slope of 10 give 150 * 10 = 1500 counts, while the expected
        // position within the cycle is 600, without the quarter turn.
        const double sync = std::trunc(std::fmod(mean + 90.0, 360.0) * m);
        const double expected = m * mean;
        count = ToInt(bin.plain.count);
        double largest = 0.0;
        for (const double z : bin.plain.positions) {
            const double v = std::fmod(z - b, cycle);
            const double w = v - expected;
            double e = std::fabs(w);
            // More than half a cycle apart means the two lie on either side of the seam. With
            // cycle 3600, an expected 20 and a found 3590 give 20 + 3600 - 3590 = 30.
            if (e > std::fabs(m) * 180.0) {
                e = w > 0.0 ? std::fabs(std::fmod(std::fabs(expected) + cycle - std::fabs(v), cycle))
                            : std::fabs(std::fmod(std::fabs(expected) - (std::fabs(v) + cycle), cycle));
            }
            largest = std::max(largest, e);
        }
        spread = std::isfinite(largest) ? std::trunc(largest) : 0.0;
        return sync;
    };

    double negativeSpread = 0.0;
    const double negativeSync = evaluate(negative, result.negativeEdgeCount, negativeSpread);
    double positiveSpread = 0.0;
    const double positiveSync = evaluate(positive, result.positiveEdgeCount, positiveSpread);
    if (report != nullptr) {
        *report << "negative hall edge sync = " << negativeSync << "\n"
                << "negative hall edge sync hist = " << negativeSpread << "\n";
    }
    // A negative slope makes the value negative and just its size is reported. ToInt does not
    // return the lowest 32-bit integer, whose absolute value would not fit.
    result.negativeEdgeSync = std::abs(ToInt(negativeSync));
    result.edgeSyncSpread = std::fabs(negativeSpread);
    if (report != nullptr) {
        *report << "positive hall edge sync = " << positiveSync << "\n"
                << "positive hall edge sync hist = " << positiveSpread << "\n";
    }
    result.positiveEdgeSync = std::abs(ToInt(positiveSync));
    // The spread reported is the sum of the largest deviations of the two edges, not the larger of
    // them.
    result.edgeSyncSpread += positiveSpread;
    return true;
}

}  // namespace jov::motion::analysis::drive
