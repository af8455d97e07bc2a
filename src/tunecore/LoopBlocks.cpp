/*
 * Builds discrete transfer functions in z from coefficient sequences in ascending powers, so {a,
 * b} means a + b z. The basic blocks compute their coefficients directly, while the integrator and
 * the position plant are put together with series(). Sample times are passed along in nanoseconds
 * and turned into seconds where a formula needs them. Products and closed loops combine
 * polynomials without cancelling common factors.
 */
#include "tunecore/LoopBlocks.h"

#include <cmath>
#include <numbers>

namespace jov::Simulation::TF {

namespace {

double seconds(std::int64_t sampleTimeNs)
{
    return static_cast<double>(sampleTimeNs) / 1e9;
}

}  // namespace

TransferFunction constant(double k, std::int64_t sampleTimeNs)
{
    return TransferFunction(Sequence{k}, Sequence{1.0}, sampleTimeNs);
}

TransferFunction PID(double kp, double ki, double td, std::int64_t sampleTimeNs)
{
    const double ts = seconds(sampleTimeNs);
    // The reduced forms are needed, not just shorter: with ki = 0 the general form below would
    // carry a common factor z - 1, with td = 0 a common factor z, and each would show up as an
    // extra pole.
    if (ki == 0.0 && td == 0.0)
        return constant(kp, sampleTimeNs);
    if (ki == 0.0)
        return TransferFunction(Sequence{-kp * td / ts, kp + kp * td / ts}, Sequence{0.0, 1.0}, sampleTimeNs);
    // With kp = 2, ki = 100 and Ts = 0.0001 the numerator is {-2, 2.02}, as the integral adds 2 *
    // 100 * 0.0001 = 0.02.
    if (td == 0.0)
        return TransferFunction(Sequence{-kp, kp + kp * ki * ts}, Sequence{-1.0, 1.0}, sampleTimeNs);
    // All three terms are brought over the common denominator z (z - 1) = z^2 - z.
    return TransferFunction(Sequence{kp * td / ts, -kp - 2.0 * kp * td / ts, kp + kp * td / ts + kp * ki * ts},
                            Sequence{0.0, -1.0, 1.0}, sampleTimeNs);
}

TransferFunction integrator(std::int64_t sampleTimeNs)
{
    return series(constant(seconds(sampleTimeNs) / 2.0, sampleTimeNs),
                  TransferFunction(Sequence{1.0, 1.0}, Sequence{-1.0, 1.0}, sampleTimeNs));
}

TransferFunction firstOrderLowPass(double cornerHz, std::int64_t sampleTimeNs)
{
    // The tangent has its pole at half the sampling rate, so the corner must lie below it. At 10
    // kHz sampling a corner of 2500 Hz gives k = tan(pi / 4) = 1, hence numerator {0.5, 0.5} and
    // denominator {0, 1}, which is 1 at z = 1.
    const double k = std::tan(std::numbers::pi * cornerHz * seconds(sampleTimeNs));
    const double gain = k / (k + 1.0);
    return TransferFunction(Sequence{gain, gain}, Sequence{(k - 1.0) / (k + 1.0), 1.0}, sampleTimeNs);
}

TransferFunction secondOrderLowPass(double naturalHz, double q, std::int64_t sampleTimeNs)
{
    const double k = std::tan(std::numbers::pi * naturalHz * seconds(sampleTimeNs));
    const double g = k * k;
    // Dividing by h makes the leading denominator coefficient 1. At z = 1 numerator and
    // denominator both sum to 4 g / h, which gives the unit gain. For a damping zeta, q is 1 / (2
    // zeta).
    const double h = k / q + g + 1.0;
    return TransferFunction(Sequence{g / h, 2.0 * g / h, g / h},
                            Sequence{(g - k / q + 1.0) / h, 2.0 * (g - 1.0) / h, 1.0}, sampleTimeNs);
}

TransferFunction series(const TransferFunction& a, const TransferFunction& b)
{
    // The sample time of b is not compared with that of a, so callers must pass blocks of equal
    // sample time.
    return TransferFunction(a.numerator() * b.numerator(), a.denominator() * b.denominator(), a.sampleTimeNs());
}

TransferFunction series(const TransferFunction& a, const TransferFunction& b, const TransferFunction& d)
{
    return series(a, series(b, d));
}

TransferFunction feedback(const TransferFunction& g)
{
    // With G = N / D the loop G / (1 + G) reduces to N / (D + N), so the order does not grow as it
    // would by multiplying out.
    return TransferFunction(g.numerator(), g.denominator() + g.numerator(), g.sampleTimeNs());
}

TransferFunction positionFromVelocity(const TransferFunction& velocityLoop, double scale)
{
    const std::int64_t ts = velocityLoop.sampleTimeNs();
    // The scale must not be zero. The integrator raises the order of the denominator by one and
    // adds a pole at z = 1.
    return series(velocityLoop, integrator(ts), constant(1.0 / scale, ts));
}

}  // namespace jov::Simulation::TF
