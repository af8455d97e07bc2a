#pragma once

#include "tunecore/TransferFunction.h"

// Building blocks of the plant models, controllers and closed loops.
// Sample times are in nanoseconds.
namespace jov::Simulation::TF {

TransferFunction constant(double k, std::int64_t sampleTimeNs);

// kp (1 + ki Ts z / (z - 1) + td (z - 1) / (Ts z)): backward-rectangle
// integral (ki in 1/s) and backward-difference derivative (td in s).
TransferFunction PID(double kp, double ki, double td, std::int64_t sampleTimeNs);

// The trapezoidal integrator Ts (z + 1) / (2 (z - 1)).
TransferFunction integrator(std::int64_t sampleTimeNs);

// Bilinear transforms of unit-gain low-passes, pre-warped at the corner
// (first order) or natural frequency (second order, quality q).
TransferFunction firstOrderLowPass(double cornerHz, std::int64_t sampleTimeNs);
TransferFunction secondOrderLowPass(double naturalHz, double q, std::int64_t sampleTimeNs);

// A B (and A (B D)) at the sample time of A.
TransferFunction series(const TransferFunction& a, const TransferFunction& b);
TransferFunction series(const TransferFunction& a, const TransferFunction& b, const TransferFunction& d);

// Unity negative feedback G / (1 + G).
TransferFunction feedback(const TransferFunction& g);

// The position plant of a closed velocity loop: the loop, an integrator and 1 / scale.
TransferFunction positionFromVelocity(const TransferFunction& velocityLoop, double scale);

}  // namespace jov::Simulation::TF
