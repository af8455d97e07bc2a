#include "control/commanders/HomeCommander.h"

#include "control/modes/ModeControllers.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"
#include "transfer/status/EventTransfers.h"

namespace jov::motion::host::control {

namespace {

// The supervisor status the drive reports while it homes.
constexpr std::uint16_t kHomingStatus = 1;

}  // namespace

bool HomeCommander::CanHome() const
{
    if (!CanCommand() || IsStopActive())
        return false;
    ModeConfiguration configuration = kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    // The drive's own homing keeps the basic mode and tells by the status.
    if (!ReadSupervisorStatus(configuration, mode, status) || status == kHomingStatus)
        return false;
    switch (mode) {
        case supervisor::kTestMode:
        case supervisor::kPvt:
        case supervisor::kTestModeShaped:
        case supervisor::kCommutation:
        case supervisor::kHoming:
        case supervisor::kJog:
        // Homing in the motion engine needs the engine's commander.
        case supervisor::kMotionEngine: return false;
        default: return IsPositionMode(configuration.f1);
    }
}

bool HomeCommander::IsHoming() const
{
    if (!IsConnected())
        return false;
    ModeConfiguration configuration = kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    return ReadSupervisorStatus(configuration, mode, status) && status == kHomingStatus;
}

bool HomeCommander::Start()
{
    if (IsHoming())
        return false;
    drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr)
        return false;
    drive::model::Events& events = model->GetStatus().events;
    events.At(kEventHomeActive).inHistory = false;
    events.At(kEventHomeDone).active = false;
    if (!GetTransferSet()->TransferToCache(drive::transfer::status::kEventsGroup, true, true))
        return false;

    ModeController* modes = GetModeController();
    if (modes == nullptr || modes->GetActiveSupervisor() == supervisor::kMotionEngine)
        return false;
    if (!modes->ChangeSupervisor(supervisor::kHoming))
        return false;
    modes->EnableSupervisor(true);
    return true;
}

bool HomeCommander::Stop()
{
    if (ModeController* modes = GetModeController())
        modes->EnableSupervisor(false);
    return true;
}

bool HomeCommander::DeactivateIfIdle()
{
    ModeController* modes = GetModeController();
    return modes != nullptr && modes->DeactivateSupervisor();
}

}  // namespace jov::motion::host::control
