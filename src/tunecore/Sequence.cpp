/*
 * Builds number grids, combines arrays element by element and converts complex values to and from
 * magnitude and phase. The grid functions all reduce to one helper that takes a start, a step and
 * a count, and the two-array operations share one helper that checks the lengths first. The
 * functions keep no state and return new values, leaving the caller's arrays unchanged.
 */
#include "tunecore/Sequence.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace jov::Simulation {

namespace {

void requireSameLength(std::size_t a, std::size_t b)
{
    if (a != b)
        throw std::invalid_argument("element-wise operations require arrays of the same size.");
}

template <typename Operation>
Sequence elementWise(const Sequence& a, const Sequence& b, Operation operation)
{
    requireSameLength(a.size(), b.size());
    Sequence result(a.size());
    std::transform(a.begin(), a.end(), b.begin(), result.begin(), operation);
    return result;
}

// Each value is computed from its index instead of by repeated addition, so rounding errors do not
// build up along a long grid.
Sequence evenlySpaced(double start, double step, std::size_t count)
{
    Sequence result(count);
    for (std::size_t i = 0; i < count; ++i)
        result[i] = start + static_cast<double>(i) * step;
    return result;
}

// For five points from 0 to 1, an included endpoint divides by 4 and gives steps of 0.25; an
// excluded one divides by 5 and the grid ends at 0.8.
double stepDivisor(std::size_t count, Endpoint endpoint)
{
    return static_cast<double>(endpoint == Endpoint::Included ? count - 1 : count);
}

}  // namespace

Sequence arange(double start, double stop, double step)
{
    // A zero step gives infinity, or NaN when start equals stop, and the check below catches both.
    // From 0 to 1 by 0.3 the span of 3.33 is cut to 3, giving the four values 0, 0.3, 0.6 and 0.9.
    const double span = std::abs((stop - start) / step);
    if (!std::isfinite(span))
        throw std::invalid_argument("arange needs a finite, non-zero step.");
    return evenlySpaced(start, step, static_cast<std::size_t>(span) + 1);
}

Sequence linspace(double start, double stop, std::size_t count, Endpoint endpoint)
{
    if (count == 0)
        return {};
    // Must come before the division, as a single point with an included endpoint would have a
    // divisor of zero.
    if (count == 1)
        return {start};
    return evenlySpaced(start, (stop - start) / stepDivisor(count, endpoint), count);
}

// Spaces the exponents evenly, then raises 10 to them: three points from 1 to 100 give 1, 10 and
// 100. Both bounds must be positive for their logarithms to be finite.
Sequence logspace(double start, double stop, std::size_t count, Endpoint endpoint)
{
    Sequence exponents = linspace(std::log10(start), std::log10(stop), count, endpoint);
    for (double& value : exponents)
        value = std::pow(10.0, value);
    return exponents;
}

Sequence indexRange(std::size_t n)
{
    return evenlySpaced(0.0, 1.0, n);
}

Sequence difference(const Sequence& a, const Sequence& b)
{
    return elementWise(a, b, std::minus<>());
}

Sequence product(const Sequence& a, const Sequence& b)
{
    return elementWise(a, b, std::multiplies<>());
}

Sequence quotient(const Sequence& a, const Sequence& b)
{
    return elementWise(a, b, std::divides<>());
}

Sequence minus(Sequence a, double scalar)
{
    for (double& value : a)
        value -= scalar;
    return a;
}

double sum(SequenceView values)
{
    return std::accumulate(values.begin(), values.end(), 0.0);
}

double mean(SequenceView values)
{
    return sum(values) / static_cast<double>(values.size());
}

double largest(SequenceView values)
{
    // The index of an empty view is 0, which is not a valid element, hence the check first.
    return values.empty() ? 0.0 : values[indexOfLargest(values)];
}

std::size_t indexOfLargest(SequenceView values)
{
    std::size_t best = 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        if (values[i] > values[best])
            best = i;
    return best;
}

double magnitude(Complex value, MagnitudeUnit unit)
{
    // hypot avoids overflow from squaring large parts. In decibels a magnitude of 10 gives 20, and
    // zero gives minus infinity.
    const double linear = std::hypot(value.real(), value.imag());
    return unit == MagnitudeUnit::Decibel ? 20.0 * std::log10(linear) : linear;
}

Sequence magnitudes(const ComplexSequence& values, MagnitudeUnit unit)
{
    Sequence result(values.size());
    std::transform(values.begin(), values.end(), result.begin(),
                   [unit](Complex value) { return magnitude(value, unit); });
    return result;
}

double phase(Complex value, PhaseUnit unit)
{
    const double radians = std::atan2(value.imag(), value.real());
    return unit == PhaseUnit::Degrees ? radians * 180.0 / std::numbers::pi : radians;
}

// Undoes magnitude and phase when given the same units: 20 dB at 90 degrees becomes m = 10 and p =
// pi / 2, so about 0 + 10i.
Complex fromMagnitudePhase(double magnitude, double phase, MagnitudeUnit magnitudeUnit, PhaseUnit phaseUnit)
{
    const double m = magnitudeUnit == MagnitudeUnit::Decibel ? std::pow(10.0, magnitude / 20.0) : magnitude;
    const double p = phaseUnit == PhaseUnit::Degrees ? phase * std::numbers::pi / 180.0 : phase;
    return {m * std::cos(p), m * std::sin(p)};
}

ComplexSequence fromMagnitudePhase(const Sequence& magnitudes, const Sequence& phases, MagnitudeUnit magnitudeUnit,
                                   PhaseUnit phaseUnit)
{
    requireSameLength(magnitudes.size(), phases.size());
    ComplexSequence result(magnitudes.size());
    for (std::size_t i = 0; i < magnitudes.size(); ++i)
        result[i] = fromMagnitudePhase(magnitudes[i], phases[i], magnitudeUnit, phaseUnit);
    return result;
}

}  // namespace jov::Simulation
