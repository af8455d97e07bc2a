/*
 * Maps the roots of the denominator from the z-plane to the s-plane and looks for the slowest pole
 * pair that is clearly damped. The early returns leave the natural frequency infinite and the
 * damping 0, while the poles found so far stay in the result.
 */
#include "tunecore/PoleAnalysis.h"

#include <cmath>
#include <limits>

namespace jov::Simulation::TF {

namespace {

constexpr double infinite = std::numeric_limits<double>::infinity();

bool isDominantPair(Complex upper, Complex lower)
{
    // Two poles count as a pair if either is real, or if they are complex conjugates to within 1
    // rad/s.
    if (upper.imag() == 0.0 || lower.imag() == 0.0)
        return true;
    return std::abs(upper - std::conj(lower)) < 1.0;
}

}  // namespace

PoleAnalysis analysePoles(const TransferFunction& transferFunction)
{
    PoleAnalysis result{{}, infinite, 0.0};
    const double ts = transferFunction.sampleTimeSeconds();
    // This is s = ln(z) / Ts, split into ln|z| and the angle of z. For z = 0.9 and Ts = 0.0001 it
    // gives about -1054 rad/s; z = 0 goes to minus infinity and sorts to the front.
    for (Complex z : transferFunction.denominator().roots())
        result.poles.push_back(Complex(std::log(std::abs(z)), std::arg(z)) / ts);
    if (result.poles.size() < 2)
        return result;

    sortByRealPart(result.poles);
    const ComplexSequence& s = result.poles;
    // After the sort the last pole has the largest real part. The margin of 1 rad/s lets a pole
    // near s = 0, such as that of an integrator, pass as not unstable.
    if (s.back().real() > 1.0)
        return result;

    // Runs from the slowest pole to faster ones and skips those not left of -1 rad/s. The size
    // check above keeps the unsigned start value from wrapping.
    for (std::size_t i = s.size() - 1; i >= 1; --i) {
        if (!(s[i].real() < -1.0) || !isDominantPair(s[i], s[i - 1]))
            continue;
        const Complex p1 = -s[i];
        const Complex p2 = -s[i - 1];
        if (p1 == Complex(0.0, 0.0) || p2 == Complex(0.0, 0.0))
            return result;
        // Poles at -300 +/- 400j have the product 250000, so the natural frequency is 500 rad/s
        // and the damping 600 / (2 * 500) = 0.6.
        const Complex root = std::sqrt(p1 * p2);
        result.naturalFrequency = std::abs(root);
        result.damping = std::abs((p1 + p2) / (2.0 * root));
        return result;
    }
    return result;
}

}  // namespace jov::Simulation::TF
