/*
 * Steps a current and an electrical field angle once a cycle, each along its own ramp, on the
 * orders given to Act. The initial values take effect at Start and the target turns at Continue,
 * while a new target current is followed from the next cycle. Start has to come first: Cycle does
 * nothing while inactive, and Start drops a motion asked for earlier. Status is worked out afresh
 * from the state that Cycle advances.
 */
#include "drivesim/motion/FieldCommander.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drivesim {

void FieldCommander::SetRampTimes(std::uint16_t currentMs, std::uint16_t fieldMs)
{
    // A zero ramp time steps at once (one cycle).
    currentRamp_ = currentMs / 1000.0;
    fieldRamp_ = fieldMs / 1000.0;
}

void FieldCommander::SetInitial(double current, std::uint16_t angle)
{
    initialCurrent_ = current;
    initialTurns_ = angle / 65536.0;
}

bool FieldCommander::Act(std::uint16_t action)
{
    switch (action) {
        case Start:
            active_ = true;
            holding_ = false;
            motion_ = Motion::None;
            current_ = initialCurrent_;
            // The target starts equal to the current, so a target current set before Start is
            // overwritten and has to be set again after it.
            targetCurrent_ = initialCurrent_;
            fieldTurns_ = initialTurns_;
            return true;
        case EndAction:
            motion_ = Motion::None;
            holding_ = false;
            remainingTurns_ = 0;
            // Freezes the current where its ramp has got to, instead of letting it run on to the
            // old target.
            targetCurrent_ = current_;
            return true;
        case HoldAction: holding_ = motion_ != Motion::None; return true;
        case Continue:
            if (holding_) {
                // Resumes the held motion with what is left of it; without a hold, the full target
                // turns are loaded anew, even in the middle of a move.
                holding_ = false;
            } else {
                motion_ = Motion::Move;
                remainingTurns_ = targetTurns_;
            }
            return true;
        case RunPositive:
        case RunNegative:
            motion_ = action == RunPositive ? Motion::RunPositive : Motion::RunNegative;
            holding_ = false;
            return true;
        case LatchPosition: return true;
        default: return false;
    }
}

void FieldCommander::Stop()
{
    active_ = false;
    motion_ = Motion::None;
    holding_ = false;
    current_ = 0;
}

std::uint16_t FieldCommander::Status() const
{
    if (!active_)
        return 0;
    std::uint16_t status = kActive;
    if (current_ < targetCurrent_)
        status |= kIncrementingCurrent;
    else if (current_ > targetCurrent_)
        status |= kDecrementingCurrent;
    if (motion_ == Motion::Move)
        status |= kStoppingAtLastCount;
    const bool forward = motion_ == Motion::RunPositive || (motion_ == Motion::Move && remainingTurns_ > 0);
    const bool backward = motion_ == Motion::RunNegative || (motion_ == Motion::Move && remainingTurns_ < 0);
    // A held move reads 0x0089 and a forward move under way 0x0119, both with the current settled.
    if (holding_)
        status |= kHoldingExecution;
    else if (forward || backward)
        status |= static_cast<std::uint16_t>(kRunningExecution | (forward ? kIncrementingAngle : kDecrementingAngle));
    return status;
}

void FieldCommander::Cycle(double dt)
{
    if (!active_)
        return;
    const double currentStep = currentRamp_ > 0 ? dt / currentRamp_ : 1e9;
    current_ = current_ < targetCurrent_ ? std::min(targetCurrent_, current_ + currentStep)
                                         : std::max(targetCurrent_, current_ - currentStep);
    if (holding_ || motion_ == Motion::None)
        return;
    const double fieldStep = fieldRamp_ > 0 ? dt / fieldRamp_ : 1e9;
    switch (motion_) {
        case Motion::Move: {
            // The last step is just what remains, so the remainder reaches exactly 0 and the move
            // ends. At 4 s a turn and a 1 ms cycle a step is 0.00025 turns.
            const double step = std::min(fieldStep, std::fabs(remainingTurns_));
            const double signedStep = std::copysign(step, remainingTurns_);
            fieldTurns_ += signedStep;
            remainingTurns_ -= signedStep;
            if (remainingTurns_ == 0)
                motion_ = Motion::None;
            break;
        }
        case Motion::RunPositive: fieldTurns_ += fieldStep; break;
        case Motion::RunNegative: fieldTurns_ -= fieldStep; break;
        default: break;
    }
    fieldTurns_ -= std::floor(fieldTurns_);  // within one turn
}

}  // namespace jov::motion::drivesim
