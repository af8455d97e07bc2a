#include "control/commanders/HomeCommander.h"

#include "control/commanders/MotionEngineCommander.h"
#include "control/modes/ModeControllers.h"
#include "programs/MotionCache.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"
#include "transfer/status/EventTransfers.h"

namespace jov::motion::host::control {

namespace {

// The supervisor status the drive reports while it homes.
constexpr std::uint16_t kHomingStatus = 1;

}  // namespace

HomeCheck HomeCommander::CheckHome() const
{
    HomeCheck check;
    if (!CanCommand()) {
        check.block = HomeBlock::kNotCommandable;
        return check;
    }
    if (IsStopActive()) {
        check.block = HomeBlock::kStopActive;
        return check;
    }
    ModeConfiguration configuration = kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    if (!ReadSupervisorStatus(configuration, mode, status))
        return check;
    check.configuration = configuration.f0;
    check.operatingMode = configuration.f1;
    // The drive's own homing keeps the basic mode and tells by the status.
    if (status == kHomingStatus) {
        check.block = HomeBlock::kHoming;
        return check;
    }
    // On the drive's own protocol the motion engine keeps the basic mode: the
    // host knows that it switched the engine on.
    if (const ModeController* modes = GetModeController();
        mode == 0 && modes != nullptr && modes->GetActiveSupervisor() == supervisor::kMotionEngine)
        mode = supervisor::kMotionEngine;
    switch (mode) {
        case supervisor::kTestMode:
        case supervisor::kPvt:
        case supervisor::kTestModeShaped:
        case supervisor::kCommutation:
        case supervisor::kJog: check.block = HomeBlock::kOtherRoutine; break;
        case supervisor::kHoming: check.block = HomeBlock::kHoming; break;
        case supervisor::kMotionEngine: {
            const MotionEngineCommander* engine = engine_;
            const std::int32_t state =
                engine != nullptr ? engine->GetMotionEngineState().state : MotionEngineCommander::kStateExecuting;
            const bool ready =
                state == MotionEngineCommander::kStateReady || state == MotionEngineCommander::kStateBadProgram;
            check.block = ready ? HomeBlock::kNone : HomeBlock::kEngineBusy;
            break;
        }
        default: check.block = IsPositionMode(configuration.f1) ? HomeBlock::kNone : HomeBlock::kNotPositionLoop;
    }
    return check;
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
    {
        // A poll's release may be taking the events into the model on its worker meanwhile.
        const std::unique_lock<std::recursive_mutex> lock = GetTransferSet()->Lock();
        drive::model::Events& events = model->GetStatus().events;
        events.At(kEventHomeActive).inHistory = false;
        events.At(kEventHomeDone).active = false;
        if (!GetTransferSet()->TransferToCache(drive::transfer::kEventsGroup, true, true))
            return false;
    }

    ModeController* modes = GetModeController();
    if (modes == nullptr)
        return false;
    if (modes->GetActiveSupervisor() != supervisor::kMotionEngine) {
        throughEngine_ = false;
        if (!modes->ChangeSupervisor(supervisor::kHoming))
            return false;
        modes->EnableSupervisor(true);
        return true;
    }
    MotionEngineCommander* engine = engine_;
    if (engine == nullptr)
        return false;
    // The drive's homing as the engine's immediate move.
    constexpr int kMotionCategory = 0;
    constexpr int kHomeCode = 1;
    const std::unique_ptr<drive::programs::Step> item = drive::programs::MakeStepItem(kMotionCategory, kHomeCode, 0, 0);
    const bool started = item != nullptr && engine->DownloadImmediate(*item) && engine->ExecuteImmediate();
    throughEngine_ = true;
    return started;
}

bool HomeCommander::Stop()
{
    MotionEngineCommander* engine = engine_;
    if (throughEngine_ && engine != nullptr)
        return engine->GetMotionEngineState().state == MotionEngineCommander::kStateExecuting ? engine->Abort() : true;
    if (ModeController* modes = GetModeController())
        modes->EnableSupervisor(false);
    return true;
}

bool HomeCommander::IsDone() const
{
    // The engine stays on once its homing move ends: the move is done when the engine no longer
    // executes it (the state its last refresh read).
    const MotionEngineCommander* engine = engine_;
    if (throughEngine_ && engine != nullptr)
        return !engine->IsConnected() || engine->GetMotionEngineState().state != MotionEngineCommander::kStateExecuting;
    // The drive's homing supervisor ends homing itself: home found, a method it cannot run, a
    // fault or a stop. Its status then no longer reads "homing".
    if (IsStopActive())
        return true;
    ModeConfiguration configuration = kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    return ReadSupervisorStatus(configuration, mode, status) && status != kHomingStatus;
}

bool HomeCommander::DeactivateIfIdle()
{
    if (throughEngine_)
        return true;
    ModeController* modes = GetModeController();
    return modes != nullptr && modes->DeactivateSupervisor();
}

}  // namespace jov::motion::host::control
