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

std::unique_ptr<ClassTransfer> DriveTransferFactory::Create(int index, DriveController* drive,
                                                            ITransferHost* host) const
{
    switch (index) {
        case digital::kControlBoardGroup: return std::make_unique<digital::ControlBoardTransfer>(drive, host);
        case digital::kControlBoardFirmwareGroup:
            return std::make_unique<digital::ControlBoardFirmwareTransfer>(drive, host);
        case electrical::kPowerBoardGroup: return std::make_unique<electrical::PowerBoardTransfer>(drive, host);
        case electrical::kServoTimingGroup: return std::make_unique<electrical::ServoTimingTransfer>(drive, host);
        case control::kDriveConfigurationGroup:
            return std::make_unique<control::DriveConfigurationTransfer>(drive, host);
        case status::kSignalsGroup: return std::make_unique<status::SignalsTransfer>(drive, host);
        case control::kCurrentLoopGroup: return std::make_unique<control::CurrentLoopTransfer>(drive, host);
        case control::kCurrentMonitorGroup:
            return std::make_unique<control::CurrentMonitorControlTransfer>(drive, host);
        case control::kCurrentStatusGroup: return std::make_unique<control::CurrentStatusTransfer>(drive, host);
        case control::kPositionStatusGroup: return std::make_unique<control::PositionStatusTransfer>(drive, host);
        case control::kPowerBridgeStatusGroup: return std::make_unique<control::PowerBridgeStatusTransfer>(drive, host);
        case control::kVelocityStatusGroup: return std::make_unique<control::VelocityStatusTransfer>(drive, host);
        case control::kGainSet0Group: return std::make_unique<control::GainSet0Transfer>(drive, host);
        case control::kGainSet1Group: return std::make_unique<control::GainSet1Transfer>(drive, host);
        case control::kPositionLoopGroup: return std::make_unique<control::PositionLoopTransfer>(drive, host);
        case control::kVelocityLoopGroup: return std::make_unique<control::VelocityLoopTransfer>(drive, host);
        case digital::kPDIODeviceGroup: return std::make_unique<digital::PDIODeviceTransfer>(drive, host);
        case digital::kProgLimitSwitchGroup: return std::make_unique<digital::ProgLimitSwitchTransfer>(drive, host);
        case digital::kRegistersGroup: return std::make_unique<digital::RegistersTransfer>(drive, host);
        case electrical::kCommutationGroup: return std::make_unique<electrical::CommutationTransfer>(drive, host);
        case digital::kFollowingSourceGroup: return std::make_unique<digital::FollowingSourceTransfer>(drive, host);
        case digital::kHostControllerGroup: return std::make_unique<digital::HostControllerTransfer>(drive, host);
        case digital::kStepAndDirSourceGroup: return std::make_unique<digital::StepAndDirSourceTransfer>(drive, host);
        case digital::kPolePhaseSourceGroup: return std::make_unique<digital::PolePhaseSourceTransfer>(drive, host);
        case electrical::kFeedbackGroup: return std::make_unique<electrical::FeedbackTransfer>(drive, host);
        case digital::kCaptureGroup: return std::make_unique<digital::CaptureTransfer>(drive, host);
        case electrical::kAnalogStatusGroup: return std::make_unique<electrical::AnalogStatusTransfer>(drive, host);
        case electrical::kAnalogOutputStatusGroup: return std::make_unique<electrical::AOStatusTransfer>(drive, host);
        case motion::kHomingGroup: return std::make_unique<motion::HomingTransfer>(drive, host);
        case motion::kJoggingGroup: return std::make_unique<motion::JoggingTransfer>(drive, host);
        case motion::kMotionEngineGroup: return std::make_unique<motion::MotionEngineTransfer>(drive, host);
        case motion::kMotionEngineStartupGroup:
            return std::make_unique<motion::MotionEngineStartupTransfer>(drive, host);
        case motion::kPhaseDetectGroup: return std::make_unique<motion::PhaseDetectTransfer>(drive, host);
        case protocol::kCANOpenGroup: return std::make_unique<protocol::CANOpenTransfer>(drive, host);
        case protocol::kNetworkGroup: return std::make_unique<protocol::NetworkTransfer>(drive, host);
        case protocol::kProcessDataGroup: return std::make_unique<protocol::ProcessDataTransfer>(drive, host);
        case electrical::kThermistorGroup: return std::make_unique<electrical::ThermistorTransfer>(drive, host);
        case electrical::kPWMSourceGroup: return std::make_unique<electrical::PWMSourceTransfer>(drive, host);
        case electrical::kPWMStatusGroup: return std::make_unique<electrical::PWMStatusTransfer>(drive, host);
        case electrical::kAnalogSourceGroup: return std::make_unique<electrical::AnalogSourceTransfer>(drive, host);
        case electrical::kAnalogOutputGroup: return std::make_unique<electrical::AnalogOutputTransfer>(drive, host);
        case protocol::kCANTriggersGroup: return std::make_unique<protocol::CANTriggersTransfer>(drive, host);
        case control::kBrakeControlGroup: return std::make_unique<control::BrakeControlTransfer>(drive, host);
        case control::kBiquadFilterGroup: return std::make_unique<control::BiquadFilterTransfer>(drive, host);
        case control::kCurrentBiquadFilterGroup:
            return std::make_unique<control::CurrentBiquadFilterTransfer>(drive, host);
        case control::kStartupOptionsGroup: return std::make_unique<control::StartupOptionsTransfer>(drive, host);
        case control::kCommandLimiterGroup: return std::make_unique<control::CommandLimiterTransfer>(drive, host);
        case control::kJerkLimiterVelocityGroup:
            return std::make_unique<control::JerkLimiterVelocityTransfer>(drive, host);
        case application::kUserParametersGroup:
            return std::make_unique<application::UserParametersTransfer>(drive, host);
        case application::kWorkingUnitsGroup: return std::make_unique<application::WorkingUnitsTransfer>(drive, host);
        case electrical::kMotorGroup: return std::make_unique<electrical::MotorTransfer>(drive, host);
        case status::kTraceGroup: return std::make_unique<status::TraceTransfer>(drive, host);
        case status::kCurrentIndicationGroup: return std::make_unique<status::CurrentIndicationTransfer>(drive, host);
        case status::kEventsGroup: return std::make_unique<status::EventsTransfer>(drive, host);
        case status::kEventActionsGroup: return std::make_unique<status::EventActionsTransfer>(drive, host);
        case status::kEventCountersGroup: return std::make_unique<status::EventCountersTransfer>(drive, host);
        case status::kPositionIndicationGroup: return std::make_unique<status::PositionIndicationTransfer>(drive, host);
        case status::kTemperatureIndicationGroup:
            return std::make_unique<status::TemperatureIndicationTransfer>(drive, host);
        case status::kVelocityIndicationGroup: return std::make_unique<status::VelocityIndicationTransfer>(drive, host);
        case status::kVoltageIndicationGroup: return std::make_unique<status::VoltageIndicationTransfer>(drive, host);
        case status::kWaveformGroup: return std::make_unique<status::WaveformTransfer>(drive, host);
        default: return nullptr;
    }
}

}  // namespace jov::motion::drive::transfer
