#include "control/commanders/JogCommander.h"

#include "control/modes/ModeControllers.h"

namespace jov::motion::host::control {

namespace {

// The supervisor status the drive reports while it jogs.
constexpr std::uint16_t kJoggingStatus = 2;
// Jog directions of the supervisor state.
constexpr int kForwards = 1;
constexpr int kBackwards = 2;

}  // namespace

bool JogCommander::CanJog() const
{
    if (!CanCommand() || IsStopActive())
        return false;
    // Homing and the motion engine keep the drive.
    return MayStartUnderSupervisor(
        [](int mode, std::uint16_t, bool positionMode) { return mode == supervisor::kJog && positionMode; });
}

bool JogCommander::IsJogging() const
{
    ModeConfiguration configuration = kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    return ReadSupervisorStatus(configuration, mode, status) && status == kJoggingStatus;
}

bool JogCommander::Start(int speedSelection, bool forwards)
{
    ModeController* modes = GetModeController();
    if (modes == nullptr)
        return false;
    // A running jog only takes the new direction and speed.
    if (!IsJogging() && !modes->ChangeSupervisor(supervisor::kJog))
        return false;
    modes->SetJogParameters(forwards ? kForwards : kBackwards, speedSelection);
    return modes->EnableSupervisor(true);
}

bool JogCommander::Stop()
{
    // Without a connection nothing was stopped: the drive may still jog.
    ModeController* modes = GetModeController();
    if (modes == nullptr)
        return false;
    const bool disabled = modes->EnableSupervisor(false);
    const bool deactivated = modes->DeactivateSupervisor();
    return disabled && deactivated;
}

}  // namespace jov::motion::host::control
