#include "gui/commutation/AutoCommEdgeAnalysis.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace jov::setup::qor {

namespace {

namespace c = confirmation;

// A Hall state counts as passed once it has held this many rows (a degree each).
constexpr std::size_t kSettledRows = 3;
// Slopes of the two directions that differ by more than this share are not one encoder.
constexpr double kSlopeAgreement = 0.05;
// Fewer counts than this over the whole run: the encoder did not move.
constexpr double kLeastTravel = 8;
constexpr double kTorqueAxis = 90;
constexpr double kAngleShift = 270;
constexpr double kDegree = std::numbers::pi / 180;

double Wrap360(double degrees)
{
    const double wrapped = std::fmod(degrees, 360.0);
    return wrapped < 0 ? wrapped + 360.0 : wrapped;
}

// Least squares of y against x; 0 without a spread of x.
double SlopeOf(const std::vector<double>& x, const std::vector<double>& y, std::size_t first, std::size_t last)
{
    const double n = static_cast<double>(last - first);
    if (n < 2)
        return 0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = first; i < last; ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        sxy += x[i] * y[i];
    }
    const double spread = n * sxx - sx * sx;
    return spread > 0 ? (n * sxy - sx * sy) / spread : 0;
}

// The mean direction of angles on the circle, degrees.
class CircularMean {
public:
    void Add(double degrees)
    {
        sin_ += std::sin(degrees * kDegree);
        cos_ += std::cos(degrees * kDegree);
        ++count_;
    }
    bool Empty() const { return count_ == 0; }
    double Degrees() const { return Wrap360(std::atan2(sin_, cos_) / kDegree); }

private:
    double sin_ = 0;
    double cos_ = 0;
    int count_ = 0;
};

}  // namespace

AutoCommEdgeAnalysis::AutoCommEdgeAnalysis(std::vector<AutoCommTraceRow> rows, std::size_t reversedAt)
    : rows_(std::move(rows)), reversedAt_(std::min(reversedAt, rows_.size()))
{
    unwrapped_.reserve(rows_.size());
    for (std::size_t i = 0; i < rows_.size(); ++i)
        unwrapped_.push_back(i == 0 ? rows_[i].angle
                                    : unwrapped_.back() + std::remainder(rows_[i].angle - rows_[i - 1].angle, 360.0));
    std::vector<double> positions;
    positions.reserve(rows_.size());
    for (const AutoCommTraceRow& row : rows_)
        positions.push_back(row.position);
    forwardSlope_ = SlopeOf(unwrapped_, positions, 0, reversedAt_);
    reverseSlope_ = SlopeOf(unwrapped_, positions, reversedAt_, rows_.size());
    slope_ = (forwardSlope_ + reverseSlope_) / 2;
    // The rotor lags the field one way going forwards and the other way going back: over both,
    // the field's angle less the counts' is the rotor's offset in the field's frame.
    if (slope_ != 0 && !rows_.empty()) {
        double sum = 0;
        for (std::size_t i = 0; i < rows_.size(); ++i)
            sum += unwrapped_[i] - rows_[i].position / slope_;
        offset_ = sum / static_cast<double>(rows_.size());
    }
}

double AutoCommEdgeAnalysis::RotorAngle(std::size_t row) const
{
    return slope_ != 0 ? Wrap360(rows_[row].position / slope_ + offset_) : rows_[row].angle;
}

double AutoCommEdgeAnalysis::AngleAtCount(double count) const
{
    return slope_ != 0 ? Wrap360(count / slope_ + offset_) : 0;
}

bool AutoCommEdgeAnalysis::IsUsable() const
{
    if (reversedAt_ < 2 || rows_.size() - reversedAt_ < 2)
        return false;
    const auto [low, high] = std::minmax_element(unwrapped_.begin(), unwrapped_.end());
    return *high - *low >= 360;
}

bool AutoCommEdgeAnalysis::EncoderMoved() const
{
    const auto [low, high] = std::minmax_element(rows_.begin(), rows_.end(),
                                                 [](const auto& a, const auto& b) { return a.position < b.position; });
    return !rows_.empty() && high->position - low->position >= kLeastTravel;
}

double AutoCommEdgeAnalysis::CountsPerRevolution(double polePairs) const
{
    return std::abs(slope_) * 360 * polePairs;
}

void AutoCommEdgeAnalysis::SlopePass(CommutationCheckData& data, std::ostream* report) const
{
    data.encoderFlags &= ~(c::kEncoderSeen | c::kEncoderConsistent);
    if (!EncoderMoved()) {
        data.countsPerCycle = 0;
        if (report != nullptr)
            *report << "Encoder: no counts while the field turned\n";
        return;
    }
    data.encoderFlags |= c::kEncoderSeen;
    const bool agree = forwardSlope_ * reverseSlope_ > 0 &&
                       std::abs(forwardSlope_ - reverseSlope_) <= kSlopeAgreement * std::abs(slope_);
    if (agree)
        data.encoderFlags |= c::kEncoderConsistent;
    data.countsPerCycle = static_cast<std::uint32_t>(std::lround(std::abs(slope_) * 360));
    data.encoderDirection = slope_ > 0;
    if (report != nullptr)
        *report << "Encoder: " << forwardSlope_ * 360 << " counts a cycle forwards, " << reverseSlope_ * 360
                << " backwards" << (agree ? "" : " (inconsistent)") << '\n';
}

std::vector<AutoCommEdgeAnalysis::Transition> AutoCommEdgeAnalysis::HallTransitions(std::size_t first,
                                                                                    std::size_t last) const
{
    std::vector<Transition> transitions;
    if (first >= last)
        return transitions;
    int settled = rows_[first].hall;
    std::size_t runStart = first;
    for (std::size_t i = first + 1; i <= last; ++i) {
        const bool runEnds = i == last || rows_[i].hall != rows_[runStart].hall;
        if (!runEnds)
            continue;
        const int state = rows_[runStart].hall;
        if (i - runStart >= kSettledRows && state != settled) {
            // The field turns one way: going straight back to the state before was a bounce.
            if (!transitions.empty() && transitions.back().from == state)
                transitions.pop_back();
            else
                transitions.push_back({runStart, settled, state});
            settled = state;
        }
        runStart = i;
    }
    return transitions;
}

int AutoCommEdgeAnalysis::EdgeCount(double rotorDegrees, std::uint32_t countsPerCycle) const
{
    if (countsPerCycle == 0)
        return -1;
    const double torque = Wrap360(rotorDegrees + kTorqueAxis);
    const double counts = Wrap360(torque - kAngleShift) / 360 * countsPerCycle;
    return static_cast<int>(std::lround(counts)) % static_cast<int>(countsPerCycle);
}

void AutoCommEdgeAnalysis::HallPass(CommutationCheckData& data, std::ostream* report) const
{
    data.hallFlags = 0;
    data.ClearHallResult();
    data.hallSequence.fill(0);
    int mask = 0;
    for (const AutoCommTraceRow& row : rows_)
        mask |= 1 << (row.hall & 7);
    const std::vector<Transition> forward = HallTransitions(0, reversedAt_);
    const std::vector<Transition> reverse = HallTransitions(reversedAt_, rows_.size());
    if (forward.empty() && reverse.empty()) {
        if (report != nullptr)
            *report << "Halls: the state never changed\n";
        return;
    }
    data.hallFlags |= c::kHallSeen;
    data.hallMask = mask;
    // The order the states were passed in going forwards.
    std::vector<int> order;
    for (const Transition& step : forward) {
        if (order.size() == data.hallSequence.size())
            break;
        if (std::find(order.begin(), order.end(), step.to) == order.end())
            order.push_back(step.to);
    }
    std::copy(order.begin(), order.end(), data.hallSequence.begin());
    const auto next = [&](int state, int by) {
        const auto at = std::find(order.begin(), order.end(), state);
        if (at == order.end())
            return -1;
        const auto size = static_cast<long>(order.size());
        return order[static_cast<std::size_t>(((at - order.begin()) + by + size) % size)];
    };
    const bool sixStates = order.size() == data.hallSequence.size();
    const bool forwardInOrder = std::all_of(forward.begin() + (forward.empty() ? 0 : 1), forward.end(),
                                            [&](const Transition& step) { return next(step.from, 1) == step.to; });
    const bool reverseInOrder =
        !reverse.empty() && std::all_of(reverse.begin() + 1, reverse.end(),
                                        [&](const auto& step) { return next(step.from, -1) == step.to; });
    if (sixStates)
        data.hallFlags |= 1 << 3;
    if (forwardInOrder && sixStates)
        data.hallFlags |= 1 << 4;
    if (reverseInOrder && sixStates)
        data.hallFlags |= 1 << 5;

    // Each state's centre, the field's lag forwards and back cancelling out.
    std::map<int, CircularMean> forwardMeans;
    std::map<int, CircularMean> reverseMeans;
    for (std::size_t i = 0; i < rows_.size(); ++i)
        (i < reversedAt_ ? forwardMeans : reverseMeans)[rows_[i].hall & 7].Add(RotorAngle(i) + kTorqueAxis);
    for (int state = 0; state < 8; ++state) {
        CircularMean both;
        for (auto* means : {&forwardMeans, &reverseMeans}) {
            if (const auto found = means->find(state); found != means->end() && !found->second.Empty())
                both.Add(found->second.Degrees());
        }
        if (!both.Empty())
            data.hallCentres[static_cast<std::size_t>(state)] = both.Degrees();
    }
    const bool edges =
        std::any_of(forward.begin(), forward.end(), [](const auto& s) { return (s.to & 1) && !(s.from & 1); }) &&
        std::any_of(reverse.begin(), reverse.end(), [](const auto& s) { return (s.from & 1) && !(s.to & 1); });
    if (edges)
        data.hallFlags |= c::kHallEdgesMeasured;
    if (report != nullptr) {
        *report << "Halls: mask " << mask << ", order";
        for (const int state : order)
            *report << ' ' << state;
        *report << '\n';
        for (int state = 0; state < 8; ++state)
            if ((mask & (1 << state)) != 0)
                *report << "  state " << state << " centre " << data.hallCentres[static_cast<std::size_t>(state)]
                        << '\n';
    }
}

void AutoCommEdgeAnalysis::HallEdgePass(CommutationCheckData& data, std::ostream* report) const
{
    data.hallEdge0 = -1;
    data.hallEdge1 = -1;
    // Hall sensor A rising going forwards, and the same edge met going back.
    for (const Transition& step : HallTransitions(0, reversedAt_)) {
        if ((step.to & 1) != 0 && (step.from & 1) == 0) {
            data.hallEdge0 = EdgeCount(RotorAngle(step.row), data.countsPerCycle);
            break;
        }
    }
    for (const Transition& step : HallTransitions(reversedAt_, rows_.size())) {
        if ((step.from & 1) != 0 && (step.to & 1) == 0) {
            data.hallEdge1 = EdgeCount(RotorAngle(step.row), data.countsPerCycle);
            break;
        }
    }
    if (report != nullptr)
        *report << "Hall A edges: " << data.hallEdge0 << ", " << data.hallEdge1 << '\n';
}

void AutoCommEdgeAnalysis::IndexPass(CommutationCheckData& data, std::ostream* report) const
{
    data.encoderFlags &= ~(c::kIndexSeen | c::kIndexConsistent | c::kIndexBothWays);
    data.indexEdge0 = -1;
    data.indexEdge1 = -1;
    data.indexCounts = 0;
    // The positions the drive captured an index at; each time the encoder crosses one of them in
    // a direction is an index passed (going back, the first index met is captured at the position
    // it was captured at before, so the captured value alone does not show it).
    std::vector<double> captured;
    for (std::size_t i = 1; i < rows_.size(); ++i) {
        const double capture = rows_[i].index;
        if (capture != rows_[i - 1].index && std::none_of(captured.begin(), captured.end(),
                                                          [&](double known) { return std::abs(known - capture) <= 2; }))
            captured.push_back(capture);
    }
    struct Pass {
        double capture;
        double field;
    };
    const auto passes = [&](std::size_t first, std::size_t last) {
        std::vector<Pass> found;
        for (std::size_t i = std::max<std::size_t>(first, 1); i < last; ++i) {
            const double before = rows_[i - 1].position;
            const double after = rows_[i].position;
            for (const double capture : captured) {
                // A rotor that rocks on the index crosses it more than once.
                const bool again = !found.empty() && found.back().capture == capture;
                if (!again && ((before < capture && after >= capture) || (before > capture && after <= capture)))
                    found.push_back({capture, AngleAtCount(capture)});
            }
        }
        return found;
    };
    const std::vector<Pass> forward = passes(0, reversedAt_);
    const std::vector<Pass> reverse = passes(reversedAt_, rows_.size());
    if (forward.empty() && reverse.empty()) {
        if (report != nullptr)
            *report << "Index: not seen\n";
        return;
    }
    data.encoderFlags |= c::kIndexSeen;
    std::vector<double> spans;
    for (const auto* list : {&forward, &reverse})
        for (std::size_t i = 1; i < list->size(); ++i)
            spans.push_back(std::abs((*list)[i].capture - (*list)[i - 1].capture));
    if (!spans.empty()) {
        double sum = 0;
        for (const double span : spans)
            sum += span;
        data.indexCounts = sum / static_cast<double>(spans.size());
        const bool even = std::all_of(spans.begin(), spans.end(), [&](double span) {
            return std::abs(span - data.indexCounts) <= 0.01 * data.indexCounts + 2;
        });
        // Both directions capture the same index: the captures agree a whole revolution apart.
        bool alike = !forward.empty() && !reverse.empty();
        if (alike && data.indexCounts > 0) {
            const double apart = std::remainder(forward.front().capture - reverse.front().capture, data.indexCounts);
            alike = std::abs(apart) <= 0.01 * data.indexCounts + 2;
        }
        if (even)
            data.encoderFlags |= 1 << 3;
        if (alike)
            data.encoderFlags |= 1 << 4;
    }
    if (forward.size() >= 2)
        data.encoderFlags |= 1 << 5;
    if (reverse.size() >= 2)
        data.encoderFlags |= 1 << 6;
    if (!forward.empty())
        data.indexEdge0 = EdgeCount(forward.front().field, data.countsPerCycle);
    if (!reverse.empty())
        data.indexEdge1 = EdgeCount(reverse.front().field, data.countsPerCycle);
    if (report != nullptr)
        *report << "Index: " << forward.size() << " passes forwards, " << reverse.size() << " back, "
                << data.indexCounts << " counts apart, edges " << data.indexEdge0 << ", " << data.indexEdge1 << '\n';
}

}  // namespace jov::setup::qor
