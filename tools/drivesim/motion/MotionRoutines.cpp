#include "drivesim/motion/MotionRoutines.h"

#include "drivesim/motion/MotionSimulation.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drivesim {

namespace {

// Home is reached when the motor has stood this close to it (counts) for this long (s).
constexpr double kHomeWindow = 2;
constexpr double kHomeSettling = 0.01;

// The CiA 402 methods on the home switch's edge, 3 to 14 (then the first index beyond the edge)
// and 19 to 30 (the edge itself) in the same order: the edge (rising: the switch comes on as the
// motor moves in the final direction), the limit switch the search turns at (0 none, 1 positive,
// 2 negative) and the final direction.
struct SwitchMethod {
    bool rising;
    int limit;
    double direction;
};
constexpr SwitchMethod kSwitchMethods[] = {
    {false, 0, -1}, {true, 0, 1},  {false, 0, 1}, {true, 0, -1}, {false, 1, -1}, {true, 1, 1},
    {true, 1, -1},  {false, 1, 1}, {false, 2, 1}, {true, 2, -1}, {true, 2, 1},   {false, 2, -1},
};

std::optional<SwitchMethod> SwitchMethodOf(int method)
{
    if (method >= 3 && method <= 14)
        return kSwitchMethods[method - 3];
    if (method >= 21 && method <= 30)
        return kSwitchMethods[method - 19];
    return std::nullopt;
}

}  // namespace

void MotionRoutines::StartWaveform(CommandMode loop, double time)
{
    byEngine_ = false;
    routine_ = Routine::Waveform;
    waveformLoop_ = loop;
    start_ = time;
}

bool MotionRoutines::StartHoming(const HomingSettings& settings, double position)
{
    const bool searches = settings.method != 35 && settings.method != 37;
    const bool hardStop = settings.method == kHardStopBackwards || settings.method == kHardStopForwards;
    // A hard stop is only found by a criterion that detects it.
    if (!CanHome(settings.method) || (searches && !(std::fabs(settings.searchSpeed) > 0)) ||
        (hardStop && !settings.hardStopDetection)) {
        routine_ = Routine::None;
        homing_ = HomingResult::Error;
        return false;
    }
    byEngine_ = false;
    routine_ = Routine::Homing;
    homingSettings_ = settings;
    homing_ = HomingResult::Running;
    homeFound_ = false;
    homingPrimed_ = false;
    homingHalted_ = false;
    limitReached_ = false;
    approaching_ = passSwitch_ = edgePassed_ = false;
    stalled_ = 0;
    homePosition_ = position;
    settled_ = 0;
    velocityCommand_ = 0;
    return true;
}

void MotionRoutines::StartJog(double speed, double acceleration, double deceleration, double velocity)
{
    if (routine_ != Routine::Jog)
        velocityCommand_ = velocity;
    byEngine_ = false;
    routine_ = Routine::Jog;
    jogTarget_ = speed;
    jogAcceleration_ = acceleration;
    jogDeceleration_ = deceleration;
}

void MotionRoutines::StartMove(const MoveSettings& settings, double position, double velocity)
{
    byEngine_ = false;
    routine_ = Routine::Move;
    move_ = settings;
    movePosition_ = position;
    velocityCommand_ = velocity;
    settled_ = 0;
    moveEnded_.reset();
}

bool MotionRoutines::AddPvtPoint(const PvtSegment& point, double position)
{
    if (pvtPoints_.size() >= kPvtBufferPoints)
        return false;
    if (routine_ != Routine::Pvt || pvtPoints_.empty()) {
        // A stream starts, or goes on after the buffer ran dry, from where the motor stands.
        if (routine_ != Routine::Pvt)
            pvtStart_ = {position, 0, 0};
        byEngine_ = false;
        routine_ = Routine::Pvt;
        pvtElapsed_ = 0;
    }
    pvtPoints_.push_back(point);
    return true;
}

void MotionRoutines::Stop()
{
    pvtPoints_.clear();
    if (routine_ == Routine::Jog) {
        jogTarget_ = 0;
        return;
    }
    if (routine_ == Routine::Homing && homing_ == HomingResult::Running)
        homing_ = HomingResult::None;
    if (routine_ == Routine::Homing && !homeFound_ && velocityCommand_ != 0) {
        homingHalted_ = true;  // the search slows down to rest first
        return;
    }
    routine_ = Routine::None;
}

void MotionRoutines::Abort()
{
    pvtPoints_.clear();
    jogTarget_ = velocityCommand_ = 0;
    if (routine_ == Routine::Homing && homing_ == HomingResult::Running)
        homing_ = HomingResult::None;
    routine_ = Routine::None;
}

double MotionRoutines::Ramp(double target, double acceleration, double period)
{
    if (!(acceleration > 0))
        return velocityCommand_ = target;
    const double step = acceleration * period;
    velocityCommand_ += std::clamp(target - velocityCommand_, -step, step);
    return velocityCommand_;
}

std::optional<MotionRoutines::Command> MotionRoutines::Cycle(const Feedback& feedback)
{
    switch (routine_) {
        case Routine::None: return std::nullopt;
        case Routine::Waveform: {
            const double wave = waveform_.Output(feedback.time - start_);
            return Command{waveformLoop_, wave, {}};
        }
        case Routine::Jog: {
            // Speeding up at the acceleration, slowing down (or reversing) at the deceleration.
            const bool speedingUp = jogTarget_ != 0 && std::fabs(jogTarget_) >= std::fabs(velocityCommand_) &&
                                    jogTarget_ * velocityCommand_ >= 0;
            const double speed = Ramp(jogTarget_, speedingUp ? jogAcceleration_ : jogDeceleration_, feedback.period);
            if (jogTarget_ == 0 && speed == 0) {
                routine_ = Routine::None;
                return std::nullopt;
            }
            return Command{CommandMode::Velocity, speed, {}};
        }
        case Routine::Move: return CycleMove(feedback);
        case Routine::Pvt: return CyclePvt(feedback);
        case Routine::Homing: break;
    }
    const HomingSettings& s = homingSettings_;
    if (homingHalted_) {
        const double speed = Ramp(0, s.acceleration, feedback.period);
        if (speed == 0) {
            routine_ = Routine::None;
            return std::nullopt;
        }
        return Command{CommandMode::Velocity, speed, {}};
    }
    if (homeFound_) {
        settled_ = std::fabs(feedback.position - homePosition_) <= kHomeWindow ? settled_ + feedback.period : 0.0;
        if (homing_ == HomingResult::Running && settled_ >= kHomeSettling)
            homing_ = HomingResult::Attained;
        return Command{CommandMode::Position, homePosition_, {}};
    }
    if (!homingPrimed_) {
        homingPrimed_ = true;
        homeSwitchAtStart_ = feedback.homeSwitch;
    }
    // Where home is found, and the direction the search goes until then.
    bool found = false;
    bool atIndex = false;
    double direction = 1;
    switch (s.method) {
        case 1:  // the negative limit, then the first index beyond it
        case 2:  // the positive limit, then the first index before it
        {
            const bool negative = s.method == 1;
            const bool limit = negative ? feedback.negativeLimit : feedback.positiveLimit;
            limitReached_ = limitReached_ || limit;
            found = limitReached_ && !limit && feedback.index;
            atIndex = true;
            direction = (negative != limitReached_) ? -1 : 1;
            break;
        }
        case 17:
            found = feedback.negativeLimit;
            direction = -1;
            break;
        case 18: found = feedback.positiveLimit; break;
        case 19:
        case 20:
            // The home switch's edge, from whichever side the motor starts on.
            found = feedback.homeSwitch != homeSwitchAtStart_;
            direction = homeSwitchAtStart_ ? -1 : 1;
            break;
        case 33:
            found = feedback.index;
            atIndex = true;
            direction = -1;
            break;
        case 34:
            found = feedback.index;
            atIndex = true;
            break;
        case 35:
        case 37: found = true; break;  // home is here
        case kHardStopBackwards:
        case kHardStopForwards: {
            // Driven at the search speed, the motor stands still: it is against the stop. Home
            // lies the back-off distance back from it.
            direction = s.method == kHardStopForwards ? 1 : -1;
            const bool driven = std::fabs(velocityCommand_) >= std::fabs(s.searchSpeed) * 0.999;
            stalled_ = driven && std::fabs(feedback.velocity) < 0.02 * std::fabs(s.searchSpeed)
                           ? stalled_ + feedback.period
                           : 0.0;
            if (stalled_ >= kStallTime) {
                homeFound_ = true;
                homePosition_ = s.homeOffset;
                velocityCommand_ = 0;
                return Command{CommandMode::Position, homePosition_, s.homeOffset + direction * s.backoff};
            }
            break;
        }
        default: {
            const std::optional<std::pair<bool, double>> search = SwitchSearch(s.method, feedback);
            if (!search) {
                routine_ = Routine::None;
                homing_ = HomingResult::Error;
                return std::nullopt;
            }
            found = search->first;
            direction = search->second;
            atIndex = s.method <= 14;
            break;
        }
    }
    if (found) {
        // Home here (or at the index just crossed): the position reads the home offset there.
        homeFound_ = true;
        homePosition_ = s.homeOffset;
        const double beyond = atIndex ? feedback.position - feedback.indexPosition : 0.0;
        if (s.method == 35 || s.method == 37)
            homing_ = HomingResult::Attained;
        return Command{CommandMode::Position, homePosition_, s.homeOffset + beyond};
    }
    return Command{
        CommandMode::Velocity, Ramp(direction * std::fabs(s.searchSpeed), s.acceleration, feedback.period), {}};
}

std::optional<std::pair<bool, double>> MotionRoutines::SwitchSearch(int method, const Feedback& feedback)
{
    const SwitchMethod m = *SwitchMethodOf(method);
    // The switch's state on the near side of the edge, as the final direction meets it.
    const bool near = !m.rising;
    const bool index = method <= 14;
    const auto limitAt = [&feedback](double direction) {
        return direction > 0 ? feedback.positiveLimit : feedback.negativeLimit;
    };
    const auto turnsAt = [&m](double direction) { return m.limit == (direction > 0 ? 1 : 2); };
    if (!approaching_) {
        // Away from the edge, to the side the final direction reaches it from (through the switch
        // when a limit turned the search round).
        if (passSwitch_ && feedback.homeSwitch != near)
            passSwitch_ = false;
        if (!passSwitch_ && feedback.homeSwitch == near) {
            approaching_ = true;
        } else if (limitAt(-m.direction)) {
            if (!turnsAt(-m.direction))
                return std::nullopt;
            approaching_ = true;
        }
        switchBefore_ = feedback.homeSwitch;
        if (!approaching_)
            return std::pair{false, -m.direction};
    }
    if (!edgePassed_) {
        edgePassed_ = switchBefore_ == near && feedback.homeSwitch != near;
        switchBefore_ = feedback.homeSwitch;
        if (!edgePassed_ && limitAt(m.direction)) {
            if (!turnsAt(m.direction))
                return std::nullopt;
            approaching_ = false;
            passSwitch_ = true;
            return std::pair{false, -m.direction};
        }
        if (edgePassed_ && !index)
            return std::pair{true, m.direction};
        return std::pair{false, m.direction};
    }
    if (limitAt(m.direction))
        return std::nullopt;  // no index between the edge and the limit
    return std::pair{feedback.index, m.direction};
}

std::optional<MotionRoutines::Command> MotionRoutines::CycleMove(const Feedback& feedback)
{
    const double dt = feedback.period;
    const double remaining = move_.target - movePosition_;
    if (remaining != 0) {
        // The fastest speed from which the deceleration still stops at the target.
        const double braking =
            move_.deceleration > 0 ? std::sqrt(2 * move_.deceleration * std::fabs(remaining)) : std::fabs(move_.speed);
        const double direction = remaining > 0 ? 1.0 : -1.0;
        const double desired = direction * std::min(std::fabs(move_.speed), braking);
        const bool speedingUp = std::fabs(desired) > std::fabs(velocityCommand_) && desired * velocityCommand_ >= 0;
        const double velocity = Ramp(desired, speedingUp ? move_.acceleration : move_.deceleration, dt);
        if (std::fabs(remaining) <= std::fabs(velocity) * dt ||
            (velocity * direction <= 0 && std::fabs(remaining) < 1)) {
            movePosition_ = move_.target;
            velocityCommand_ = 0;
        } else {
            movePosition_ += velocity * dt;
        }
    }
    if (movePosition_ == move_.target) {
        settled_ = std::fabs(feedback.position - move_.target) <= kHomeWindow ? settled_ + dt : 0.0;
        if (settled_ >= kHomeSettling) {
            // In place: the host's mode holds the motor from here.
            routine_ = Routine::None;
            moveEnded_ = feedback.time;
            return Command{CommandMode::Position, move_.target, {}};
        }
    }
    return Command{CommandMode::Position, movePosition_, {}};
}

std::optional<MotionRoutines::Command> MotionRoutines::CyclePvt(const Feedback& feedback)
{
    if (pvtPoints_.empty())
        return Command{CommandMode::Position, pvtStart_.position, {}};  // ran dry: holds the last point
    pvtElapsed_ += feedback.period;
    while (!pvtPoints_.empty() && pvtElapsed_ >= pvtPoints_.front().time) {
        pvtElapsed_ -= pvtPoints_.front().time;
        pvtStart_ = pvtPoints_.front();
        pvtPoints_.pop_front();
    }
    if (pvtPoints_.empty()) {
        pvtElapsed_ = 0;
        return Command{CommandMode::Position, pvtStart_.position, {}};
    }
    // Cubic Hermite from the last point to the next: positions and velocities meet at both ends.
    const PvtSegment& end = pvtPoints_.front();
    const double T = end.time;
    const double s = T > 0 ? pvtElapsed_ / T : 1.0;
    const double s2 = s * s;
    const double s3 = s2 * s;
    const double position = (2 * s3 - 3 * s2 + 1) * pvtStart_.position + (s3 - 2 * s2 + s) * T * pvtStart_.velocity +
                            (-2 * s3 + 3 * s2) * end.position + (s3 - s2) * T * end.velocity;
    return Command{CommandMode::Position, position, {}};
}

}  // namespace jov::motion::drivesim
