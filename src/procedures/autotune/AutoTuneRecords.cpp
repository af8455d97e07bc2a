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

}  // namespace jov::motion::host::AutoTune
