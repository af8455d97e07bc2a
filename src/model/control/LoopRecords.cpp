#include "model/control/LoopRecords.h"

#include <cmath>

namespace jov::motion::drive::model {
namespace {

bool Within(double a, double b, double tolerance)
{
    return std::fabs(a - b) < tolerance;
}

}  // namespace

bool CurrentLoop::operator==(const CurrentLoop& other) const
{
    return Within(torqueProportionalGain, other.torqueProportionalGain, kTolerance) &&
           Within(torqueIntegralGain, other.torqueIntegralGain, kTolerance) &&
           Within(fluxProportionalGain, other.fluxProportionalGain, kTolerance) &&
           Within(fluxIntegralGain, other.fluxIntegralGain, kTolerance) &&
           Within(fifthValue, other.fifthValue, kTolerance);
}

CurrentStatus::CurrentStatus(const CurrentStatus& other)
{
    *this = other;
}

CurrentStatus& CurrentStatus::operator=(const CurrentStatus& other)
{
    for (std::size_t i = 0; i < kValueCount; ++i) {
        if (i != kLocalValue) {
            values_[i] = other.values_[i];
        }
    }
    return *this;
}

bool CurrentStatus::operator==(const CurrentStatus& other) const
{
    for (std::size_t i = 0; i < kValueCount; ++i) {
        if (i != kLocalValue && values_[i] != other.values_[i]) {
            return false;
        }
    }
    return true;
}

bool GainSet::operator==(const GainSet& other) const
{
    return setIndex == other.setIndex && velocityDirection == other.velocityDirection &&
           positionFeedbackDirection == other.positionFeedbackDirection &&
           Within(velocityGain1, other.velocityGain1, 7.62939453125e-08) &&
           Within(velocityGain2, other.velocityGain2, 1.1641532182693481e-08) &&
           Within(velocityGain3, other.velocityGain3, 7.62939453125e-12) &&
           Within(positionGain1, other.positionGain1, 2.3283064365386963e-06) &&
           Within(positionGain2, other.positionGain2, 4.547473508864641e-05) &&
           Within(positionGain3, other.positionGain3, 3.725290298461914e-09) &&
           Within(positionVelocityFeedForward, other.positionVelocityFeedForward, 3.725290298461914e-09) &&
           Within(velocityAccelerationFeedForward, other.velocityAccelerationFeedForward, 7.62939453125e-12) &&
           Within(positionAccelerationFeedForward, other.positionAccelerationFeedForward, 1.862645149230957e-15);
}

}  // namespace jov::motion::drive::model
