#include "procedures/autotune/AutoTuneRecords.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::host::AutoTune {

bool IsStepResponseValid(const std::vector<StepPoint>& points)
{
    return std::none_of(points.begin(), points.end(), [](const StepPoint& point) {
        return std::isnan(point.output) || std::abs(point.output) > 10.0 * std::abs(point.input);
    });
}

double StepOvershoot(const std::vector<StepPoint>& points)
{
    if (points.empty())
        return 0.0;
    const auto highest = std::max_element(points.begin(), points.end(),
                                          [](const StepPoint& a, const StepPoint& b) { return a.output < b.output; });
    return highest->output - points.back().input;
}

double StepRiseTime(const std::vector<StepPoint>& points)
{
    if (points.size() < 2)
        return 0.0;
    const double final = points.back().output;
    const double interval = points[1].time - points[0].time;
    double t10 = 0.0;
    double t90 = 0.0;
    for (const StepPoint& point : points) {
        if (t10 == 0.0 && point.output > 0.1 * final)
            t10 = point.time;
        if (point.output > 0.9 * final) {
            t90 = point.time;
            break;
        }
    }
    return std::max(interval, t90 - t10);
}

double StepDeparture(const std::vector<StepPoint>& measured, const std::vector<StepPoint>& model)
{
    if (measured.empty() || model.size() != measured.size())
        return 0.0;
    const double step = measured.back().input;
    if (!(std::abs(step) > 0))
        return 0.0;
    // The model's points lie at the measured times. The comparison spans the model's transient,
    // three times the time it takes to stay within 2 % of the step (at least ten samples): the
    // settled rest of the record would hide how the loop moved.
    std::size_t settled = 0;
    for (std::size_t i = 0; i < model.size(); ++i)
        if (std::abs(model[i].output - step) > 0.02 * std::abs(step))
            settled = i + 1;
    const std::size_t span = std::min(model.size(), std::max<std::size_t>(3 * settled, 10));
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < span; ++i) {
        // The points before the step was applied say nothing of the loop.
        if (measured[i].input != step)
            continue;
        const double difference = measured[i].output - model[i].output;
        sum += difference * difference;
        ++count;
    }
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) / std::abs(step) : 0.0;
}

}  // namespace jov::motion::host::AutoTune
