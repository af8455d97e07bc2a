#include "tunecore/Identification.h"

#include "tunecore/LoopBlocks.h"
#include "tunecore/Minimiser.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace jov::Simulation::SystemID {

namespace {

constexpr double unbounded = std::numeric_limits<double>::infinity();

using Model = std::function<TF::TransferFunction(const Sequence&)>;

double firstMagnitude(const FreqData& measured)
{
    if (measured.frequencies.empty() || measured.magnitudes.size() != measured.frequencies.size() ||
        measured.phases.size() != measured.frequencies.size())
        throw std::invalid_argument("The measured frequency response is empty or inconsistent.");
    const double m = measured.magnitudes.front();
    return measured.magnitudeInDb ? std::pow(10.0, m / 20.0) : m;
}

// The first frequency whose phase lags more than the threshold, else the last one.
double cornerGuess(const FreqData& measured, double thresholdRadians, double thresholdDegrees)
{
    const double threshold = measured.phaseInDegrees ? thresholdDegrees : thresholdRadians;
    for (std::size_t i = 0; i < measured.phases.size(); ++i)
        if (measured.phases[i] < threshold)
            return measured.frequencies[i];
    return measured.frequencies.back();
}

// Sum over the measured frequencies of the distance between measurement and
// model. A distance has a kink where the model meets the measurement at one
// frequency, and a gradient-based fit may stall on such a kink far from the
// optimum (which kink it meets turns on the measurement's noise); a fit that
// does is given a rounding-off width `smoothing` around zero, below the
// measurement's noise.
double distance(const Model& model, const Sequence& x, const Sequence& frequencies, const ComplexSequence& measured,
                double smoothing)
{
    const TF::TransferFunction tf = model(x);
    double total = 0.0;
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        total += std::hypot(std::abs(measured[i] - tf.evaluate(frequencies[i])), smoothing);
    return total;
}

enum class Scaling {
    None,          // the optimiser works on the parameters themselves
    ToStartPoint,  // the optimiser works on each parameter divided by its start value
};

struct Fit {
    Minimiser::Algorithm algorithm;
    Sequence start;
    Sequence lower;
    Sequence upper;
    double parameterTolerance;
    double objectiveTolerance;
    Scaling scaling = Scaling::None;
    // Rounding-off width of the distances, relative to the measurement's mean magnitude; 0: none.
    double smoothing = 0.0;
};

// Divides each parameter by a fixed factor, so that parameters of very
// different sizes (a gain of tens of thousands beside a corner of tens of
// hertz) reach the optimiser as values near 1: its steps and its finite
// differences are then relative to each parameter. Relative tolerances mean
// the same on either side.
class ParameterScale {
public:
    ParameterScale(const Sequence& start, Scaling scaling) : factors_(start.size(), 1.0)
    {
        if (scaling == Scaling::None)
            return;
        // A start that is not a positive number keeps its parameter as it is,
        // so that the optimiser judges it against the bounds unchanged.
        for (std::size_t j = 0; j < start.size(); ++j)
            if (std::isfinite(start[j]) && start[j] > 0)
                factors_[j] = start[j];
    }

    Sequence toScaled(Sequence x) const
    {
        for (std::size_t j = 0; j < x.size(); ++j)
            x[j] /= factors_[j];
        return x;
    }

    Sequence toParameters(Sequence x) const
    {
        for (std::size_t j = 0; j < x.size(); ++j)
            x[j] *= factors_[j];
        return x;
    }

private:
    Sequence factors_;
};

double sumOfMagnitudes(const ComplexSequence& values)
{
    double total = 0.0;
    for (const Complex& value : values)
        total += std::abs(value);
    return total;
}

Sequence fitModel(const FreqData& measured, const Model& model, const Fit& fit)
{
    const ComplexSequence response = measured.response();
    const double smoothing = fit.smoothing * sumOfMagnitudes(response) / static_cast<double>(response.size());
    const ParameterScale scale(fit.start, fit.scaling);
    Minimiser minimiser(fit.algorithm, fit.start.size());
    minimiser.setBounds(scale.toScaled(fit.lower), scale.toScaled(fit.upper));
    // The gradient is taken of this squared sum itself, so that the
    // gradient-based fits see the slope of what they minimise.
    minimiser.setObjective([&](const Sequence& scaled) {
        const double s = distance(model, scale.toParameters(scaled), measured.frequencies, response, smoothing);
        return s * s;
    });
    if (fit.parameterTolerance > 0)
        minimiser.setRelativeParameterTolerance(fit.parameterTolerance);
    if (fit.objectiveTolerance > 0) {
        minimiser.setRelativeObjectiveTolerance(fit.objectiveTolerance);
        // Data the model reproduces exactly drive the objective to 0, where
        // no relative change can be met and the optimiser ends round-off-
        // limited. That end is a fit when the objective is within the
        // tolerance of the zero model's (the measurement's own size).
        const double zeroModel = sumOfMagnitudes(response);
        minimiser.acceptRoundoffLimitedEnd(fit.objectiveTolerance * zeroModel * zeroModel);
    }
    return scale.toParameters(minimiser.minimise(scale.toScaled(fit.start)));
}

double timeConstant(double cornerHz)
{
    return 1.0 / (2.0 * std::numbers::pi * cornerHz);
}

}  // namespace

TF::TransferFunction currentModel(double K, double f0, double zeta, std::int64_t sampleTimeNs)
{
    return TF::series(TF::constant(K, sampleTimeNs), TF::secondOrderLowPass(f0, 1.0 / (2.0 * zeta), sampleTimeNs));
}

TF::TransferFunction velocityModel(double K, double cornerHz, std::int64_t sampleTimeNs)
{
    return TF::series(TF::constant(K, sampleTimeNs), TF::firstOrderLowPass(cornerHz, sampleTimeNs));
}

TF::TransferFunction positionModel(double K, double cornerHz, std::int64_t sampleTimeNs)
{
    return TF::series(TF::constant(K, sampleTimeNs),
                      TF::series(TF::firstOrderLowPass(cornerHz, sampleTimeNs), TF::integrator(sampleTimeNs)));
}

CurrentID IdentifyCurrent(const FreqData& measured, std::int64_t sampleTimeNs)
{
    const Model model = [sampleTimeNs](const Sequence& x) { return currentModel(x[0], x[1], x[2], sampleTimeNs); };
    const double k0 = firstMagnitude(measured);
    const Sequence x = fitModel(measured, model,
                                {Minimiser::Algorithm::MMA,
                                 {k0, cornerGuess(measured, -std::numbers::pi / 4.0, -90.0), 1.0},
                                 {1e-6, 1e-6, 0.2},
                                 {unbounded, 10000.0, 10.0},
                                 1e-8,
                                 0.0,
                                 Scaling::None,
                                 // The second-order fit of a winding stalled on kinks in one
                                 // noisy sweep of ten with a millionth, in none of forty with this.
                                 1e-4});
    return {x[0], x[1], x[2], model(x)};
}

VelocityID IdentifyVelocity(const FreqData& measured, std::int64_t sampleTimeNs)
{
    const Model model = [sampleTimeNs](const Sequence& x) { return velocityModel(x[0], x[1], sampleTimeNs); };
    const double k0 = firstMagnitude(measured);
    const Sequence x = fitModel(measured, model,
                                {Minimiser::Algorithm::MMA,
                                 {k0, cornerGuess(measured, -std::numbers::pi / 8.0, -45.0)},
                                 {1e-6, 1e-6},
                                 {unbounded, 10000.0},
                                 1e-8,
                                 0.0,
                                 // Velocity gains in the drive's raw units run to tens of thousands.
                                 Scaling::ToStartPoint});
    return {x[0], timeConstant(x[1]), model(x)};
}

PositionID IdentifyPosition(const FreqData& measured, std::int64_t sampleTimeNs)
{
    const Model model = [sampleTimeNs](const Sequence& x) { return positionModel(x[0], x[1], sampleTimeNs); };
    // The plant integrates: its gain is the first magnitude with the
    // integrator taken out, and its corner lies where the phase passes -135
    // degrees (the integrator's -90 and the low-pass's -45).
    const double integratorGain = std::abs(TF::integrator(sampleTimeNs).evaluate(measured.frequencies.front()));
    const double k0 = firstMagnitude(measured) / integratorGain;
    const double corner = cornerGuess(measured, -3.0 * std::numbers::pi / 4.0, -135.0);
    const Sequence x = fitModel(
        measured, model, {Minimiser::Algorithm::COBYLA, {k0, corner}, {1e-6, 1e-6}, {unbounded, 10000.0}, 0.0, 1e-5});
    return {x[0], timeConstant(x[1]), model(x)};
}

}  // namespace jov::Simulation::SystemID
