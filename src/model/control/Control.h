#pragma once

#include "model/control/Biquad.h"
#include "model/control/DriveConfiguration.h"
#include "model/control/LoopRecords.h"
#include "model/electrical/HardwareRecords.h"

namespace jov::motion::drive::model {

// The control part of a drive model: filters, loop settings and status, gain sets, start-up
// options, brake and current monitor, and the drive configuration. Copied and compared member by
// member.
class Control {
public:
    Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control& other);
    bool operator==(const Control& other) const;

    BiquadFilters biquadFilters;
    BiquadStage currentStage1;
    BiquadStage currentStage2;
    BrakeControl brakeControl;
    CurrentLoop currentLoop;
    CurrentMonitor currentMonitor;
    CurrentStatus currentStatus;
    DriveConfiguration driveConfiguration;
    GainSet gainSet0{0};
    GainSet gainSet1{1};
    PositionStatus positionStatus;
    PowerBridgeStatus powerBridgeStatus;
    StartupOptions startupOptions;
    VelocityStatus velocityStatus;
    VelocityLoop velocityLoop;
    PositionLoop positionLoop;
};

}  // namespace jov::motion::drive::model
