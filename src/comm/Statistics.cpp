#include "comm/Statistics.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace jov::motion::analysis {

namespace {

void RequireMap(const ValueMap& f)
{
    if (!f)
        throw std::bad_function_call();
}

double MeanSquareAbout(const double* first, const double* last, double centre, const ValueMap& f)
{
    double sum = 0.0;
    for (const double* x = first; x != last; ++x) {
        const double deviation = f(*x) - centre;
        sum += deviation * deviation;
    }
    return sum / static_cast<double>(last - first);
}

}  // namespace

double MeanOf(const double* first, const double* last, const ValueMap& f)
{
    RequireMap(f);
    double sum = 0.0;
    for (const double* x = first; x != last; ++x)
        sum += f(*x);
    return sum / static_cast<double>(last - first);
}

double RmsOf(const double* first, const double* last, double centre, const ValueMap& f)
{
    RequireMap(f);
    return std::sqrt(MeanSquareAbout(first, last, centre, f));
}

double StdDevOf(const double* first, const double* last, const ValueMap& f)
{
    return std::sqrt(MeanSquareAbout(first, last, MeanOf(first, last, f), f));
}

BoxPlot BoxPlotOf(const double* first, const double* last, const ValueMap& f)
{
    RequireMap(f);
    const std::size_t n = static_cast<std::size_t>(last - first);
    if (n == 0) {
        BoxPlot none;
        none.fill(std::numeric_limits<double>::quiet_NaN());
        return none;
    }
    std::vector<double> s;
    s.reserve(n);
    for (const double* x = first; x != last; ++x)
        s.push_back(f(*x));
    std::sort(s.begin(), s.end());

    double median = 0.0;
    double q1 = 0.0;
    double q3 = 0.0;
    const auto at = [&](double index) { return s[static_cast<std::size_t>(std::trunc(index))]; };
    if (n % 2 == 1) {
        const std::size_t h = (n - 1) / 2;
        median = s[h];
        const std::size_t i = static_cast<std::size_t>(std::trunc(static_cast<double>(h) * 0.5 - 0.5));
        q1 = s[i];
        // Q3 mirrors Q1: as far below the top as Q1 lies above the bottom.
        q3 = s[n - 1 - i];
    } else {
        median = (s[n / 2 - 1] + s[n / 2]) * 0.5;
        if (n % 4 == 2) {
            q1 = at(static_cast<double>(n) * 0.25 - 0.5);
            q3 = at(static_cast<double>(n) * 3 * 0.25 - 0.5);
        } else {
            q1 = (s[n / 4 - 1] + s[n / 4]) * 0.5;
            q3 = (s[3 * n / 4 - 1] + s[3 * n / 4]) * 0.5;
        }
    }
    const double iqr = std::abs(q1 - q3);
    return {q1 - 3 * iqr, q1 - 1.5 * iqr, q1, median, q3, q3 + 1.5 * iqr, q3 + 3 * iqr};
}

}  // namespace jov::motion::analysis
