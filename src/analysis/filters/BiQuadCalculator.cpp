/*
 * Designs low-pass and notch biquad stages and evaluates their frequency response. Setting a
 * frequency or Q runs through Recompute, which asks the derived class for coefficients, has
 * SetCoefficients check and store them, and commits the new setting last. The response shares one
 * array with the frequency grid: the grid is built at construction and on a scale change, and
 * GetResponse fills in magnitude and phase from the coefficients held at that moment.
 */
#include "analysis/filters/BiQuadCalculator.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

namespace jov::motion::analysis::drive {

namespace {

constexpr double kDefaultQ = 0.7071067811865475;  // 1 / sqrt(2)
constexpr double kMagnitudeFloor = -200.0;        // dB; a zero of the filter reads as this

struct Complex {
    double re;
    double im;
};

// The sum of c[k] * e^(-jk w) for k = 0, 1, 2.
Complex Polynomial(const double (&c)[3], double w)
{
    Complex sum{0.0, 0.0};
    for (int k = 0; k < 3; ++k) {
        sum.re += c[k] * std::cos(-k * w);
        sum.im += c[k] * std::sin(-k * w);
    }
    return sum;
}

// n / d, scaled so that neither part overflows on the way.
Complex Divide(Complex n, Complex d)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    if (std::isnan(d.re) || std::isnan(d.im))
        return {nan, nan};
    // Dividing by the larger part of d keeps the ratio r at or below 1 in size and avoids squaring
    // both parts. For 1 / (3 + 4i) the second branch applies: r = 0.75, den = 6.25, and the result
    // is 0.12 - 0.16i.
    if (std::fabs(d.im) < std::fabs(d.re)) {
        const double r = d.im / d.re;
        const double den = d.re + r * d.im;
        if (std::isnan(den) || den == 0.0)
            return {nan, nan};
        return {(n.re + n.im * r) / den, (n.im - n.re * r) / den};
    }
    // Reached with d.im at 0 only when d.re is 0 as well, so this divides by zero and yields
    // infinities or NaN instead of forming r.
    if (d.im == 0.0)
        return {n.re / d.re, n.im / d.re};
    const double r = d.re / d.im;
    const double den = d.im + r * d.re;
    if (std::isnan(den) || den == 0.0)
        return {nan, nan};
    return {(n.re * r + n.im) / den, (n.im * r - n.re) / den};
}

// A double as a stream writes it by default (six significant digits, no trailing zeros).
std::string DefaultText(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

// k = tan(pi f / fs) and the common normaliser n of both filter kinds.
struct Prewarped {
    double k;
    double n;
};

Prewarped Prewarp(double frequency, double q, double sampleFrequency)
{
    // The tangent offsets the frequency warping of the bilinear transform, so the filter's
    // characteristic frequency lands exactly on the one asked for. At a quarter of the sample
    // frequency k = tan(pi / 4) = 1.
    const double k = std::tan(frequency * 2.0 * std::numbers::pi / sampleFrequency * 0.5);
    return {k, 1.0 + k / q + k * k};
}

}  // namespace

BiQuadCalculatorBase::BiQuadCalculatorBase(double sampleFrequency)
    : sampleFrequency_(sampleFrequency), nyquistFrequency_(sampleFrequency * 0.5), q_(kDefaultQ),
      frequency_(nyquistFrequency_ * 0.5)
{
    // Only the grid is prepared here. ComputeCoefficients is pure virtual and cannot be dispatched
    // to the derived class during base construction, so the coefficients stay pass-through until
    // SetFrequency or SetQ succeeds.
    BuildFrequencyGrid();
}

void BiQuadCalculatorBase::SetFrequency(double frequency)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(frequency > 0.0))
        throw std::invalid_argument("Frequency must be greater than 0.0");
    // The Nyquist frequency itself passes this test; the coefficient limits then decide.
    if (frequency > nyquistFrequency_)
        throw std::invalid_argument("Frequency must be less than NyQuist Frequency of " +
                                    DefaultText(nyquistFrequency_));
    Recompute(frequency, q_);
}

void BiQuadCalculatorBase::SetQ(double q)
{
    if (!(q > 0.0))
        throw std::invalid_argument("Q must be greater than 0.0");
    Recompute(frequency_, q);
}

void BiQuadCalculatorBase::Recompute(double frequency, double q)
{
    const Coefficients c = ComputeCoefficients(frequency, q);
    // May throw, so it must come before the two assignments below; otherwise the frequency and Q
    // would no longer match the stored coefficients.
    SetCoefficients(c.K, c.A1, c.A2, c.B0, c.B1, c.B2);
    frequency_ = frequency;
    q_ = q;
}

void BiQuadCalculatorBase::SetCoefficients(double K, double A1, double A2, double B0, double B1, double B2)
{
    // A value that is not a number is out of range too: it would otherwise pass every comparison.
    const auto within = [](double value, double bound) { return std::fabs(value) < bound; };
    if (K == 0.0 || std::isnan(K))
        throw std::invalid_argument("K cannot equal 0.");
    // The bounds are exclusive: an A1 of exactly 2.0 or -2.0 is refused.
    if (!within(A1, 2.0))
        throw std::invalid_argument("A1 cannot be greater than abs(2.0)");
    if (!within(A2, 1.0))
        throw std::invalid_argument("A2 cannot be greater than abs(1.0)");
    if (!within(B0, 2.0))
        throw std::invalid_argument("B0 cannot be greater than abs(2.0)");
    if (!within(B1, 2.0))
        throw std::invalid_argument("B1 cannot be greater than abs(2.0)");
    if (!within(B2, 2.0))
        throw std::invalid_argument("B2 cannot be greater than abs(2.0)");
    coefficients_ = {K, A1, A2, B0, B1, B2};
}

void BiQuadCalculatorBase::SetFrequencyScale(std::int32_t scale)
{
    if (scale == frequencyScale_)
        return;
    frequencyScale_ = scale;
    BuildFrequencyGrid();
}

BiQuadCalculatorBase::Response BiQuadCalculatorBase::GetResponse()
{
    ComputeResponse();
    return response_;
}

void BiQuadCalculatorBase::BuildFrequencyGrid()
{
    // The grid is accumulated step by step, so its last point is the Nyquist frequency up to
    // rounding, as the drive's own tools show it.
    if (frequencyScale_ == 0) {
        // 501 points span 500 steps: a Nyquist frequency of 8000 Hz gives steps of 16 Hz.
        const double step = nyquistFrequency_ / (kResponsePoints - 1);
        double frequency = 0.0;
        for (FrequencyResponsePoint& point : response_) {
            point = {frequency, 0.0, 0.0};
            frequency += step;
        }
        return;
    }
    const double first = std::log10(1.0);
    // Equal steps in the exponent: with a Nyquist frequency of 10000 Hz the step is 4 / 500 =
    // 0.008, and point 250 lies at 100 Hz.
    const double step = (std::log10(sampleFrequency_ * 0.5) - first) / (kResponsePoints - 1);
    double exponent = first;
    for (FrequencyResponsePoint& point : response_) {
        point = {std::pow(10.0, exponent), 0.0, 0.0};
        exponent += step;
    }
}

void BiQuadCalculatorBase::ComputeResponse()
{
    // The signs are flipped back here, because the drive's convention subtracts the A terms in the
    // denominator.
    const double d[3] = {1.0, -coefficients_.A1, -coefficients_.A2};
    const double b[3] = {coefficients_.B0, coefficients_.B1, coefficients_.B2};
    for (FrequencyResponsePoint& point : response_) {
        // Maps 0 Hz to 0 and the Nyquist frequency to pi radians per sample.
        const double w = point.frequency * std::numbers::pi / nyquistFrequency_;
        const Complex h = Divide(Polynomial(b, w), Polynomial(d, w));
        const double magnitude = 20.0 * std::log10(std::sqrt(h.re * h.re + h.im * h.im));
        // A zero response has a logarithm of minus infinity and is raised to the floor. NaN is
        // passed on separately, since std::max with the floor as first argument would turn it into
        // -200.
        point.magnitude = std::isnan(magnitude) ? magnitude : std::max(kMagnitudeFloor, magnitude);
        point.phase = std::atan2(h.im, h.re);
    }
}

BiQuadCalculatorBase::Coefficients LowPassBiQuadCalculator::ComputeCoefficients(double frequency, double q) const
{
    const auto [k, n] = Prewarp(frequency, q, GetSampleFrequency());
    Coefficients c;
    // The 1:2:1 numerator puts a double zero at the Nyquist frequency and gives unity gain at 0
    // Hz. With k = 1 and Q = 1/sqrt(2), n is 3.414, B0 0.293, B1 0.586, A1 0 and A2 -0.172.
    c.B0 = k * k / n;
    c.B1 = c.B0 + c.B0;
    c.B2 = c.B0;
    c.A1 = -(2.0 * (k * k - 1.0) / n);
    c.A2 = -((k * k - k / q + 1.0) / n);
    c.K = 1.0;
    return c;
}

BiQuadCalculatorBase::Coefficients NotchBiQuadCalculator::ComputeCoefficients(double frequency, double q) const
{
    const auto [k, n] = Prewarp(frequency, q, GetSampleFrequency());
    Coefficients c;
    // Equal B0 and B2 place the zeros on the unit circle at the notch frequency, where the
    // response vanishes. The denominator is the low-pass one, so Q changes the width but not the
    // centre.
    c.B0 = (k * k + 1.0) / n;
    c.B1 = 2.0 * (k * k - 1.0) / n;
    c.B2 = c.B0;
    c.A1 = -(2.0 * (k * k - 1.0) / n);
    c.A2 = -((k * k - k / q + 1.0) / n);
    c.K = 1.0;
    return c;
}

}  // namespace jov::motion::analysis::drive
