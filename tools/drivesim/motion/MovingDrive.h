#pragma once

#include "drivesim/CatalogueDrive.h"
#include "drivesim/motion/AcquisitionObjects.h"
#include "drivesim/motion/CaptureObjects.h"
#include "drivesim/motion/Cia402Objects.h"
#include "drivesim/motion/CommutationCommanderObjects.h"
#include "drivesim/motion/CommutationSupervisorObjects.h"
#include "drivesim/motion/DigitalInputObjects.h"
#include "drivesim/motion/DriveEventObjects.h"
#include "drivesim/motion/EventActionObjects.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/EncoderMemoryObjects.h"
#include "drivesim/motion/FaultLogObjects.h"
#include "drivesim/motion/LegacyTraceObjects.h"
#include "drivesim/motion/MotionEngineObjects.h"
#include "drivesim/motion/MotionScriptArea.h"
#include "drivesim/motion/NativeMotionObjects.h"
#include "drivesim/motion/PhaseDetectionObjects.h"
#include "drivesim/motion/PositionPresetObjects.h"
#include "drivesim/motion/PvtStreamObjects.h"
#include "drivesim/motion/SupervisorObjects.h"
#include "drivesim/motion/TestGeneratorObjects.h"
#include "drivesim/motion/ShuntObjects.h"
#include "drivesim/motion/ThermalRegulationObjects.h"
#include "drivesim/motion/ThermistorObjects.h"

namespace jov::motion::drivesim {

// A catalogue drive with a motor: in front of the catalogue drive's chain its
// fault log, the drive's own motion objects, its supervisors, phase detection, position preset, encoder memory and
// commutation supervisor, its test generator and commutation commander, its acquisition module, its legacy trace, the CiA 402
// objects, the motion engine and PVT stream, its thermistor input and shunt regulator, and in front of all its digital inputs, its
// capture units and the events of its faults, over one motion simulation kept up with the clock.
class MovingDrive {
public:
    // What the catalogue drive needs to start as a drive tuned for this motor;
    // call before building it. `motion` must outlive the catalogue drive's construction.
    static void Prepare(CatalogueDriveSettings& drive, const SimulationSettings& motion);

    // Throws std::invalid_argument for settings the simulation refuses.
    // lagLimit: see DriveMotion.
    MovingDrive(CatalogueDrive& drive, const SimulationSettings& settings, const ISimulationClock& clock,
                SimulatorLog& log, std::optional<std::chrono::nanoseconds> lagLimit = std::nullopt);

    // The front of the chain: what the packet server serves.
    IObjectStore& Store() { return actions_; }
    DriveMotion& Motion() { return motion_; }
    PvtStreamObjects& PvtStream() { return pvt_; }
    MotionEngineObjects& Engine() { return engine_; }
    // As a host leaves it that switched the motion engine on, as its motion panel does: the
    // engine's supervisor on (SupervisorObjects::LeaveMotionEngineOn) and the bridge on.
    void LeaveMotionEngineOn()
    {
        supervisors_.LeaveMotionEngineOn();
        native_.SwitchBridgeOn();
    }

    FaultLogObjects& FaultLog() { return faultLog_; }

private:
    DriveMotion motion_;
    FaultLogObjects faultLog_;
    NativeMotionObjects native_;
    SupervisorObjects supervisors_;
    PhaseDetectionObjects phaseDetection_;
    PositionPresetObjects preset_;
    EncoderMemoryObjects encoderMemory_;
    CommutationSupervisorObjects commutation_;
    TestGeneratorObjects generator_;
    CommutationCommanderObjects commander_;
    AcquisitionObjects acquisition_;
    LegacyTraceObjects trace_;
    Cia402Objects cia402_;
    MotionScriptArea script_;
    MotionEngineObjects engine_;
    PvtStreamObjects pvt_;
    ThermistorObjects thermistor_;
    ThermalRegulationObjects thermal_;
    ShuntObjects shunt_;
    // In front of all, so that every access sees the inputs and faults of its moment.
    DigitalInputObjects inputs_;
    CaptureObjects captures_;
    DriveEventObjects events_;
    // After every access: the events it found active act on the motion.
    EventActionObjects actions_;
};

}  // namespace jov::motion::drivesim
