#include "tunecore/TransferFunction.h"

#include "tunecore/FrequencyGrids.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace jov::Simulation::TF {

namespace {

// Far beyond any real use (one second at 50 us is 20,000 samples), and small
// enough that a sample time of almost nothing cannot exhaust memory.
constexpr double maxStepResponseSamples = 1e7;

// Coefficients from the highest power down, padded to `length` with leading
// zeros, so that numerator and denominator line up as polynomials in 1/z.
Sequence highestPowerFirst(const Polynomial& polynomial, std::size_t length)
{
    Sequence result(length, 0.0);
    const std::size_t offset = length - polynomial.size();
    for (std::size_t i = 0; i < polynomial.size(); ++i)
        result[offset + i] = polynomial[polynomial.size() - 1 - i];
    return result;
}

// sum of c(k) q^(degree - k), q = e^(-jw): the polynomial divided by z^degree.
Complex evaluateInInverseZ(const Polynomial& polynomial, std::size_t degree, Complex q)
{
    Complex value(0.0, 0.0);
    for (std::size_t k = 0; k < polynomial.size(); ++k)
        value = value * q + polynomial[k];
    for (std::size_t k = polynomial.size() - 1; k < degree; ++k)
        value *= q;
    return value;
}

Sequence interleaveWithZeros(const Polynomial& polynomial, RateShift shift)
{
    const std::size_t offset = shift == RateShift::With ? 1 : 0;
    Sequence result(2 * polynomial.size() - 1 + offset, 0.0);
    for (std::size_t k = 0; k < polynomial.size(); ++k)
        result[2 * k + offset] = polynomial[k];
    return result;
}

}  // namespace

TransferFunction::TransferFunction(Sequence numerator, Sequence denominator, std::int64_t sampleTimeNs)
    : numerator_(std::move(numerator), 'z'), denominator_(std::move(denominator), 'z'), sampleTimeNs_(sampleTimeNs)
{
    normalise();
}

TransferFunction::TransferFunction(const Polynomial& numerator, const Polynomial& denominator,
                                   std::int64_t sampleTimeNs)
    : TransferFunction(numerator.coefficients(), denominator.coefficients(), sampleTimeNs)
{}

void TransferFunction::normalise()
{
    if (numerator_.isZero()) {
        numerator_ = Polynomial({0.0}, 'z');
        denominator_ = Polynomial({1.0}, 'z');
    }
    Sequence num = numerator_.coefficients();
    Sequence den = denominator_.coefficients();
    std::size_t commonZeros = 0;
    while (commonZeros + 1 < num.size() && commonZeros + 1 < den.size() && num[commonZeros] == 0.0 &&
           den[commonZeros] == 0.0)
        ++commonZeros;
    num.erase(num.begin(), num.begin() + static_cast<std::ptrdiff_t>(commonZeros));
    den.erase(den.begin(), den.begin() + static_cast<std::ptrdiff_t>(commonZeros));

    const double lead = den.back();
    for (double& c : num)
        c /= lead;
    for (double& c : den)
        c /= lead;
    numerator_ = Polynomial(std::move(num), 'z');
    denominator_ = Polynomial(std::move(den), 'z');
}

Complex TransferFunction::evaluate(double frequencyHz) const
{
    const double w = std::numbers::pi * frequencyHz / nyquistFrequency();
    const Complex q = std::polar(1.0, -w);
    const std::size_t degree = std::max(numerator_.size(), denominator_.size()) - 1;
    return evaluateInInverseZ(numerator_, degree, q) / evaluateInInverseZ(denominator_, degree, q);
}

ComplexSequence TransferFunction::evaluate(const Sequence& frequenciesHz) const
{
    ComplexSequence result(frequenciesHz.size());
    for (std::size_t i = 0; i < frequenciesHz.size(); ++i)
        result[i] = evaluate(frequenciesHz[i]);
    return result;
}

double TransferFunction::bandwidth() const
{
    const Sequence& grid = FrequencyGrids::logarithmic();
    const double reference = magnitude(evaluate(grid.front()), MagnitudeUnit::Decibel);
    for (double frequency : grid)
        if (reference - magnitude(evaluate(frequency), MagnitudeUnit::Decibel) > 3.0)
            return frequency;
    return nyquistFrequency();
}

Sequence TransferFunction::stepResponse(double durationSeconds, double amplitude) const
{
    const double ts = sampleTimeSeconds();
    if (!(durationSeconds > 2.0 * ts))
        return {};
    const double sampleCount = std::round(durationSeconds / ts);
    if (!(sampleCount <= maxStepResponseSamples))
        throw std::invalid_argument("The step response is too long for the sample time.");
    const auto samples = static_cast<std::size_t>(sampleCount);

    const std::size_t length = std::max(numerator_.size(), denominator_.size());
    const Sequence b = highestPowerFirst(numerator_, length);
    const Sequence a = highestPowerFirst(denominator_, length);
    Sequence inputs(length, 0.0);
    Sequence outputs(length, 0.0);
    Sequence response(samples);
    for (std::size_t k = 0; k < samples; ++k) {
        for (std::size_t i = length - 1; i > 0; --i) {
            inputs[i] = inputs[i - 1];
            outputs[i] = outputs[i - 1];
        }
        inputs[0] = k == 0 ? 0.0 : amplitude;
        outputs[0] = 0.0;
        outputs[0] = (sum(product(b, inputs)) - sum(product(a, outputs))) / a[0];
        response[k] = outputs[0];
    }
    return response;
}

void TransferFunction::doubleRate(RateShift shift)
{
    sampleTimeNs_ /= 2;
    numerator_ = Polynomial(interleaveWithZeros(numerator_, shift), 'z');
    denominator_ = Polynomial(interleaveWithZeros(denominator_, shift), 'z');
}

}  // namespace jov::Simulation::TF
