#include "procedures/autotune/WaveformTestMode.h"

#include "control/commanders/DriveCommander.h"
#include "control/resources/SupervisorState.h"
#include "procedures/autotune/AutoTuneException.h"

namespace jov::motion::host::AutoTune {

WaveformTestMode::WaveformTestMode(DriveController* drive)
    : commander_(std::make_unique<control::WaveformCommander>(drive))
{}

WaveformTestMode::~WaveformTestMode() = default;

void WaveformTestMode::Activate(int target)
{
    // What the drive runs, as it says itself: the host's record of it may be older.
    ModeConfiguration configuration = control::DriveCommander::kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    if (!commander_->ReadSupervisorStatus(configuration, mode, status))
        throw AutoTuneException("Cannot read drive mode.", 5);
    if (mode == supervisor::kTestMode || mode == supervisor::kTestModeShaped || commander_->IsSupervisorInMode1Or6())
        throw AutoTuneException("Cannot start the test: the drive runs another test mode.", 3);
    // A refusal part way may have left the supervisor half on: stopping is always tried.
    active_ = true;
    if (!commander_->ActivateTestMode(target, true))
        throw AutoTuneException("Failed to activate the test mode.", 5);
}

void WaveformTestMode::Stop()
{
    if (!active_)
        return;
    active_ = false;
    if (!commander_->StopTestMode(true))
        throw AutoTuneException("Failed to stop the test mode.", 5);
}

}  // namespace jov::motion::host::AutoTune
