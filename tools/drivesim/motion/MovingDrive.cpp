/*
 * Sets a catalogue drive up for a simulated motor, then stacks the motion objects in front of its
 * store. Prepare comes first: it only fills the drive's settings, leaving two functions that write
 * the factory values and motor records later. The constructor then builds the chain over the
 * started drive, with one motion simulation shared by its objects.
 */
#include "drivesim/motion/MovingDrive.h"

#include "drivesim/motion/CommutationFeedbackSettings.h"
#include "drivesim/motion/FactoryMotionLimits.h"
#include "drivesim/motion/SerialEncoderFeedback.h"

namespace jov::motion::drivesim {

void MovingDrive::Prepare(CatalogueDriveSettings& drive, const SimulationSettings& motion)
{
    drive.identity.capabilities |= SerialEncoderCapabilities(motion.hardware);
    // Takes the word with the serial encoder bits already in it, so it must follow the line above.
    drive.identity.capabilities = IncrementalEncoderCapabilities(drive.identity.capabilities, motion);
    // Captures a copy of the settings, so the function can still run after Prepare returns.
    drive.factorySettings = [motion](CatalogueDictionary& dictionary) {
        // NativeMotionObjects reads these gains and limits back from the dictionary when
        // constructed. A current-loop rate of 20000 Hz is stored as periods of 5000 (10 ns) and
        // 50000 (ns); below about 15.3 kHz the second stays at 65535.
        NativeMotionObjects::WriteFactorySettings(dictionary, motion);
        WriteCommutationFeedback(dictionary, motion);
        WriteEncoderLoopFeedback(dictionary, motion);
        WritePowerBoardRating(dictionary, motion);
        ShuntObjects::WriteFactorySettings(dictionary, motion);
        ThermalRegulationObjects::WriteFactorySettings(dictionary, motion);
        WriteMotionLimits(dictionary, motion);
    };
    drive.factoryRecords = [motion](FileTransferStore& files, int protocolIndex) {
        WriteMotorRecords(files, protocolIndex, motion);
    };
}

// Each object takes the one before it as its next store, so a request enters at actions_ and can
// pass down to drive.Store(). Members are initialised in the order the class declares them,
// whatever the order here: a new link needs its place in both, or it would be handed a store not
// yet constructed.
MovingDrive::MovingDrive(CatalogueDrive& drive, const SimulationSettings& settings, const ISimulationClock& clock,
                         SimulatorLog& log, std::optional<std::chrono::nanoseconds> lagLimit)
    : motion_(settings, clock, lagLimit), faultLog_(drive.Store(), drive.Dictionary(), &drive.Flash()),
      native_(faultLog_, drive.Dictionary(), motion_, log), supervisors_(native_, drive.Dictionary(), motion_),
      phaseDetection_(supervisors_, drive.Dictionary(), motion_), preset_(phaseDetection_, drive.Dictionary(), motion_),
      encoderMemory_(preset_, drive.Dictionary(), motion_), commutation_(encoderMemory_, drive.Dictionary(), motion_),
      generator_(commutation_, motion_), commander_(generator_, motion_),
      acquisition_(commander_, drive.Dictionary(), motion_), trace_(acquisition_, drive.Dictionary(), motion_),
      cia402_(trace_, drive.Dictionary(), motion_), script_(cia402_, drive.Dictionary(), &drive.Flash()),
      engine_(script_, drive.Dictionary(), motion_, script_), pvt_(engine_, drive.Dictionary(), motion_),
      thermistor_(pvt_, drive.Dictionary(), settings.thermistorOhms),
      thermal_(thermistor_, drive.Dictionary(), motion_), shunt_(thermal_, drive.Dictionary(), motion_),
      inputs_(shunt_, drive.Dictionary(), motion_, settings.inputLevels),
      captures_(inputs_, drive.Dictionary(), motion_), events_(captures_, drive.Dictionary(), motion_, faultLog_),
      actions_(events_, drive.Dictionary(), motion_)
{
    // The drive has just started: the log's next entry says so.
    faultLog_.Restart();
}

}  // namespace jov::motion::drivesim
