/*
 * Turns a group index into a new transfer object through one switch, and answers null for an index
 * without a case. The factory keeps no state and passes drive and host on without looking at them;
 * the cache editor, request handle and model copies are bound in the ClassTransfer constructor
 * that every transfer runs. Making a transfer makes neither the ones it depends on nor its link to
 * the signals group: both are left to the transfer set that calls here.
 */
#include "transfer/DriveTransferFactory.h"

#include "transfer/control/DriveConfigurationTransfer.h"
#include "transfer/control/CurrentLoopTransfer.h"
#include "transfer/control/CurrentMonitorControlTransfer.h"
#include "transfer/control/GainSetTransfers.h"
#include "transfer/control/PositionLoopTransfer.h"
#include "transfer/control/StatusTransfers.h"
#include "transfer/control/VelocityLoopTransfer.h"
#include "transfer/digital/CaptureTransfer.h"
#include "transfer/digital/ControlBoardTransfers.h"
#include "transfer/digital/FollowingSourceTransfer.h"
#include "transfer/digital/HostControllerTransfer.h"
#include "transfer/digital/PDIODeviceTransfer.h"
#include "transfer/digital/PolePhaseSourceTransfer.h"
#include "transfer/digital/ProgLimitSwitchTransfer.h"
#include "transfer/digital/RegistersTransfer.h"
#include "transfer/digital/StepAndDirSourceTransfer.h"
#include "transfer/electrical/CommutationTransfer.h"
#include "transfer/electrical/FeedbackTransfer.h"
#include "transfer/application/UserParametersTransfer.h"
#include "transfer/application/WorkingUnitsTransfer.h"
#include "transfer/control/BiquadFilterTransfers.h"
#include "transfer/control/BrakeControlTransfer.h"
#include "transfer/control/CommandLimiterTransfers.h"
#include "transfer/control/StartupOptionsTransfer.h"
#include "transfer/digital/ControlBoardTransfers.h"
#include "transfer/electrical/MotorTransfer.h"
#include "transfer/electrical/PowerBoardTransfer.h"
#include "transfer/electrical/ServoTimingTransfer.h"
#include "transfer/status/SignalsTransfer.h"
#include "transfer/electrical/AnalogOutputTransfer.h"
#include "transfer/electrical/AnalogSourceTransfer.h"
#include "transfer/electrical/AnalogStatusTransfers.h"
#include "transfer/electrical/PWMInputTransfers.h"
#include "transfer/electrical/PowerBoardTransfer.h"
#include "transfer/electrical/ServoTimingTransfer.h"
#include "transfer/electrical/ThermistorTransfer.h"
#include "transfer/motion/HomingTransfer.h"
#include "transfer/motion/JoggingTransfer.h"
#include "transfer/motion/MotionEngineTransfers.h"
#include "transfer/motion/PhaseDetectTransfer.h"
#include "transfer/protocol/CANOpenTransfer.h"
#include "transfer/protocol/CANTriggersTransfer.h"
#include "transfer/protocol/NetworkTransfer.h"
#include "transfer/protocol/ProcessDataTransfer.h"
#include "transfer/status/CurrentIndicationTransfer.h"
#include "transfer/status/EventTransfers.h"
#include "transfer/status/PositionIndicationTransfer.h"
#include "transfer/status/TemperatureIndicationTransfer.h"
#include "transfer/status/TraceTransfer.h"
#include "transfer/status/VelocityIndicationTransfer.h"
#include "transfer/status/VoltageIndicationTransfer.h"
#include "transfer/status/WaveformTransfer.h"

namespace jov::motion::drive::transfer {

// The caller owns the result, and the virtual destructor of ClassTransfer lets it delete the
// concrete class through the base pointer. Nothing is remembered between calls, so asking twice
// for one index and drive gives two transfers, each with its own selected model and write flags.
std::unique_ptr<ClassTransfer> DriveTransferFactory::Create(int index, DriveController* drive,
                                                            ITransferHost* host) const
{
    // The index is a plain int, so the compiler does not point out a group constant that has no
    // case: such a group falls through to the null at the end. Two constants of equal value,
    // however, fail to compile here. Every case returns, so their order carries no meaning.
    switch (index) {
        // The group id is not among the arguments; the class itself has to give it to the base
        // constructor. Label and class must therefore agree, since GetGroupId and the stored
        // record ids follow the class and not the index asked for here. With group id 5, for
        // example, key 3 names record 5 × 256 + 3 = 1283.
        case kControlBoardGroup: return std::make_unique<digital::ControlBoardTransfer>(drive, host);
        case kControlBoardFirmwareGroup: return std::make_unique<digital::ControlBoardFirmwareTransfer>(drive, host);
        case kPowerBoardGroup: return std::make_unique<electrical::PowerBoardTransfer>(drive, host);
        case kServoTimingGroup: return std::make_unique<electrical::ServoTimingTransfer>(drive, host);
        // ResolveFeedbackObject asks the transfer set for this group before it reads a control
        // source, so work on another group can be what brings this transfer into being.
        case kDriveConfigurationGroup: return std::make_unique<control::DriveConfigurationTransfer>(drive, host);
        // This group provides the ISignalUnits conversions, and the transfer set hands it to the
        // groups that convert signal samples. Here it is made like any other, with no knowledge of
        // its users.
        case kSignalsGroup: return std::make_unique<status::SignalsTransfer>(drive, host);
        case kCurrentLoopGroup: return std::make_unique<control::CurrentLoopTransfer>(drive, host);
        case kCurrentMonitorGroup: return std::make_unique<control::CurrentMonitorControlTransfer>(drive, host);
        // The status groups here and the indication groups further down have similar names but
        // separate classes. All constructors take the same two arguments, so a swapped pair would
        // still compile and only show at run time.
        case kCurrentStatusGroup: return std::make_unique<control::CurrentStatusTransfer>(drive, host);
        case kPositionStatusGroup: return std::make_unique<control::PositionStatusTransfer>(drive, host);
        case kPowerBridgeStatusGroup: return std::make_unique<control::PowerBridgeStatusTransfer>(drive, host);
        case kVelocityStatusGroup: return std::make_unique<control::VelocityStatusTransfer>(drive, host);
        // Each gain set has a class of its own. The constructor arguments are the same for both,
        // so the index alone decides which set a transfer works on.
        case kGainSet0Group: return std::make_unique<control::GainSet0Transfer>(drive, host);
        case kGainSet1Group: return std::make_unique<control::GainSet1Transfer>(drive, host);
        case kPositionLoopGroup: return std::make_unique<control::PositionLoopTransfer>(drive, host);
        case kVelocityLoopGroup: return std::make_unique<control::VelocityLoopTransfer>(drive, host);
        case kPDIODeviceGroup: return std::make_unique<digital::PDIODeviceTransfer>(drive, host);
        case kProgLimitSwitchGroup: return std::make_unique<digital::ProgLimitSwitchTransfer>(drive, host);
        case kRegistersGroup: return std::make_unique<digital::RegistersTransfer>(drive, host);
        case kCommutationGroup: return std::make_unique<electrical::CommutationTransfer>(drive, host);
        case kFollowingSourceGroup: return std::make_unique<digital::FollowingSourceTransfer>(drive, host);
        case kHostControllerGroup: return std::make_unique<digital::HostControllerTransfer>(drive, host);
        case kStepAndDirSourceGroup: return std::make_unique<digital::StepAndDirSourceTransfer>(drive, host);
        case kPolePhaseSourceGroup: return std::make_unique<digital::PolePhaseSourceTransfer>(drive, host);
        case kFeedbackGroup: return std::make_unique<electrical::FeedbackTransfer>(drive, host);
        case kCaptureGroup: return std::make_unique<digital::CaptureTransfer>(drive, host);
        case kAnalogStatusGroup: return std::make_unique<electrical::AnalogStatusTransfer>(drive, host);
        case kAnalogOutputStatusGroup: return std::make_unique<electrical::AOStatusTransfer>(drive, host);
        case kHomingGroup: return std::make_unique<motion::HomingTransfer>(drive, host);
        case kJoggingGroup: return std::make_unique<motion::JoggingTransfer>(drive, host);
        case kMotionEngineGroup: return std::make_unique<motion::MotionEngineTransfer>(drive, host);
        // Startup values form a group apart from the motion engine's own: this call gives one of
        // the two, and whoever needs both has to ask for both indexes or name one as a dependency
        // of the other.
        case kMotionEngineStartupGroup: return std::make_unique<motion::MotionEngineStartupTransfer>(drive, host);
        case kPhaseDetectGroup: return std::make_unique<motion::PhaseDetectTransfer>(drive, host);
        case kCANOpenGroup: return std::make_unique<protocol::CANOpenTransfer>(drive, host);
        case kNetworkGroup: return std::make_unique<protocol::NetworkTransfer>(drive, host);
        case kProcessDataGroup: return std::make_unique<protocol::ProcessDataTransfer>(drive, host);
        case kThermistorGroup: return std::make_unique<electrical::ThermistorTransfer>(drive, host);
        case kPWMSourceGroup: return std::make_unique<electrical::PWMSourceTransfer>(drive, host);
        case kPWMStatusGroup: return std::make_unique<electrical::PWMStatusTransfer>(drive, host);
        case kAnalogSourceGroup: return std::make_unique<electrical::AnalogSourceTransfer>(drive, host);
        case kAnalogOutputGroup: return std::make_unique<electrical::AnalogOutputTransfer>(drive, host);
        case kCANTriggersGroup: return std::make_unique<protocol::CANTriggersTransfer>(drive, host);
        case kBrakeControlGroup: return std::make_unique<control::BrakeControlTransfer>(drive, host);
        case kBiquadFilterGroup: return std::make_unique<control::BiquadFilterTransfer>(drive, host);
        case kCurrentBiquadFilterGroup: return std::make_unique<control::CurrentBiquadFilterTransfer>(drive, host);
        case kStartupOptionsGroup: return std::make_unique<control::StartupOptionsTransfer>(drive, host);
        case kCommandLimiterGroup: return std::make_unique<control::CommandLimiterTransfer>(drive, host);
        case kJerkLimiterVelocityGroup: return std::make_unique<control::JerkLimiterVelocityTransfer>(drive, host);
        case kUserParametersGroup: return std::make_unique<application::UserParametersTransfer>(drive, host);
        case kWorkingUnitsGroup: return std::make_unique<application::WorkingUnitsTransfer>(drive, host);
        // MotorDataObject chooses the configuration object this group keeps the motor's pole
        // pairs, resistance and inductance in, so that object can change with the motor's feedback
        // source while the group index stays the same.
        case kMotorGroup: return std::make_unique<electrical::MotorTransfer>(drive, host);
        case kTraceGroup: return std::make_unique<status::TraceTransfer>(drive, host);
        case kCurrentIndicationGroup: return std::make_unique<status::CurrentIndicationTransfer>(drive, host);
        // Events, their actions and their counters are three transfers with separate indexes;
        // making one does not make the others.
        case kEventsGroup: return std::make_unique<status::EventsTransfer>(drive, host);
        case kEventActionsGroup: return std::make_unique<status::EventActionsTransfer>(drive, host);
        case kEventCountersGroup: return std::make_unique<status::EventCountersTransfer>(drive, host);
        case kPositionIndicationGroup: return std::make_unique<status::PositionIndicationTransfer>(drive, host);
        case kTemperatureIndicationGroup: return std::make_unique<status::TemperatureIndicationTransfer>(drive, host);
        case kVelocityIndicationGroup: return std::make_unique<status::VelocityIndicationTransfer>(drive, host);
        case kVoltageIndicationGroup: return std::make_unique<status::VoltageIndicationTransfer>(drive, host);
        case kWaveformGroup: return std::make_unique<status::WaveformTransfer>(drive, host);
        // Reached by negative and unknown indexes as well as by groups without a class, so a
        // caller has to test the result before using it. Null never stands for a failed
        // construction: an exception from a constructor or from the allocation passes through to
        // the caller.
        default: return nullptr;
    }
}

}  // namespace jov::motion::drive::transfer
