#include "model/control/Control.h"

namespace jov::motion::drive::model {

Control& Control::operator=(const Control& other)
{
    if (this == &other) {
        return *this;
    }
    biquadFilters.Assign(other.biquadFilters);
    currentStage1 = other.currentStage1;
    currentStage2 = other.currentStage2;
    brakeControl = other.brakeControl;
    currentLoop = other.currentLoop;
    currentMonitor = other.currentMonitor;
    currentStatus = other.currentStatus;
    driveConfiguration = other.driveConfiguration;
    gainSet0 = other.gainSet0;
    gainSet1 = other.gainSet1;
    positionStatus = other.positionStatus;
    powerBridgeStatus = other.powerBridgeStatus;
    startupOptions = other.startupOptions;
    velocityStatus = other.velocityStatus;
    velocityLoop = other.velocityLoop;
    positionLoop = other.positionLoop;
    return *this;
}

bool Control::operator==(const Control& other) const
{
    return biquadFilters.Equals(other.biquadFilters) && currentStage1 == other.currentStage1 &&
           currentStage2 == other.currentStage2 && brakeControl == other.brakeControl &&
           currentLoop == other.currentLoop && currentMonitor == other.currentMonitor &&
           currentStatus == other.currentStatus && driveConfiguration == other.driveConfiguration &&
           gainSet0 == other.gainSet0 && gainSet1 == other.gainSet1 && positionStatus == other.positionStatus &&
           powerBridgeStatus == other.powerBridgeStatus && startupOptions == other.startupOptions &&
           velocityStatus == other.velocityStatus && velocityLoop == other.velocityLoop &&
           positionLoop == other.positionLoop;
}

}  // namespace jov::motion::drive::model
