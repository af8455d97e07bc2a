#pragma once

#include "tunecore/TransferFunction.h"

namespace jov::Simulation::TF {

// The poles of a transfer function in the s-plane, sorted by real part, with
// the natural frequency (rad/s) and damping of its dominant pair; an unstable
// loop or one without such a pair has an infinite natural frequency and damping 0.
struct PoleAnalysis {
    ComplexSequence poles;
    double naturalFrequency;
    double damping;
};

PoleAnalysis analysePoles(const TransferFunction& transferFunction);

}  // namespace jov::Simulation::TF
