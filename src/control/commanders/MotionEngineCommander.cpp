/*
 * Turns engine operations into a code and an argument written to one control object, and takes the
 * engine's answer from a transfer group that is read back afterwards. Runs, resumes, first steps
 * and breakpoint updates go out between a kGroup command with 1 and one with 0. Selecting and
 * leaving the engine's supervisor goes through the mode controller instead. Run permission and the
 * marks of the last immediate item are shared between threads, the first under a lock and the
 * others as atomics.
 */
#include "control/commanders/MotionEngineCommander.h"

#include "config/cache/CacheEditor.h"
#include "control/controller/DriveController.h"
#include "channel/StatusClass.h"
#include "comm/ISDOErrorPolicy.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/digital/Functionality.h"
#include "programs/MotionCache.h"
#include "programs/Moves.h"
#include "programs/ProgramPacker.h"
#include "transfer/TransferSet.h"
#include "transfer/digital/ControlBoardTransfers.h"
#include "transfer/motion/MotionEngineTransfers.h"
#include "transfer/status/EventTransfers.h"

#include <chrono>
#include <stdexcept>

namespace jov::motion::host::control {

namespace {

constexpr int kEngineControl = 109;
constexpr int kEngineGroup = drive::transfer::kMotionEngineGroup;
// The byte of the engine-error event's actions that is set when the drive's
// configuration has its maximum-recoveries setting.
constexpr std::size_t kRecoveriesActionByte = 5;
// The high byte of the state word that reports a program the drive refused.
constexpr std::int32_t kRefusedRun = 0xFF;
// Supervisor status while the engine runs.
constexpr std::uint16_t kEngineStatus = 3;

// The link's error policy, except that the drive's refusal of a command is no failure of the
// link: the drive answered, and the caller says that the command was refused.
std::unique_ptr<comm::ISDOErrorPolicy> RefusalTolerantPolicy(DriveController& controller)
{
    HostResources& resources = controller.GetHostResources();
    ChannelResources* link = resources.GetLink(resources.SelectLink(0));
    // The exemptions go onto a clone that is handed to a single request, so the link's own policy
    // keeps its handling of these errors. Without a link the result is null.
    std::unique_ptr<comm::ISDOErrorPolicy> policy = link != nullptr ? link->ClonePolicy() : nullptr;
    if (policy != nullptr) {
        namespace status = fieldbus::status_class;
        for (const std::int32_t refusal : {status::NoWriteAccess, status::CannotWriteParameter, status::DataInvalid,
                                           status::CommandError, status::ApplicationError, status::DriveNotReady})
            policy->Ignore(refusal);
    }
    return policy;
}

}  // namespace

MotionEngineCommander::MotionEngineCommander(DriveController* controller) : DriveCommander(controller)
{
    GetTransferSet()->EnsureTransfer(kEngineGroup);
}

void MotionEngineCommander::SetProgram(drive::programs::ProgramPacker* packer, drive::programs::MotionCache* cache)
{
    packer_ = packer;
    cache_ = cache;
}

bool MotionEngineCommander::SendCommand(std::uint16_t code, std::uint16_t argument)
{
    // Created before the cache is touched: when no requester can be had, the command fails and the
    // cached code and argument stay as they were.
    std::unique_ptr<comm::ObjectRequester> requester;
    try {
        requester = CreateRequester();
    } catch (const std::runtime_error&) {
        return false;
    }
    drive::config::CacheEditor* editor = GetController()->GetHostResources().GetCacheEditor();
    // Code and argument are both in the cache before the object is transferred, so the drive gets
    // them as a pair. A failed cache write ends the chain and nothing is sent.
    return editor != nullptr && editor->setValue<std::uint16_t>(kEngineControl, 1, argument) &&
           editor->setValue<std::uint16_t>(kEngineControl, 0, code) &&
           requester->TransferObject(kEngineControl, false, true, RefusalTolerantPolicy(*GetController()));
}

bool MotionEngineCommander::StopSequence()
{
    return SendCommand(AbortCode(), 0);
}

std::uint16_t MotionEngineCommander::AbortCode() const
{
    // The actions are read from the model, so their group has to exist first. A non-zero
    // recoveries byte gives kAbort (2); zero, or no model at all, gives kAbortWithoutRecovery (3).
    GetTransferSet()->EnsureTransfer(drive::transfer::kEventActionsGroup);
    const drive::model::DriveModel* model = GetDriveModel();
    const bool recovers =
        model != nullptr &&
        model->GetStatus().eventActions.GetActions()[kEventEngineError].GetActionByte(kRecoveriesActionByte) != 0;
    return recovers ? kAbort : kAbortWithoutRecovery;
}

bool MotionEngineCommander::ReadEngineState()
{
    drive::transfer::TransferSet* transfers = GetTransferSet();
    // The two steps after the read run even when it fails; the model then takes what the cache
    // still holds, and only the return value tells the caller so.
    const bool read = transfers->ExchangeTransfer(kEngineGroup, true);
    transfers->TransferFromCache(kEngineGroup, 0);
    // The read lands in the reference copy; the working copy the state is
    // taken from follows it, or a poll would never see the state change.
    transfers->SyncTransfer(kEngineGroup);
    return read;
}

bool MotionEngineCommander::ExecuteImmediate()
{
    const bool executed = SendCommand(kExecuteImmediate, 0);
    // The mark of the last run follows the written one only once the command succeeded, so a
    // failed start leaves LastStoredItemRun at the start before it. The state is read back either
    // way and does not change the answer.
    if (executed)
        storedRun_ = storedWritten_.load();
    ReadEngineState();
    return executed;
}

drive::model::SequenceStatus MotionEngineCommander::GetMotionEngineState() const
{
    return GetTransferSet()->CopyEngineState(1);
}

bool MotionEngineCommander::IsRunning() const
{
    // A stop or a lost connection answers false before any status is read, and a failed read
    // answers false too. False is therefore no proof that the engine stands still.
    if (IsStopActive() || !IsConnected())
        return false;
    ModeConfiguration configuration = kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    return ReadSupervisorStatus(configuration, mode, status) && status == kEngineStatus;
}

bool MotionEngineCommander::CanEnable() const
{
    if (!IsConnected() || IsStopActive())
        return false;
    // Jogging keeps the drive; under homing only a running engine counts.
    return MayStartUnderSupervisor([](int mode, std::uint16_t status, bool positionMode) {
        if (mode == supervisor::kJog)
            return false;
        // Under homing the position mode is not looked at: status 3 passes, any other status does
        // not. For the modes left over, the position mode alone decides.
        return mode == supervisor::kHoming ? status == kEngineStatus : positionMode;
    });
}

bool MotionEngineCommander::Enable(bool on)
{
    ModeController* modes = GetModeController();
    if (modes == nullptr)
        return false;
    // Selecting comes before enabling, and disabling before deactivating. Each chain ends at its
    // first failure, so a failed disable is not followed by a deactivation, unlike in
    // JogCommander::Stop.
    if (on)
        return modes->ChangeSupervisor(supervisor::kMotionEngine) && modes->EnableSupervisor(true);
    return modes->EnableSupervisor(false) && modes->DeactivateSupervisor();
}

bool MotionEngineCommander::CanRun() const
{
    // TakeModel locks runCopyLock_ itself and that mutex is not recursive, so it has to return
    // before the lock below is taken.
    if (OnModelThread())
        TakeModel();
    const std::lock_guard lock(runCopyLock_);
    return mayRun_;
}

void MotionEngineCommander::TakeModel() const
{
    DriveCommander::TakeModel();
    drive::transfer::TransferSet* transfers = GetTransferSet();
    transfers->EnsureTransfer(drive::transfer::kControlBoardGroup);
    transfers->EnsureTransfer(drive::transfer::kControlBoardFirmwareGroup);
    const drive::model::DriveModel* model = GetDriveModel();
    bool mayRun = false;
    if (model != nullptr) {
        // The engine is selected and started through digital inputs and reports on digital outputs.
        const auto& digital = model->GetDigital();
        const auto& signals = digital.GetSignalSet();
        mayRun = signals.GetSignalCount(drive::model::SignalSet::DigitalInputs) != 0 &&
                 signals.GetSignalCount(drive::model::SignalSet::DigitalOutputs) != 0 &&
                 !digital.GetFunctionality().IsDisabled(drive::model::Feature::MotionEngine);
    }
    // The lock covers just the assignment, so a worker asking CanRun does not wait for the
    // transfers and the model reads above.
    const std::lock_guard lock(runCopyLock_);
    mayRun_ = mayRun;
}

bool MotionEngineCommander::IsExecutionLatched() const
{
    // The history flag also shows an execution that began and ended between two polls. It speaks
    // for the present run because RunSequence, Resume and StepFrom clear it before their start;
    // ExecuteImmediate leaves it alone.
    return GetDriveModel() != nullptr && GetTransferSet()->CopyEvents(1).At(kEventExecuting).inHistory;
}

bool MotionEngineCommander::LoadSequence(unsigned n)
{
    if (!SendCommand(kLoad, static_cast<std::uint16_t>(n)))
        return false;
    // The drive reports the loading state until the sequence is in; a drive
    // that never leaves it is not waited on for ever.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kLoadTimeoutMilliseconds);
    do {
        // Waiting before the first read gives the drive 100 ms to enter the loading state; a state
        // from before the command could otherwise pass for a finished load.
        WaitMilliseconds(kLoadPollMilliseconds);
        ReadEngineState();
        if (!IsConnected())
            return true;
        // True means that the drive left the loading state, not that the program is good:
        // kStateBadProgram ends the wait as well.
        if (GetMotionEngineState().state != kStateLoading)
            return true;
    } while (Clock::now() < deadline);
    return false;
}

bool MotionEngineCommander::ConfigureBreakpoints(unsigned n)
{
    drive::programs::MotionSequence* sequence = nullptr;
    // Number 0 is the index table, which needs neither packer nor cache here: nothing is sent and
    // the answer is true. The same goes for a sequence the cache does not return.
    if (n != 0) {
        if (packer_ == nullptr || cache_ == nullptr)
            return false;
        sequence = cache_->GetSequence(n);
    }
    if (sequence == nullptr)
        return true;
    bool sent = true;
    for (unsigned slot = 0; slot < 2; ++slot) {
        int stepNumber = 0;
        drive::programs::Step* item = nullptr;
        const bool held = sequence->GetBreakpoint(slot, stepNumber, item);
        if (held) {
            const std::uint16_t offset = packer_->ItemWordOffset(n, static_cast<unsigned>(stepNumber), item);
            // Slot in bits 0 and 1, step number in bits 2 to 5, word offset in bits 6 to 15. Slot
            // 1, step 3, offset 20 gives 1 + 12 + 1280 = 1293. Larger values are cut by the masks:
            // step 16 would be sent as 0.
            const auto packed = static_cast<std::uint16_t>(
                (slot & 0x3u) | (static_cast<unsigned>(stepNumber) & 0xFu) << 2 | (offset & 0x3FFu) << 6);
            sent = SendCommand(kSetBreakpoint, packed) && sent;
        }
        // Sent for both slots, held or not, so the drive hears of an empty slot too: slot 1 gives
        // 5 when held and 1 when empty. The call stands before "&& sent" so that one failure does
        // not suppress the remaining commands.
        sent = SendCommand(kArmBreakpoint, static_cast<std::uint16_t>((held ? 4u : 0u) | slot)) && sent;
    }
    return sent;
}

bool MotionEngineCommander::RunSequence(unsigned n, std::uint16_t argument)
{
    bool ran = false;
    if (SendCommand(kGroup, 1)) {
        if (LoadSequence(n) && ConfigureBreakpoints(n)) {
            // Cleared after loading and right before the run; an execution latched earlier would
            // otherwise be taken for this one.
            ClearLatchedEvent(kEventExecuting);
            ran = SendCommand(kRun, argument);
        }
        // Sent whenever the group was opened, also after a failed load, so that no path leaves it
        // open.
        SendCommand(kGroup, 0);
    }
    if (ran)
        storedRun_ = StoredItem::None;
    OnRelease();
    // Needs the refresh above: the drive can accept the run command and still report the program
    // as refused, with 255 in statusWord1.
    return ran && GetMotionEngineState().statusWord1 != kRefusedRun;
}

bool MotionEngineCommander::Resume(std::uint16_t code)
{
    if (!SendCommand(kGroup, 1))
        return false;
    ClearLatchedEvent(kEventExecuting);
    const bool sent = SendCommand(code, 0);
    SendCommand(kGroup, 0);
    return sent;
}

bool MotionEngineCommander::StartSingleStep(std::uint16_t argument)
{
    if (!SendCommand(kGroup, 1))
        return false;
    // Same order as in RunSequence, but for sequence 1 only and with a step in place of the run.
    // StepFrom sends no group commands itself, so it can be called inside this group.
    const bool stepped = LoadSequence(1) && ConfigureBreakpoints(1) && StepFrom(argument);
    SendCommand(kGroup, 0);
    return stepped;
}

bool MotionEngineCommander::StepFrom(std::uint16_t argument)
{
    ClearLatchedEvent(kEventExecuting);
    return SendCommand(kStep, argument);
}

bool MotionEngineCommander::UpdateBreakpoints()
{
    if (!SendCommand(kGroup, 1))
        return false;
    const bool configured = ConfigureBreakpoints(1);
    SendCommand(kGroup, 0);
    return configured;
}

bool MotionEngineCommander::DownloadImmediate(const drive::programs::Step& item)
{
    if (packer_ == nullptr || !packer_->PackImmediate(item))
        return false;
    constexpr int kHomeStep = 1;
    // Set only after packing succeeded. It describes what lies in the immediate area;
    // ExecuteImmediate later copies it to the mark of the last run.
    storedWritten_ = item.Code() == kHomeStep ? StoredItem::Home : StoredItem::Move;
    return true;
}

bool MotionEngineCommander::DownloadIndex(const drive::programs::index::Index& index)
{
    if (!index.IsValid())
        return false;
    // The step takes ownership of its index while the caller keeps its own, so a new index of the
    // same kind is made and filled from it.
    std::unique_ptr<drive::programs::index::Index> copy = drive::programs::index::MakeIndex(1, index.GetKind(), 0);
    if (copy == nullptr)
        return false;
    copy->CopyFrom(index);
    drive::programs::MoveStep step;
    step.AdoptIndex(std::move(copy));
    return DownloadImmediate(step);
}

void MotionEngineCommander::OnRelease()
{
    drive::transfer::TransferSet* transfers = GetTransferSet();
    if (IsConnected()) {
        transfers->TransferFromCache(kEngineGroup, 0);
        transfers->ExchangeTransfer(kEngineGroup, false);
        // Has to stay last: it brings the working copy up to the answer just exchanged, and
        // RunSequence judges its run by that copy.
        transfers->SyncTransfer(kEngineGroup);
    } else {
        transfers->ExchangeTransfer(kEngineGroup, false);
        transfers->TransferFromCache(kEngineGroup, 0);
    }
}

}  // namespace jov::motion::host::control
