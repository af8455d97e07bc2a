#include "control/commanders/DriveCommander.h"

#include "config/cache/ObjectIds.h"
#include "comm/IDriveConnector.h"
#include "config/cache/CacheEditor.h"
#include "control/controller/DriveController.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/DriveModelRegistry.h"
#include "transfer/TransferSet.h"
#include "transfer/status/EventTransfers.h"
#include "transfer/status/PositionIndicationTransfer.h"

#include <chrono>
#include <stdexcept>
#include <thread>

namespace jov::motion::host::control {

namespace {

// The amplifier control, and its bit field that takes the preset position.
using jov::motion::drive::config::kAmplifierControl;
constexpr unsigned kPresetField = 3;
// The position loop's state; its first parameter is the measured position.
using jov::motion::drive::config::kPositionLoopState;
constexpr int kMeasuredPosition = 0;

// The waveform targets the shaped test-mode supervisor runs.
bool IsShapedTarget(int target)
{
    return target == 4 || target == 5;
}

}  // namespace

DriveCommander::DriveCommander(DriveController* controller)
    : controller_(controller), model_(drive::model::GetDriveModel(controller, 1)),
      transfers_(drive::transfer::TransferSet::Get(controller)), modelThread_(std::this_thread::get_id())
{
    transfers_->EnsureTransfer(drive::transfer::kEventsGroup);
    TakeCommandPaths();
}

void DriveCommander::TakeModel() const
{
    TakeCommandPaths();
}

void DriveCommander::TakeCommandPaths() const
{
    if (model_ == nullptr)
        return;
    std::array<CommandPath, 2> paths;
    for (std::size_t n = 0; n < paths.size(); ++n) {
        const drive::model::CommandConfiguration& command =
            model_->GetControl().driveConfiguration.GetConfiguration(static_cast<int>(n));
        paths[n] = {command.GetSource(0).GetKind(), command.GetMode()};
    }
    const std::lock_guard lock(copyLock_);
    commandPaths_ = paths;
}

DriveCommander::CommandPath DriveCommander::GetCommandPath(int configuration) const
{
    if (OnModelThread())
        TakeCommandPaths();
    const std::lock_guard lock(copyLock_);
    return commandPaths_[configuration == 1 ? 1 : 0];
}

bool DriveCommander::IsConnected() const
{
    drive::IDriveConnector* connector = controller_->GetActiveConnector(0);
    return connector != nullptr && connector->IsConnected() && controller_->IsConnected();
}

bool DriveCommander::CanCommand() const
{
    const BridgeController* bridge = GetBridgeController();
    return IsConnected() && bridge != nullptr && bridge->IsEnabled();
}

ModeController* DriveCommander::GetModeController() const
{
    if (!controller_->IsConnected())
        return nullptr;
    HostResources& resources = controller_->GetHostResources();
    ChannelResources* link = resources.GetLink(resources.SelectLink(0));
    return link != nullptr ? &link->GetModeController() : nullptr;
}

BridgeController* DriveCommander::GetBridgeController() const
{
    if (!controller_->IsConnected())
        return nullptr;
    HostResources& resources = controller_->GetHostResources();
    ChannelResources* link = resources.GetLink(resources.SelectLink(0));
    return link != nullptr ? &link->GetBridgeController() : nullptr;
}

std::unique_ptr<comm::ObjectRequester> DriveCommander::CreateRequester() const
{
    if (IsConnected()) {
        HostResources& resources = controller_->GetHostResources();
        if (ChannelResources* link = resources.GetLink(resources.SelectLink(0)))
            return std::make_unique<comm::ObjectRequester>(link->CreateRequester());
    }
    throw std::runtime_error("No connection");
}

bool DriveCommander::MayStartUnderSupervisor(const std::function<bool(int, std::uint16_t, bool)>& underMotion) const
{
    ModeConfiguration configuration = kUnreadConfiguration;
    int mode = 0;
    std::uint16_t status = 0;
    if (!ReadSupervisorStatus(configuration, mode, status))
        return false;
    switch (mode) {
        case supervisor::kTestMode:
        case supervisor::kPvt:
        case supervisor::kTestModeShaped:
        case supervisor::kCommutation: return false;
        case supervisor::kHoming:
        case supervisor::kMotionEngine:
        case supervisor::kJog: return underMotion(mode, status, IsPositionMode(configuration.f1));
        default: return IsPositionMode(configuration.f1);
    }
}

bool DriveCommander::ReadSupervisorStatus(ModeConfiguration& configuration, int& mode, std::uint16_t& status) const
{
    ModeController* modes = controller_->IsConnected() ? GetModeController() : nullptr;
    if (modes == nullptr)
        return false;
    // The mode controller's own answer is not what counts: F0 is a single bit
    // on the drive, so a 2 left in it means the read did not arrive.
    modes->ReadSupervisorStatus(configuration, mode, status);
    if (configuration.f0 != 0 && configuration.f0 != 1)
        return false;
    if (model_ == nullptr)
        return true;
    // The drive reports the network and PVT command paths as supervisor 0;
    // the command configuration it runs tells them apart.
    const CommandPath command = GetCommandPath(configuration.f0);
    if (mode == 0) {
        if (command.firstSourceKind == drive::model::control::SourceKind::Network)
            mode = 2;
        else if (command.firstSourceKind == drive::model::control::SourceKind::PVT)
            mode = 3;
    }
    if (configuration.f1 == 0)
        configuration.f1 = command.mode;
    return true;
}

bool DriveCommander::ReadMeasuredPosition(std::int32_t& position) const
{
    std::unique_ptr<comm::ObjectRequester> requester;
    try {
        requester = CreateRequester();
    } catch (const std::runtime_error&) {
        return false;
    }
    const drive::config::CacheEditor* editor = controller_->GetHostResources().GetCacheEditor();
    return requester->TransferParameter(kPositionLoopState, kMeasuredPosition, true, true) && editor != nullptr &&
           editor->getValue<std::int32_t>(kPositionLoopState, kMeasuredPosition, position);
}

void DriveCommander::Release()
{
    if (!IsConnected())
        return;
    if (ModeController* modes = GetModeController())
        modes->RefreshSupervisor();
    constexpr int events = drive::transfer::kEventsGroup;
    transfers_->ExchangeTransfer(events, true);
    transfers_->TransferFromCache(events, 0);
    transfers_->SyncTransfer(events);
    OnRelease();
}

bool DriveCommander::IsSupervisorInMode1Or6() const
{
    if (!IsConnected())
        return false;
    const ModeController* modes = GetModeController();
    if (modes == nullptr)
        return false;
    const int active = modes->GetActiveSupervisor();
    return active == supervisor::kTestMode || active == supervisor::kTestModeShaped;
}

bool DriveCommander::ActivateTestMode(int target, bool cycleBridge)
{
    if (IsSupervisorInMode1Or6())
        return false;
    ModeController* modes = GetModeController();
    // Without a mode controller the drive is not connected: nothing could be
    // switched, so there is no test mode to report.
    if (modes == nullptr)
        return false;
    BridgeController* bridge = GetBridgeController();
    if (cycleBridge && bridge != nullptr && !bridge->SetEnable(false))
        return false;

    modes->SetTestType(target);
    if (!modes->ChangeSupervisor(IsShapedTarget(target) ? supervisor::kTestModeShaped : supervisor::kTestMode))
        return false;
    if (!modes->EnableSupervisor(true)) {
        // Leave no half-started supervisor behind; the bridge stays as the
        // disable above left it.
        modes->DeactivateSupervisor();
        return false;
    }
    if (bridge == nullptr)
        return true;
    bridge->SetLimitFlags(true, true);
    if (cycleBridge) {
        if (!bridge->SetEnable(true)) {
            bridge->SetEnable(false);
            return false;
        }
        WaitMilliseconds(kBridgeSettleMilliseconds);
    }
    return true;
}

bool DriveCommander::StopTestMode(bool disableBridge)
{
    if (disableBridge) {
        if (BridgeController* bridge = GetBridgeController())
            bridge->SetEnable(false);
        WaitMilliseconds(kBridgeSettleMilliseconds);
    }
    ModeController* modes = GetModeController();
    if (modes == nullptr)
        return true;
    const bool disabled = modes->EnableSupervisor(false);
    const bool deactivated = modes->DeactivateSupervisor();
    return disabled && deactivated;
}

bool DriveCommander::IsEventActive(std::size_t event) const
{
    // Asked on the motion pages' poll workers and on the user-interface thread, while either may
    // take the events into the model: the set's published copy.
    return model_ != nullptr && transfers_ != nullptr && transfers_->CopyEvents(1).At(event).active;
}

bool DriveCommander::IsStopActive() const
{
    return IsEventActive(kEventStopActive);
}

bool DriveCommander::IsAbsolutePositionValid() const
{
    return IsEventActive(kEventAbsolutePositionValid);
}

bool DriveCommander::ClearLatchedEvent(std::size_t event)
{
    if (model_ == nullptr)
        return false;
    // A poll's release may be taking the events into the model on its worker: the set's lock keeps
    // it from putting the latch back before the cleared flag has reached the cache.
    const std::unique_lock<std::recursive_mutex> lock = transfers_->Lock();
    model_->GetStatus().events.At(event).inHistory = false;
    return transfers_->TransferToCache(drive::transfer::kEventsGroup, true, true);
}

bool DriveCommander::PresetPosition(double position)
{
    if (model_ == nullptr)
        return false;
    constexpr int group = drive::transfer::kPositionIndicationGroup;
    transfers_->EnsureTransfer(group);
    model_->GetStatus().positionIndication.presetPosition = position;
    if (!transfers_->TransferToCache(group, true, true))
        return false;
    std::unique_ptr<comm::ObjectRequester> requester;
    try {
        requester = CreateRequester();
    } catch (const std::runtime_error&) {
        return false;
    }
    drive::config::CacheEditor* editor = controller_->GetHostResources().GetCacheEditor();
    if (editor == nullptr)
        return false;
    if (!requester->TransferParameter(kAmplifierControl, 0, true, true))
        return false;
    // The drive takes the preset on the rising edge; the bit is cleared again
    // so that the next preset makes an edge of its own.
    const bool raised = editor->setField<unsigned short>(kAmplifierControl, 0, kPresetField, 1) &&
                        requester->TransferParameter(kAmplifierControl, 0, false, true);
    const bool lowered = editor->setField<unsigned short>(kAmplifierControl, 0, kPresetField, 0) &&
                         requester->TransferParameter(kAmplifierControl, 0, false, true);
    return raised && lowered;
}

bool DriveCommander::SoftwareStop()
{
    if (!ClearLatchedEvent(kEventSoftwareStop))
        return false;
    if (controller_->IsConnected()) {
        if (BridgeController* bridge = GetBridgeController())
            bridge->SetStop(true);
    }
    return true;
}

void DriveCommander::WaitMilliseconds(unsigned milliseconds)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // sleep_until may wake early on some systems; loop until the deadline has passed.
    while (Clock::now() < deadline)
        std::this_thread::sleep_until(deadline);
}

}  // namespace jov::motion::host::control
