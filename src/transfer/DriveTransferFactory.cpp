#include "transfer/DriveTransferFactory.h"

#include "transfer/control/DriveConfigurationTransfer.h"
#include "transfer/digital/ControlBoardTransfers.h"
#include "transfer/electrical/PowerBoardTransfer.h"
#include "transfer/electrical/ServoTimingTransfer.h"
#include "transfer/status/SignalsTransfer.h"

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
        default: return nullptr;
    }
}

}  // namespace jov::motion::drive::transfer
