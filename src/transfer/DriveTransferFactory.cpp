#include "transfer/DriveTransferFactory.h"

#include "transfer/digital/ControlBoardTransfers.h"
#include "transfer/electrical/PowerBoardTransfer.h"
#include "transfer/electrical/ServoTimingTransfer.h"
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
