#include "procedures/autotune/TuneDriveValues.h"

#include "config/cache/ConfigVersion.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "procedures/autotune/AutoTuneException.h"

#include <stdexcept>

namespace jov::motion::host::AutoTune {

namespace {
// 16 fraction bits.
constexpr double kRawVelocityPerCountPerCycle = 65536.0;
}  // namespace

TuneDriveValues ReadTuneDriveValues(HostResources* drive)
{
    if (drive == nullptr)
        throw AutoTuneException("Drive controller cannot be nullptr.", 2);
    const auto model = drive::model::GetDriveModel(drive->GetController(), drive::model::kWorkingModel);
    TuneDriveValues values;
    values.busVoltage = model->GetControl().powerBridgeStatus.values[0];
    values.fullScaleCurrent = model->GetElectrical().GetPowerBoard().ratedPeakCurrent;
    values.velocityLoopRate = model->GetElectrical().GetServoTiming().GetVelocityLoopRate();
    values.protocolIndex = drive->GetConfigVersion() != nullptr ? drive->GetConfigVersion()->GetProtocolIndex() : 0;
    return values;
}

double IntegralToDrive(double proportional, double cornerHz, int protocolIndex, int fromIndex)
{
    return protocolIndex < fromIndex ? proportional * kTwoPi * cornerHz : cornerHz;
}

double IntegralFromDrive(double proportional, double integral, int protocolIndex, int fromIndex)
{
    return protocolIndex < fromIndex ? integral / (proportional * kTwoPi) : integral;
}

double RawVelocityPerCountPerSecond(double velocityLoopRate)
{
    if (!(velocityLoopRate > 0))
        throw std::runtime_error("The drive's velocity-loop rate is unknown.");
    return kRawVelocityPerCountPerCycle / velocityLoopRate;
}

}  // namespace jov::motion::host::AutoTune
