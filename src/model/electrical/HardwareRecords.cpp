/*
 * Compares timing and current-monitor records with tolerances and derives whole-number loop rates
 * from the stored periods.
 */
#include "model/electrical/HardwareRecords.h"

#include <cmath>

namespace jov::motion::drive::model {

bool ServoTiming::operator==(const ServoTiming& other) const
{
    // The word must match exactly. A NaN period makes the result false, even against itself.
    return pwmConfigWord_ == other.pwmConfigWord_ && std::fabs(pwmPeriod_ - other.pwmPeriod_) < kPeriodTolerance &&
           std::fabs(servoPeriod_ - other.servoPeriod_) < kPeriodTolerance;
}

double ServoTiming::GetCurrentLoopRate() const
{
    return std::trunc(1.0 / servoPeriod_);
}

double ServoTiming::GetVelocityLoopRate() const
{
    // Truncated on its own, not halved from the current-loop rate: 3e-05 s gives 16666 here and
    // 33333 there.
    return std::trunc(0.5 / servoPeriod_);
}

double ServoTiming::GetPwmFrequency() const
{
    return std::trunc(1.0 / pwmPeriod_);
}

bool CurrentMonitor::operator==(const CurrentMonitor& other) const
{
    // The levels are compared by tolerance, but the configuration and the delay must match
    // exactly.
    return std::fabs(faultEnableLevel - other.faultEnableLevel) < kLevelTolerance &&
           std::fabs(warningEnableLevel - other.warningEnableLevel) < kLevelTolerance &&
           std::fabs(warningDisableLevel - other.warningDisableLevel) < kLevelTolerance &&
           configuration == other.configuration && warningDelay == other.warningDelay;
}

}  // namespace jov::motion::drive::model
