#include "transfer/DriveTransferFactory.h"

#include "transfer/digital/ControlBoardTransfers.h"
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
        default: return nullptr;
    }
}

}  // namespace jov::motion::drive::transfer
