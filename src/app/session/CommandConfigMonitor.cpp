#include "app/session/CommandConfigMonitor.h"

#include "app/session/DriveSession.h"
#include "app/session/ISessionShell.h"
#include "control/commanders/PhaseDetectCommander.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/SupervisorState.h"
#include "transfer/TransferSet.h"
#include "transfer/control/DriveConfigurationTransfer.h"
#include "transfer/status/EventTransfers.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <string>

namespace jov::setup::qor {
namespace {

using jov::mfcext::mvc::ISessionShell;
using jov::motion::drive::transfer::TransferSet;
namespace supervisor = jov::motion::host::supervisor;

constexpr int kSessionLink = 1;
using jov::motion::drive::transfer::kDriveConfigurationGroup;
using jov::motion::drive::transfer::kEventsGroup;
// The basic configuration a drive returns to when a commissioning mode is left.
constexpr jov::motion::host::ModeConfiguration kIdleRequest{2, 5, 1, 0, 4};

std::atomic<bool> bridgeQuestionSuppressed{false};

// A motion mode the change would disturb, and how it is left.
struct ActiveMode {
    int mode;
    const char* name;
    bool bridgeWording;  // the question also says the bridge goes off
    bool backToIdle;     // left by configuring the idle request, else by switching the supervisor off
};

constexpr std::array<ActiveMode, 7> kActiveModes{{
    {supervisor::kTestMode, "Waveform Generation", true, false},
    {supervisor::kPvt, "PVT Generation", true, false},
    {supervisor::kTestModeShaped, "Flux Tuning", false, true},
    {supervisor::kCommutation, "Auto Commutation", false, true},
    {supervisor::kHoming, "Homing", false, false},
    {supervisor::kMotionEngine, "the Motion Engine", false, false},
    {supervisor::kJog, "Jogging", false, false},
}};

const ActiveMode* FindActiveMode(int mode)
{
    for (const ActiveMode& entry : kActiveModes)
        if (entry.mode == mode)
            return &entry;
    return nullptr;
}

std::string Format(const char* pattern, const char* name)
{
    std::string text = pattern;
    for (std::size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 1))
        text.replace(at, 2, name);
    return text;
}

bool BridgeEnabled(jov::motion::host::control::BridgeController& bridge)
{
    bool enabled = false, positiveClear = false, negativeClear = false;
    return bridge.ReadBridgeState(enabled, positiveClear, negativeClear) && enabled;
}

}  // namespace

CommandConfigMonitor::CommandConfigMonitor(jov::mfcext::mvc::DriveSession& session, ISessionShell& shell)
    : SessionGroupMonitor(session, shell, std::array{kDriveConfigurationGroup})
{
    Subscribe();
}

CommandConfigMonitor::~CommandConfigMonitor()
{
    TransferSet::UnsubscribeEverywhere(this);
}

void CommandConfigMonitor::SuppressBridgeQuestion(bool suppress)
{
    bridgeQuestionSuppressed = suppress;
}

bool CommandConfigMonitor::IsBridgeQuestionSuppressed()
{
    return bridgeQuestionSuppressed;
}

bool CommandConfigMonitor::OnTransferChanged(int groupId)
{
    if (groupId != kDriveConfigurationGroup || !session_.IsConnected())
        return true;
    return Veto();
}

bool CommandConfigMonitor::Veto()
{
    using Buttons = ISessionShell::Buttons;
    using Icon = ISessionShell::Icon;
    {
        jov::motion::host::control::PhaseDetectCommander phaseDetect(session_.GetDriveController());
        if (phaseDetect.IsPhaseDetecting()) {
            shell_.MessageBox("Cannot make this change while Phase Detect is asserted.  Please allow the routine to "
                              "finish first.",
                              Buttons::Ok, Icon::Warning);
            return false;
        }
    }
    jov::motion::host::ChannelResources* link = session_.GetLink(kSessionLink);
    if (link == nullptr)
        return true;
    auto& modes = link->GetModeController();
    auto& bridge = link->GetBridgeController();
    modes.RefreshSupervisor();
    {
        jov::motion::host::ModeConfiguration configuration = kIdleRequest;
        int reported = supervisor::kNone;
        std::uint16_t status = 0;
        modes.ReadSupervisorStatus(configuration, reported, status);
    }
    // The supervisor this program started, else the one the drive reports running.
    const int mode = modes.GetActiveSupervisor();

    if (const ActiveMode* active = FindActiveMode(mode)) {
        const char* pattern = active->bridgeWording && BridgeEnabled(bridge)
                                  ? "QOR must disable the bridge and exit %s to change the configuration.\n"
                                    "Do you wish to disable %s?"
                                  : "QOR must exit %s to change the configuration.\nDo you wish to disable %s?";
        if (shell_.MessageBox(Format(pattern, active->name), Buttons::YesNo, Icon::Warning,
                              Format("Exit %s", active->name)) != ISessionShell::kYes)
            return false;
        bridge.SetEnable(false);
        bool left = false;
        if (active->backToIdle) {
            left = modes.ConfigureSupervisor(kIdleRequest, 0);
        } else {
            const bool off = modes.EnableSupervisor(false);
            const bool deactivated = modes.DeactivateSupervisor();
            left = off && deactivated;
        }
        if (!left)
            shell_.MessageBox("Failed to disable the active mode supervisor", Buttons::Ok, Icon::Error,
                              "Drive Configuration Validation");
        modes.RefreshSupervisor();
        if (TransferSet* transfers = session_.GetTransferSet()) {
            transfers->EnsureTransfer(kEventsGroup);
            transfers->ExchangeTransfer(kEventsGroup, true);
        }
        if (!left)
            return false;
    }

    if (!bridgeQuestionSuppressed && BridgeEnabled(bridge)) {
        if (shell_.MessageBox("The bridge will be disabled to apply changes.", Buttons::OkCancel, Icon::Warning,
                              "Disable Bridge Confirmation") != ISessionShell::kOk)
            return false;
        bridge.SetEnable(false);
    }
    bridgeQuestionSuppressed = false;
    return true;
}

}  // namespace jov::setup::qor
