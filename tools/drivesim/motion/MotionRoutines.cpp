#include "drivesim/motion/MotionRoutines.h"

#include "drivesim/motion/MotionSimulation.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drivesim {

namespace {

// Home is reached when the motor has stood this close to it (counts) for this long (s).
constexpr double kHomeWindow = 2;
constexpr double kHomeSettling = 0.01;

}  // namespace

void MotionRoutines::StartWaveform(CommandMode loop, double time, double position)
{
    routine_ = Routine::Waveform;
    waveformLoop_ = loop;
    start_ = time;
    basePosition_ = position;
}

bool MotionRoutines::StartHoming(const HomingSettings& settings, double position)
{
    const bool searches = settings.method == 33 || settings.method == 34;
    if (!CanHome(settings.method) || (searches && !(std::fabs(settings.searchSpeed) > 0))) {
        routine_ = Routine::None;
        homing_ = HomingResult::Error;
        return false;
    }
    routine_ = Routine::Homing;
    homingSettings_ = settings;
    homing_ = HomingResult::Running;
    homeFound_ = false;
    homePosition_ = position;
    settled_ = 0;
    velocityCommand_ = 0;
    return true;
}

void MotionRoutines::StartJog(double speed, double acceleration, double deceleration, double velocity)
{
    if (routine_ != Routine::Jog)
        velocityCommand_ = velocity;
    routine_ = Routine::Jog;
    jogTarget_ = speed;
    jogAcceleration_ = acceleration;
    jogDeceleration_ = deceleration;
}

void MotionRoutines::Stop()
{
    if (routine_ == Routine::Jog) {
        jogTarget_ = 0;
        return;
    }
    if (routine_ == Routine::Homing && homing_ == HomingResult::Running)
        homing_ = HomingResult::None;
    routine_ = Routine::None;
}

void MotionRoutines::Abort()
{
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
            return Command{waveformLoop_, waveformLoop_ == CommandMode::Position ? basePosition_ + wave : wave, {}};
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
        case Routine::Homing: break;
    }
    const HomingSettings& s = homingSettings_;
    if (homeFound_) {
        settled_ = std::fabs(feedback.position - homePosition_) <= kHomeWindow ? settled_ + feedback.period : 0.0;
        if (homing_ == HomingResult::Running && settled_ >= kHomeSettling)
            homing_ = HomingResult::Attained;
        return Command{CommandMode::Position, homePosition_, {}};
    }
    if (s.method == 35 || s.method == 37 || feedback.index) {
        // Home here (or at the index just crossed): the position reads the home offset there.
        homeFound_ = true;
        homePosition_ = s.homeOffset;
        const double beyond = s.method == 35 || s.method == 37 ? 0.0 : feedback.position - feedback.indexPosition;
        if (s.method == 35 || s.method == 37)
            homing_ = HomingResult::Attained;
        return Command{CommandMode::Position, homePosition_, s.homeOffset + beyond};
    }
    const double direction = s.method == 33 ? -1 : 1;
    return Command{
        CommandMode::Velocity, Ramp(direction * std::fabs(s.searchSpeed), s.acceleration, feedback.period), {}};
}

}  // namespace jov::motion::drivesim
