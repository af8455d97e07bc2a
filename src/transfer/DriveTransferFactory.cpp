#include "transfer/DriveTransferFactory.h"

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
        default: return nullptr;
    }
}

}  // namespace jov::motion::drive::transfer
