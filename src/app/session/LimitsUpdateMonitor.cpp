#include "app/session/LimitsUpdateMonitor.h"

#include "config/cache/ObjectIds.h"
#include "app/session/DriveSession.h"
#include "app/session/ISessionShell.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "transfer/TransferSet.h"
#include "transfer/control/CurrentLoopTransfer.h"
#include "transfer/control/CurrentMonitorControlTransfer.h"
#include "transfer/electrical/FeedbackTransfer.h"
#include "transfer/electrical/MotorTransfer.h"
#include "transfer/electrical/PowerBoardTransfer.h"
#include "transfer/motion/PhaseDetectTransfer.h"
#include "transfer/status/CurrentIndicationTransfer.h"

#include <algorithm>
#include <array>
#include <memory>

namespace jov::setup::qor {
namespace {

using jov::mfcext::mvc::ISessionShell;
using jov::motion::drive::transfer::TransferSet;
namespace groups {
constexpr int kCurrentIndication = jov::motion::drive::transfer::kCurrentIndicationGroup;
constexpr int kCurrentLoop = jov::motion::drive::transfer::kCurrentLoopGroup;
constexpr int kCurrentMonitor = jov::motion::drive::transfer::kCurrentMonitorGroup;
constexpr int kFeedback = jov::motion::drive::transfer::kFeedbackGroup;
constexpr int kMotor = jov::motion::drive::transfer::kMotorGroup;
constexpr int kPhaseDetect = jov::motion::drive::transfer::kPhaseDetectGroup;
constexpr int kPowerBoard = jov::motion::drive::transfer::kPowerBoardGroup;
}  // namespace groups

// The peak-current object of the current-indication group, whose count sets the tolerance.
constexpr int kPeakCurrentObject = jov::motion::drive::config::kCurrentLoopConfig;
constexpr int kPeakCurrentParameter = 4;
// Drives after this protocol version have the current monitor whose levels follow the peak.
constexpr int kLastProtocolWithoutMonitorLevels = 22;

}  // namespace

LimitsUpdateMonitor::LimitsUpdateMonitor(jov::mfcext::mvc::DriveSession& session, ISessionShell& shell)
    : session_(session), shell_(shell)
{
    Subscribe();
}

LimitsUpdateMonitor::~LimitsUpdateMonitor()
{
    TransferSet::UnsubscribeEverywhere(this);
}

void LimitsUpdateMonitor::Subscribe()
{
    if (TransferSet* transfers = session_.GetTransferSet()) {
        constexpr std::array<int, 3> kGroups{groups::kMotor, groups::kCurrentIndication, groups::kFeedback};
        transfers->Subscribe(this, kGroups);
    }
}

bool LimitsUpdateMonitor::OnTransferredToCache(int groupId)
{
    switch (groupId) {
        case groups::kMotor: return MotorChanged();
        case groups::kCurrentIndication: return UpdatePhaseDetectCurrent();
        case groups::kFeedback: return FeedbackChanged();
        default: return true;
    }
}

bool LimitsUpdateMonitor::OnTransferredFromCache(int groupId)
{
    return groupId == groups::kMotor ? MotorChanged() : true;
}

bool LimitsUpdateMonitor::MotorChanged()
{
    // Both run whatever the first answers.
    const bool current = UpdateCurrentLimits();
    const bool phaseDetect = UpdatePhaseDetectCurrent();
    return current && phaseDetect;
}

bool LimitsUpdateMonitor::FeedbackChanged()
{
    // A new feedback may serve the command sources: their groups follow it.
    TransferSet* transfers = session_.GetTransferSet();
    return transfers == nullptr || transfers->CommandTransfersToCache();
}

bool LimitsUpdateMonitor::UpdateCurrentLimits()
{
    TransferSet* transfers = session_.GetTransferSet();
    const auto reference = session_.GetDriveModel0();
    const auto working = session_.GetDriveModel1();
    if (transfers == nullptr || reference == nullptr || working == nullptr)
        return true;
    for (int group : {groups::kCurrentIndication, groups::kCurrentLoop, groups::kMotor, groups::kCurrentMonitor})
        transfers->EnsureTransfer(group);

    const auto& motor = reference->GetElectrical().GetMotor();
    auto& limits = working->GetStatus().currentIndication;
    auto& monitor = working->GetControl().currentMonitor;
    double step = 0, min = 0, max = 0;
    transfers->GetValueInfo(groups::kCurrentIndication, kPeakCurrentObject, kPeakCurrentParameter, step, min, max);
    // Limits within half a count of a rating are the rating.
    const double tolerance = step / 2.0;

    bool peakChanged = false;
    if (limits.peakLimit - motor.peakCurrent > tolerance) {
        limits.peakLimit = motor.peakCurrent;
        peakChanged = true;
    }
    const auto* resources = session_.GetHostResources();
    const bool monitorFollows = peakChanged && resources != nullptr &&
                                resources->GetProtocolIndex() > kLastProtocolWithoutMonitorLevels &&
                                monitor.IsEnabled();
    if (monitorFollows) {
        for (double* level : {&monitor.faultEnableLevel, &monitor.warningEnableLevel, &monitor.warningDisableLevel})
            if (*level - limits.peakLimit > tolerance)
                *level = limits.peakLimit;
    }
    bool continuousChanged = false;
    const double cap = std::min(motor.continuousCurrent, motor.peakCurrent);
    if (limits.continuousLimit - cap > tolerance) {
        limits.continuousLimit = cap;
        continuousChanged = true;
    }
    if (!peakChanged && !continuousChanged)
        return true;
    if (!transfers->TransferToCache(groups::kCurrentIndication, true, false))
        return false;
    if (monitorFollows && !transfers->TransferToCache(groups::kCurrentMonitor, true, false))
        return false;
    shell_.MessageBox("Current limits were adjusted to match the motor's ratings.", ISessionShell::Buttons::Ok,
                      ISessionShell::Icon::Information);
    return true;
}

bool LimitsUpdateMonitor::UpdatePhaseDetectCurrent()
{
    TransferSet* transfers = session_.GetTransferSet();
    const auto reference = session_.GetDriveModel0();
    const auto working = session_.GetDriveModel1();
    if (transfers == nullptr || reference == nullptr || working == nullptr)
        return true;
    for (int group : {groups::kCurrentIndication, groups::kPowerBoard, groups::kPhaseDetect})
        transfers->EnsureTransfer(group);

    const double board = reference->GetElectrical().GetPowerBoard().ratedContinuousCurrent;
    const double peak = reference->GetStatus().currentIndication.peakLimit;
    auto& phaseDetect = working->GetMotion().phaseDetect;
    const double current = phaseDetect.GetMaxCurrent();
    const char* message = nullptr;
    double reduced = current;
    if (peak <= board) {
        if (current > peak) {
            reduced = peak;
            message = "Phase Detect maximum current was reduced to motor peak current.";
        }
    } else if (current > board) {
        reduced = board;
        message = "Phase Detect maximum current was reduced to power board continuous current limit.";
    }
    if (message == nullptr)
        return true;
    phaseDetect.SetMaxCurrent(reduced);
    shell_.MessageBox(message, ISessionShell::Buttons::Ok, ISessionShell::Icon::Information);
    return transfers->TransferToCache(groups::kPhaseDetect, true, false);
}

}  // namespace jov::setup::qor
