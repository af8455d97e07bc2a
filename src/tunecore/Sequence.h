#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

// The small numeric toolkit under the transfer functions and estimators:
// grid generators, element-wise arithmetic and complex helpers.
namespace jov::Simulation {

using Complex = std::complex<double>;
using Sequence = std::vector<double>;
using ComplexSequence = std::vector<Complex>;
// Values read in place: a Sequence or a caller's array.
using SequenceView = std::span<const double>;

enum class Endpoint { Included, Excluded };

// start, start + step, ...; the stop value is included when it lies on the grid.
Sequence arange(double start, double stop, double step);
Sequence linspace(double start, double stop, std::size_t count, Endpoint endpoint);
// Both bounds are values, not exponents.
Sequence logspace(double start, double stop, std::size_t count, Endpoint endpoint);
// 0, 1, ..., n - 1.
Sequence indexRange(std::size_t n);

// Element-wise operations; operands of different lengths raise std::invalid_argument.
Sequence difference(const Sequence& a, const Sequence& b);
Sequence product(const Sequence& a, const Sequence& b);
Sequence quotient(const Sequence& a, const Sequence& b);
Sequence minus(Sequence a, double scalar);

double sum(SequenceView values);
double mean(SequenceView values);
double largest(SequenceView values);
// The first index of the largest value; 0 for an empty sequence.
std::size_t indexOfLargest(SequenceView values);

enum class MagnitudeUnit { Linear, Decibel };
enum class PhaseUnit { Radians, Degrees };

double magnitude(Complex value, MagnitudeUnit unit = MagnitudeUnit::Linear);
Sequence magnitudes(const ComplexSequence& values, MagnitudeUnit unit = MagnitudeUnit::Linear);
double phase(Complex value, PhaseUnit unit = PhaseUnit::Radians);
Complex fromMagnitudePhase(double magnitude, double phase, MagnitudeUnit magnitudeUnit = MagnitudeUnit::Linear,
                           PhaseUnit phaseUnit = PhaseUnit::Radians);
ComplexSequence fromMagnitudePhase(const Sequence& magnitudes, const Sequence& phases,
                                   MagnitudeUnit magnitudeUnit = MagnitudeUnit::Linear,
                                   PhaseUnit phaseUnit = PhaseUnit::Radians);

}  // namespace jov::Simulation
