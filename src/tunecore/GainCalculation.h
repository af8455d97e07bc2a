#pragma once

#include "tunecore/TransferFunction.h"

#include <functional>

// Searches for controller gains that meet a damping or bandwidth target.
namespace jov::Simulation::SystemID {

// kp proportional gain, ki integral rate (1/s), kd derivative time (s).
struct PIDGains {
    double kp;
    double ki;
    double kd;
};

// Overshoot allowed for a damping ratio: e^(-zeta pi / sqrt(1 - zeta^2)), 0 from zeta 1 on.
double overshoot(double zeta);

// Largest magnitude over 1 to 1,000 Hz.
double peakMagnitude(const TF::TransferFunction& transferFunction);

// 1 / (2 pi f) for the frequency f of the first magnitude peak over 1 to 500 Hz
// (500 Hz when the magnitude never falls).
double firstResonanceTimeConstant(const TF::TransferFunction& transferFunction);

using LoopOfGain = std::function<TF::TransferFunction(double kp)>;

// A start gain whose closed-loop bandwidth lies near half the target, found
// between `lowest` and `highest`. Fails (std::runtime_error) when the
// bandwidth does not rise with the gain anywhere in that range.
double EstimateKp(const LoopOfGain& loop, double targetBandwidth, double lowest, double highest);

// Bisection for g(x) = target between a and b within `tolerance`, at most
// `iterations` rounds; returns the last midpoint when the rounds run out.
double bisection(double a, double b, double target, const std::function<double(double)>& g, double tolerance,
                 int iterations);

// Current loop: damping target under a 10 kHz bandwidth ceiling.
PIDGains CalculateCLGains(const TF::TransferFunction& plant, double forwardGain, double dampingTarget);
// Velocity loop around the closed current loop.
PIDGains CalculateVLGains(const TF::TransferFunction& plant, const TF::TransferFunction& currentLoop, double zeta,
                          double bandwidth);
// Position loop around the closed current loop.
PIDGains CalculatePosAroundCurGains(const TF::TransferFunction& plant, const TF::TransferFunction& currentLoop,
                                    double zeta, double bandwidth);
// Position loop around the closed velocity loop.
PIDGains CalculatePosAroundVeLGains(const TF::TransferFunction& plant, const TF::TransferFunction& velocityLoop,
                                    double zeta, double bandwidth);

}  // namespace jov::Simulation::SystemID
