#pragma once

#include "tunecore/TransferFunction.h"

// The closed loops the gain searches and the loop previews are built from.
// Gains: kp proportional, ki integral rate (1/s), td derivative time (s).
namespace jov::Simulation::TF {

// Current loop: PI controller, forward gain g and plant P under unity feedback.
TransferFunction closedCurrentLoop(const TransferFunction& plant, double g, double kp, double ki);

// An outer loop around a closed inner loop that runs twice as fast: controller
// and plant at the plant's sample time, carried to half that sample time and
// multiplied with the inner loop.
TransferFunction closedLoopAroundInner(const TransferFunction& plant, const TransferFunction& innerLoop, double kp,
                                       double ki, double td);

// Position loop around a closed velocity loop: the controller runs at twice the
// plant's sample time and is expressed at the plant's rate.
TransferFunction closedPositionAroundVelocity(const TransferFunction& plant, double kp, double ki, double td);

}  // namespace jov::Simulation::TF
