#include "tunecore/ClosedLoops.h"

#include "tunecore/LoopBlocks.h"

namespace jov::Simulation::TF {

TransferFunction closedCurrentLoop(const TransferFunction& plant, double g, double kp, double ki)
{
    const std::int64_t ts = plant.sampleTimeNs();
    return feedback(series(PID(kp, ki, 0.0, ts), constant(g, ts), plant));
}

TransferFunction closedLoopAroundInner(const TransferFunction& plant, const TransferFunction& innerLoop, double kp,
                                       double ki, double td)
{
    TransferFunction outer = series(PID(kp, ki, td, plant.sampleTimeNs()), plant);
    outer.doubleRate(RateShift::With);
    return feedback(series(outer, innerLoop));
}

TransferFunction closedPositionAroundVelocity(const TransferFunction& plant, double kp, double ki, double td)
{
    TransferFunction controller = PID(kp, ki, td, 2 * plant.sampleTimeNs());
    controller.doubleRate(RateShift::Without);
    return feedback(series(controller, plant));
}

}  // namespace jov::Simulation::TF
