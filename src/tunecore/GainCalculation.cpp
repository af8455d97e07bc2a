#include "tunecore/GainCalculation.h"

#include "tunecore/ClosedLoops.h"
#include "tunecore/FrequencyGrids.h"
#include "tunecore/LoopBlocks.h"
#include "tunecore/Minimiser.h"
#include "tunecore/PoleAnalysis.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>

namespace jov::Simulation::SystemID {

namespace {

constexpr double constraintTolerance = 1e-9;
constexpr double gainTolerance = 1e-8;

using Minimiser::Algorithm::COBYLA;

// Minimises `objective` over one gain with COBYLA, optionally demanding constraint <= 0.
double searchGain(const std::function<double(double)>& objective, double lower, double upper, double start,
                  double tolerance, const std::function<double(double)>& constraint = {})
{
    Minimiser minimiser(COBYLA, 1);
    minimiser.setBounds({lower}, {upper});
    minimiser.setObjective([&](const Sequence& x) { return objective(x[0]); });
    if (constraint)
        minimiser.addInequalityConstraint([&](const Sequence& x) { return constraint(x[0]); }, constraintTolerance);
    minimiser.setRelativeParameterTolerance(tolerance);
    return minimiser.minimise({start})[0];
}

// The integral rate from the slowest stable pole of the plant: walking from
// the largest real part down, the first pole with a negative real part.
double integralRateFromFirstStablePole(const TF::TransferFunction& transferFunction)
{
    const ComplexSequence poles = TF::analysePoles(transferFunction).poles;
    for (auto pole = poles.rbegin(); pole != poles.rend(); ++pole)
        if (pole->real() < 0.0)
            return -pole->real();
    return 0.0;
}

// The integral rate from the slowest pole: the first pole, from the largest
// real part down, whose real part is a number. A pole in the right half-plane
// gives `whenUnstable` instead.
double integralRateFromSlowestPole(const TF::TransferFunction& transferFunction, double whenUnstable)
{
    const ComplexSequence poles = TF::analysePoles(transferFunction).poles;
    for (auto pole = poles.rbegin(); pole != poles.rend(); ++pole) {
        if (std::isnan(pole->real()))
            continue;
        return pole->real() > 0.0 ? whenUnstable : 0.0 - pole->real();
    }
    return whenUnstable;
}

// The velocity loop's integral rate. The slowest pole of the open chain is the motor's mechanical
// pole: on a motor with little friction it lies near 0 Hz, where it carries the identification's
// noise, and an integrator there gives no rejection of load torque. The integrator's corner is
// put a decade below the loop's bandwidth instead (it costs under 6 degrees of phase margin at the
// crossover), unless the pole is faster; it is lowered, down to the pole, while the loop with it
// peaks above what the damping allows.
double velocityIntegralRate(const TF::TransferFunction& plant, const TF::TransferFunction& currentLoop, double kp,
                            double fromPole, double allowedPeak)
{
    const auto loop = [&](double ki) { return TF::closedLoopAroundInner(plant, currentLoop, kp, ki, 0.0); };
    const TF::TransferFunction proportional = loop(0.0);
    // An integrator always adds a little peaking: half a decibel over the proportional loop's.
    const double peakLimit = std::max(allowedPeak, peakMagnitude(proportional)) * 1.06;
    double ki = 2.0 * std::numbers::pi * proportional.bandwidth() / 10.0;
    for (int halving = 0; halving < 8 && ki > fromPole; ++halving, ki /= 2.0)
        if (peakMagnitude(loop(ki)) <= peakLimit)
            return ki;
    return fromPole;
}

std::string formatNumber(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}

}  // namespace

double overshoot(double zeta)
{
    if (!(zeta < 1.0))
        return 0.0;
    return std::exp(-zeta * std::numbers::pi / std::sqrt(1.0 - zeta * zeta));
}

double peakMagnitude(const TF::TransferFunction& transferFunction)
{
    return largest(magnitudes(transferFunction.evaluate(FrequencyGrids::integer())));
}

double firstResonanceTimeConstant(const TF::TransferFunction& transferFunction)
{
    const Sequence& grid = FrequencyGrids::linear500();
    const Sequence gains = magnitudes(transferFunction.evaluate(grid));
    double frequency = 500.0;
    for (std::size_t i = 1; i < gains.size(); ++i) {
        if (gains[i] < gains[i - 1]) {
            frequency = grid[i - 1];
            break;
        }
    }
    return 1.0 / (2.0 * std::numbers::pi * frequency);
}

double bisection(double a, double b, double target, const std::function<double(double)>& g, double tolerance,
                 int iterations)
{
    double mid = 0.0;
    // g is deterministic, so the ends' values carry over from round to round.
    double fa = g(a) - target;
    double fb = g(b) - target;
    for (int round = 0; round < iterations; ++round) {
        mid = (a + b) / 2.0;
        const double fm = g(mid) - target;
        if (fa >= 0.0)
            return a;
        if (fb <= 0.0)
            return b;
        if (std::abs(fa) < tolerance)
            return a;
        if (std::abs(fb) < tolerance)
            return b;
        if (std::abs(fm) < tolerance)
            return mid;
        if (fm * fa <= 0.0) {
            b = mid;
            fb = fm;
        } else {
            a = mid;
            fa = fm;
        }
    }
    return mid;
}

double EstimateKp(const LoopOfGain& loop, double targetBandwidth, double lowest, double highest)
{
    const auto bandwidthOf = [&loop](double kp) { return loop(kp).bandwidth(); };
    double kp = highest;
    double bandwidth = bandwidthOf(kp);
    // Halve until the bandwidth falls with the gain; never below the search's lower bound.
    for (;;) {
        const double half = kp / 2.0;
        if (half < lowest)
            throw std::runtime_error("No proportional gain between " + formatNumber(lowest) + " and " +
                                     formatNumber(highest) + " raises the loop's bandwidth.");
        const double halfBandwidth = bandwidthOf(half);
        if (!(bandwidth <= halfBandwidth))
            break;
        kp = half;
        bandwidth = halfBandwidth;
    }
    return bisection(lowest, kp, targetBandwidth / 2.0, bandwidthOf, targetBandwidth / 4.0, 1000);
}

PIDGains CalculateCLGains(const TF::TransferFunction& plant, double forwardGain, double dampingTarget)
{
    const auto loop = [&](double kp) { return TF::closedCurrentLoop(plant, forwardGain, kp, 0.0); };
    const double kp = searchGain(
        [&](double gain) {
            const double error = TF::analysePoles(loop(gain)).damping - dampingTarget;
            return error * error;
        },
        1e-8, 128.0, 1e-4, gainTolerance, [&](double gain) { return loop(gain).bandwidth() - 10000.0; });
    return {kp, integralRateFromFirstStablePole(plant), 0.0};
}

PIDGains CalculateVLGains(const TF::TransferFunction& plant, const TF::TransferFunction& currentLoop, double zeta,
                          double bandwidth)
{
    TF::TransferFunction fastPlant = plant;
    fastPlant.doubleRate(TF::RateShift::With);
    const TF::TransferFunction openChain = TF::series(currentLoop, fastPlant);
    const double target = std::min(bandwidth, currentLoop.bandwidth() / 4.0);
    const double allowedPeak = 1.0 + overshoot(zeta);

    const LoopOfGain loop = [&](double kp) { return TF::closedLoopAroundInner(plant, currentLoop, kp, 0.0, 0.0); };
    const double start = EstimateKp(loop, target, 1e-8, 128.0);
    const double kp =
        searchGain([&](double gain) { return std::abs(target - loop(gain).bandwidth()); }, 1e-8, 128.0, start,
                   gainTolerance, [&](double gain) { return peakMagnitude(loop(gain)) - allowedPeak; });
    return {kp, velocityIntegralRate(plant, currentLoop, kp, integralRateFromSlowestPole(openChain, 0.0), allowedPeak),
            0.0};
}

PIDGains CalculatePosAroundCurGains(const TF::TransferFunction& plant, const TF::TransferFunction& currentLoop,
                                    double zeta, double bandwidth)
{
    const double target = std::min(bandwidth, currentLoop.bandwidth() / 16.0);
    const double allowedPeak = 1.0 + overshoot(zeta);
    const auto loop = [&](double kp, double kd) { return TF::closedLoopAroundInner(plant, currentLoop, kp, 0.0, kd); };

    const double kp = searchGain([&](double gain) { return std::abs(target - loop(gain, 0.0).bandwidth()); }, 5e-6,
                                 10.0, 0.1, gainTolerance);
    const double tau = firstResonanceTimeConstant(loop(kp, 0.0));
    const double kd = searchGain([&](double derivative) { return peakMagnitude(loop(kp, derivative)) - allowedPeak; },
                                 0.0002, 1.0, 2.0 * tau, 0.001);
    return {kp, integralRateFromSlowestPole(plant, 0.1), kd};
}

PIDGains CalculatePosAroundVeLGains(const TF::TransferFunction& plant, const TF::TransferFunction& velocityLoop,
                                    double zeta, double bandwidth)
{
    const double target = std::min(bandwidth, velocityLoop.bandwidth() / 4.0);
    const double allowedPeak = 1.0 + overshoot(zeta);
    const LoopOfGain loop = [&](double kp) { return TF::closedPositionAroundVelocity(plant, kp, 0.0, 0.0); };
    const double start = EstimateKp(loop, target, 5e-6, 10000.0);
    const double kp =
        searchGain([&](double gain) { return std::abs(target - loop(gain).bandwidth()); }, 5e-6, 10000.0, start,
                   gainTolerance, [&](double gain) { return peakMagnitude(loop(gain)) - allowedPeak; });
    return {kp, integralRateFromSlowestPole(plant, 0.0), 0.0};
}

}  // namespace jov::Simulation::SystemID
