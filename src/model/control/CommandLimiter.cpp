#include "model/control/CommandLimiter.h"

#include <cmath>

namespace jov::motion::drive::model::control {

CommandLimiter::~CommandLimiter() = default;

void CommandLimiter::Assign(const CommandLimiter& /*other*/)
{}

bool CurrentFDLimiter::Equals(const CommandLimiter& other) const
{
    const auto* limiter = dynamic_cast<const CurrentFDLimiter*>(&other);
    return limiter != nullptr && CommandLimiter::Equals(other) &&
           positiveTargetPositiveChange_ == limiter->positiveTargetPositiveChange_ &&
           positiveTargetNegativeChange_ == limiter->positiveTargetNegativeChange_;
}

void CurrentFDLimiter::Assign(const CommandLimiter& other)
{
    if (const auto* limiter = dynamic_cast<const CurrentFDLimiter*>(&other); limiter != nullptr && limiter != this) {
        positiveTargetPositiveChange_ = limiter->positiveTargetPositiveChange_;
        positiveTargetNegativeChange_ = limiter->positiveTargetNegativeChange_;
    }
}

bool VelocityFDLimiter::Equals(const CommandLimiter& other) const
{
    const auto* limiter = dynamic_cast<const VelocityFDLimiter*>(&other);
    return limiter != nullptr && CommandLimiter::Equals(other) &&
           positiveTargetPositiveChange_ == limiter->positiveTargetPositiveChange_ &&
           positiveTargetNegativeChange_ == limiter->positiveTargetNegativeChange_ &&
           negativeTargetPositiveChange_ == limiter->negativeTargetPositiveChange_ &&
           negativeTargetNegativeChange_ == limiter->negativeTargetNegativeChange_;
}

void VelocityFDLimiter::Assign(const CommandLimiter& other)
{
    if (const auto* limiter = dynamic_cast<const VelocityFDLimiter*>(&other); limiter != nullptr && limiter != this) {
        positiveTargetPositiveChange_ = limiter->positiveTargetPositiveChange_;
        positiveTargetNegativeChange_ = limiter->positiveTargetNegativeChange_;
        negativeTargetPositiveChange_ = limiter->negativeTargetPositiveChange_;
        negativeTargetNegativeChange_ = limiter->negativeTargetNegativeChange_;
    }
}

bool PositionSCLimiter::Equals(const CommandLimiter& other) const
{
    const auto* limiter = dynamic_cast<const PositionSCLimiter*>(&other);
    return limiter != nullptr && CommandLimiter::Equals(other) && maxVelocity_ == limiter->maxVelocity_ &&
           maxAcceleration_ == limiter->maxAcceleration_ && maxDeceleration_ == limiter->maxDeceleration_ &&
           jerkSmoothing_ == limiter->jerkSmoothing_;
}

void PositionSCLimiter::Assign(const CommandLimiter& other)
{
    if (const auto* limiter = dynamic_cast<const PositionSCLimiter*>(&other); limiter != nullptr && limiter != this) {
        maxVelocity_ = limiter->maxVelocity_;
        maxAcceleration_ = limiter->maxAcceleration_;
        maxDeceleration_ = limiter->maxDeceleration_;
        jerkSmoothing_ = limiter->jerkSmoothing_;
    }
}

JerkLimitVelProfiler::~JerkLimitVelProfiler() = default;

bool JerkLimitVelProfiler::Equals(const JerkLimitVelProfiler& other) const
{
    const auto close = [](double a, double b) { return std::fabs(a - b) <= kTolerance; };
    return jerkTime_ == other.jerkTime_ && close(maxPositiveAccel_, other.maxPositiveAccel_) &&
           close(maxNegativeAccel_, other.maxNegativeAccel_) && close(maxVelocity_, other.maxVelocity_);
}

void JerkLimitVelProfiler::Assign(const JerkLimitVelProfiler& other)
{
    *this = other;
}

}  // namespace jov::motion::drive::model::control
