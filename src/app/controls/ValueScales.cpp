/*
 * Free functions build slider tables by filling a linear or logarithmic range and then rounding it
 * to a step, which may shorten the table. LinLogScale holds a table of its own and converts both
 * ways between position and value; until Build has run, lookups give 0. JerkSmoothingScale reuses
 * its search over a fixed table that Load fills.
 */
#include "app/controls/ValueScales.h"

#include "config/values/Rounding.h"

#include <algorithm>
#include <cmath>

namespace jov::setup::qor {

namespace {
constexpr int kSliderEntries = 500;

double Midpoint(double a, double b)
{
    return (a + b) / 2.0;
}
}  // namespace

std::vector<double> LinearFill(double a, double b, int n)
{
    std::vector<double> entries(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        // A single entry is a itself, which avoids dividing by n - 1 = 0; from 0 to 10 with n = 5
        // the entries are 0, 2.5, 5, 7.5 and 10.
        entries[static_cast<std::size_t>(i)] = n > 1 ? (b - a) / (n - 1) * i + a : a;
    }
    return entries;
}

std::vector<double> LogFill(double a, double b, int n)
{
    std::vector<double> entries(static_cast<std::size_t>(std::max(n, 0)));
    const double low = std::log10(a);
    const double high = std::log10(b);
    for (int i = 0; i < n; ++i) {
        entries[static_cast<std::size_t>(i)] = n > 1 ? std::pow(10.0, (high - low) / (n - 1) * i + low) : a;
    }
    return entries;
}

std::vector<double> QuantizeScale(const std::vector<double>& entries, double step)
{
    std::vector<double> kept;
    if (entries.empty() || !(step > 0.0)) {
        return entries;
    }
    const double first = entries.front();
    const double last = entries.back();
    for (double entry : entries) {
        const double rounded = motion::drive::config::RoundToStep(entry, step, first, last);
        // Only neighbours are compared, so repeats vanish completely only from ordered input. The
        // result can be far shorter than the input, so a slider's range has to come from its size.
        if (kept.empty() || rounded != kept.back()) {
            kept.push_back(rounded);
        }
    }
    return kept;
}

std::vector<double> LinearSliderScale(double minimum, double maximum, double step)
{
    return QuantizeScale(LinearFill(minimum, maximum, kSliderEntries), step);
}

std::vector<double> GainsSliderScale(double minimum, double maximum, double step)
{
    std::vector<double> entries;
    if (minimum != 0.0) {
        entries = LogFill(minimum, maximum, kSliderEntries);
    } else {
        entries.push_back(0.0);
        // Zero has no logarithm, so the curve starts at the step, the first multiple above 0.
        const std::vector<double> rest = LogFill(step, maximum, kSliderEntries - 1);
        entries.insert(entries.end(), rest.begin(), rest.end());
    }
    return QuantizeScale(entries, step);
}

void LinLogScale::Build(double minimum, double maximum, int n)
{
    minimum_ = minimum;
    maximum_ = maximum;
    steps_ = n;
    n_ = n;
    values_.assign(static_cast<std::size_t>(n + 1), 0.0);
    const double low = std::log10(minimum);
    const double high = std::log10(maximum);
    for (int i = 1; i <= n; ++i) {
        const double x = n > 1 ? std::pow(10.0, low + (i - 1) * (high - low) / (n - 1)) : minimum;
        // Rounds to a multiple of the minimum, then lifts entry i to at least i minimums: from 1
        // to 10 with n = 8, rounding alone gives 1, 1, 2, 3, 4, 5, 7, 10 and the lift makes it 1,
        // 2, 3, 4, 5, 6, 7, 10.
        values_[static_cast<std::size_t>(i)] = std::max(std::trunc(x / minimum + 0.5) * minimum, i * minimum);
    }
}

double LinLogScale::ValueAt(int i) const
{
    if (values_.empty() || i < 0) {
        return 0.0;
    }
    return values_[static_cast<std::size_t>(std::min(i, n_))];
}

int LinLogScale::Walk(double x, int r, int last) const
{
    const auto v = [this](int i) { return values_[static_cast<std::size_t>(i)]; };
    // Each entry owns the range from the midpoint below it up to, but not including, the midpoint
    // above, so a tie goes up: with entries 0, 1, 2, 3, 4 and x = 2.5, a start at 1 walks to 3.
    // The start must lie between 1 and last - 1, since both neighbours are read.
    while (!(x >= Midpoint(v(r - 1), v(r)) && x < Midpoint(v(r), v(r + 1)))) {
        if (v(r) > x) {
            if (--r == 0) {
                return 0;
            }
        } else if (++r == last) {
            return last;
        }
    }
    return r;
}

int LinLogScale::IndexFor(double x) const
{
    if (values_.size() < 2 || x < values_[0] || x < Midpoint(values_[0], values_[1])) {
        return 0;
    }
    const int last = n_;
    if (x > Midpoint(values_[static_cast<std::size_t>(last - 1)], values_[static_cast<std::size_t>(last)])) {
        return last;
    }
    // This is only a guess from the logarithmic position; rounding and lifting move entries off
    // that curve, so Walk corrects it.
    int r = static_cast<int>(std::trunc((std::log10(x) - std::log10(values_[1])) * n_ /
                                        (std::log10(values_[static_cast<std::size_t>(n_)]) - std::log10(values_[1]))));
    r = std::clamp(r, 1, last - 1);
    return Walk(x, r, last);
}

const std::vector<double>& JerkSmoothingValues()
{
    static const std::vector<double> values{0,    0.14, 0.35,  0.75,  1.5,   3.1,   6.4,  12.7,
                                            25.5, 51.1, 102.3, 240.8, 409.5, 819.1, 1638, 3277};
    return values;
}

void JerkSmoothingScale::Load()
{
    // Here n_ is the number of entries, while after Build it is the last index, so the overrides
    // below use 15 instead.
    n_ = 16;
    values_ = JerkSmoothingValues();
}

double JerkSmoothingScale::ValueAt(int i) const
{
    if (values_.empty() || i < 0) {
        return 0.0;
    }
    return values_[static_cast<std::size_t>(std::min(i, 15))];
}

int JerkSmoothingScale::IndexFor(double x) const
{
    constexpr int last = 15;
    if (values_.size() < 16 || x < values_[0] || x < Midpoint(values_[0], values_[1])) {
        return 0;
    }
    if (x > Midpoint(values_[last - 1], values_[last])) {
        return last;
    }
    // The walk simply starts at the low end: x = 5 lies between the midpoints 4.75 and 9.55 around
    // 6.4 and gives position 6.
    return Walk(x, 1, last);
}

}  // namespace jov::setup::qor
