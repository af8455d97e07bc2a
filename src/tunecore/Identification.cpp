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

// Sum over the measured frequencies of the distance between measurement and model.
double distance(const Model& model, const Sequence& x, const Sequence& frequencies, const ComplexSequence& measured)
{
    const TF::TransferFunction tf = model(x);
    double total = 0.0;
    for (std::size_t i = 0; i < frequencies.size(); ++i)
        total += std::abs(measured[i] - tf.evaluate(frequencies[i]));
    return total;
}

struct Fit {
    Minimiser::Algorithm algorithm;
    Sequence start;
    Sequence lower;
    Sequence upper;
    double parameterTolerance;
    double objectiveTolerance;
};

Sequence fitModel(const FreqData& measured, const Model& model, const Fit& fit)
{
    const ComplexSequence response = measured.response();
    Minimiser minimiser(fit.algorithm, fit.start.size());
    minimiser.setBounds(fit.lower, fit.upper);
    // The gradient is taken of this squared sum itself, so that the
    // gradient-based fits see the slope of what they minimise.
    minimiser.setObjective([&](const Sequence& x) {
        const double s = distance(model, x, measured.frequencies, response);
        return s * s;
    });
    if (fit.parameterTolerance > 0)
        minimiser.setRelativeParameterTolerance(fit.parameterTolerance);
    if (fit.objectiveTolerance > 0)
        minimiser.setRelativeObjectiveTolerance(fit.objectiveTolerance);
    return minimiser.minimise(fit.start);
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
                                 0.0});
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
                                 0.0});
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
