/*
 * Pulls a session's current, temperature, velocity and phase-detect limits back within what the
 * motor and the power board allow, and tells the user about each correction. The two OnTransferred
 * methods are the entry points: a motor transfer in either direction refreshes the units and runs
 * all four updates, while a current-indication or feedback transfer to the cache starts a smaller
 * follow-up. The updates take the ratings from drive model 0, correct the values in drive model 1
 * and write a group with TransferToCache only when a value was out of bounds. An update with no
 * transfer set or model to work on answers true; false means that a write or reload failed.
 */
#include "app/session/LimitsUpdateMonitor.h"

#include "config/cache/ObjectIds.h"
#include "app/session/CUserUnitsTranslation.h"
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
#include "transfer/status/TemperatureIndicationTransfer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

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
constexpr int kTemperature = jov::motion::drive::transfer::kTemperatureIndicationGroup;
constexpr int kVelocity = jov::motion::drive::transfer::kVelocityIndicationGroup;
}  // namespace groups

// The peak-current object of the current-indication group, whose count sets the tolerance.
constexpr int kPeakCurrentObject = jov::motion::drive::config::kCurrentLoopConfig;
constexpr int kPeakCurrentParameter = 4;
// Drives after this protocol version have the current monitor whose levels follow the peak, and
// keep one temperature level (the thermal regulator) instead of a disable and an enable level.
constexpr int kLastProtocolWithoutMonitorLevels = 22;
// The velocity-limit object whose count sets the velocity tolerance, and the least tolerance.
constexpr int kVelocityLimitObject = 51;
// Acts as a floor under the scaled count: with a step of 0 the tolerance would be 0, and rounding
// in the unit conversion alone could pass for an excess.
constexpr double kLeastVelocityTolerance = 1e-5;
// The drive-level source of the velocity-loop feedback, whose calibration scales the limits.
constexpr int kVelocityFeedbackSource = 4;

// Decides by the family the dynamics report, not by their C++ type. UpdateCurrentLimits still
// casts afterwards, and a failed cast makes it treat the motor as a non-induction one.
bool IsInduction(const jov::motion::drive::model::electrical::Motor& motor)
{
    return motor.GetDynamics().GetFamily() == jov::motion::drive::model::electrical::MotorDynamics::kInduction;
}

}  // namespace

// The groups handed to the base are the same three that OnTransferredToCache has a case for; keep
// the two lists in step.
LimitsUpdateMonitor::LimitsUpdateMonitor(jov::mfcext::mvc::DriveSession& session, ISessionShell& shell)
    : SessionGroupMonitor(session, shell, std::array{groups::kMotor, groups::kCurrentIndication, groups::kFeedback})
{
    // Subscribing waits for the constructor body, when the base is complete and a virtual callback
    // already reaches this class's overrides.
    Subscribe();
}

LimitsUpdateMonitor::~LimitsUpdateMonitor()
{
    // Must happen while this object is still whole: a subscription left behind would keep a
    // pointer to a destroyed monitor. The call takes only the subscriber, so it does not depend on
    // the session still having a transfer set.
    TransferSet::UnsubscribeEverywhere(this);
}

bool LimitsUpdateMonitor::OnTransferredToCache(int groupId)
{
    switch (groupId) {
        case groups::kMotor: return MotorChanged();
        case groups::kCurrentIndication: return UpdatePhaseDetectCurrent();
        case groups::kFeedback: return FeedbackChanged();
        // A group without a rule here is not a failure.
        default: return true;
    }
}

bool LimitsUpdateMonitor::OnTransferredFromCache(int groupId)
{
    // In this direction only the motor group has consequences; any other group is answered with
    // true.
    return groupId == groups::kMotor ? MotorChanged() : true;
}

bool LimitsUpdateMonitor::MotorChanged()
{
    // Comes first because UpdateVelocityLimits converts the motor's speed through the same
    // translation and needs current units.
    RefreshUnits();
    // All run whatever the others answer.
    const bool current = UpdateCurrentLimits();
    const bool temperature = UpdateTemperatureLimits();
    const bool velocity = UpdateVelocityLimits();
    const bool phaseDetect = UpdatePhaseDetectCurrent();
    // The answers are collected beforehand because joining the calls themselves with && would skip
    // the rest after the first false.
    return current && temperature && velocity && phaseDetect;
}

bool LimitsUpdateMonitor::FeedbackChanged()
{
    // A new feedback may serve the command sources: their groups follow it, and the drive may
    // have answered it in its storage.
    TransferSet* transfers = session_.GetTransferSet();
    // Without a transfer set this step is skipped, but the storage is still reloaded below.
    if (transfers != nullptr && !transfers->CommandTransfersToCache())
        return false;
    if (!session_.ReloadMotionStorage() || !session_.ReloadStorageArea())
        return false;
    // Reached only after the command groups and both storages were read again, so the units are
    // not refreshed from a half-finished reload.
    RefreshUnits();
    return true;
}

void LimitsUpdateMonitor::RefreshUnits()
{
    if (auto translation = GetUserUnitsTranslation(&session_))
        translation->refreshUnitsTransfers();
}

void LimitsUpdateMonitor::Tell(const char* text)
{
    shell_.MessageBox(text, ISessionShell::Buttons::Ok, ISessionShell::Icon::Information);
}

// Corrects the loop value, the peak limit, the monitor levels and the continuous limit in that
// order, since the monitor levels depend on the final peak. Limits are changed in the working
// model first and written together at the end.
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
    // Only the step is used; min and max are there because the call fills them too.
    transfers->GetValueInfo(groups::kCurrentIndication, kPeakCurrentObject, kPeakCurrentParameter, step, min, max);
    // Limits within half a count of a rating are the rating.
    const double tolerance = step / 2.0;

    // An induction motor needs at least its no-load current, and no more than its rated line
    // current continuously.
    const auto* induction =
        IsInduction(motor)
            ? dynamic_cast<const jov::motion::drive::model::electrical::MotorInductionDynamics*>(&motor.GetDynamics())
            : nullptr;
    // An induction motor: the current loop's value in object 131 (parameter 4) stays below the
    // motor's third rating, at 90 % of it. The current loop is written first; when that fails no
    // limit is written after it.
    bool loopWritten = true;
    auto& loop = working->GetControl().currentLoop;
    // Only a value above the rating is touched: with a rating of 100, 120 becomes 90, while 95
    // stays.
    if (induction != nullptr && induction->ratedNoLoadSpeed < loop.fifthValue) {
        loop.fifthValue = 0.9 * induction->ratedNoLoadSpeed;
        loopWritten = transfers->TransferToCache(groups::kCurrentLoop, true, false);
    }
    bool peakChanged = false;
    // With a step of 0.01 the tolerance is 0.005, so a limit of 12 against a motor peak of 10
    // becomes 10, while 10.004 is left alone.
    if (limits.peakLimit - motor.peakCurrent > tolerance) {
        limits.peakLimit = motor.peakCurrent;
        peakChanged = true;
    }
    // Checked after the ceiling, so the no-load current wins when the two conflict.
    if (induction != nullptr && induction->noLoadCurrent - limits.peakLimit > tolerance) {
        limits.peakLimit = induction->noLoadCurrent;
        peakChanged = true;
    }
    const auto* resources = session_.GetHostResources();
    // The monitor is left alone when the peak did not move, the protocol is unknown or the monitor
    // is disabled. Protocol index 22 is still excluded; 23 is the first to qualify.
    const bool monitorFollows = peakChanged && resources != nullptr &&
                                resources->GetProtocolIndex() > kLastProtocolWithoutMonitorLevels &&
                                monitor.IsEnabled();
    if (monitorFollows) {
        // Levels are only ever lowered: with a new peak of 10, a level of 12 becomes 10 and a
        // level of 7 stays.
        for (double* level : {&monitor.faultEnableLevel, &monitor.warningEnableLevel, &monitor.warningDisableLevel})
            if (*level - limits.peakLimit > tolerance)
                *level = limits.peakLimit;
    }
    bool continuousChanged = false;
    // An induction motor rated 6 continuous and 5 line current gives a cap of 5; another motor
    // rated 6 continuous and 10 peak gives 6.
    const double cap =
        std::min(motor.continuousCurrent, induction != nullptr ? induction->ratedLineCurrent : motor.peakCurrent);
    if (limits.continuousLimit - cap > tolerance) {
        limits.continuousLimit = cap;
        continuousChanged = true;
    }
    if (induction != nullptr && induction->noLoadCurrent - limits.continuousLimit > tolerance) {
        limits.continuousLimit = induction->noLoadCurrent;
        continuousChanged = true;
    }
    // A correction of the loop value alone ends here, without a message to the user.
    if (!peakChanged && !continuousChanged)
        return loopWritten;
    if (!loopWritten || !transfers->TransferToCache(groups::kCurrentIndication, true, false))
        return false;
    // The monitor is written only after the peak its levels were fitted to has been written.
    if (monitorFollows && !transfers->TransferToCache(groups::kCurrentMonitor, true, false))
        return false;
    Tell("Current limits were adjusted to match the motor's ratings.");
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
    // This is the limit set in the current-indication group, not the motor's rating, which is why
    // a transfer of that group alone leads to this check.
    const double peak = reference->GetStatus().currentIndication.peakLimit;
    auto& phaseDetect = working->GetMotion().phaseDetect;
    const double current = phaseDetect.GetMaxCurrent();
    const char* message = nullptr;
    double reduced = current;
    // The smaller of the two bounds applies, without a tolerance. Peak 8, board 10 and current 9
    // give 8; peak 12, board 10 and current 11 give 10.
    if (peak <= board) {
        if (current > peak) {
            reduced = peak;
            message = "Phase Detect maximum current was reduced to motor peak current.";
        }
    } else if (current > board) {
        reduced = board;
        message = "Phase Detect maximum current was reduced to power board continuous current limit.";
    }
    // The message doubles as the flag that a bound was exceeded.
    if (message == nullptr)
        return true;
    phaseDetect.SetMaxCurrent(reduced);
    Tell(message);
    return transfers->TransferToCache(groups::kPhaseDetect, true, false);
}

bool LimitsUpdateMonitor::UpdateTemperatureLimits()
{
    TransferSet* transfers = session_.GetTransferSet();
    const auto reference = session_.GetDriveModel0();
    const auto working = session_.GetDriveModel1();
    const auto* resources = session_.GetHostResources();
    if (transfers == nullptr || reference == nullptr || working == nullptr || resources == nullptr ||
        resources->GetProtocolIndex() > kLastProtocolWithoutMonitorLevels)
        return true;
    for (int group : {groups::kMotor, groups::kTemperature})
        transfers->EnsureTransfer(group);
    // A motor that names no maximum sets no bound; the levels are in the user's unit.
    const auto maxCelsius = jov::motion::drive::transfer::status::TemperatureIndicationTransfer::MotorMaxCelsius(
        reference->GetElectrical().GetMotor());
    if (!maxCelsius)
        return true;
    // Converted before comparing, because a Celsius maximum cannot be measured against levels held
    // in another unit.
    const double max = working->GetApplication().workingUnits.TemperatureToUser(*maxCelsius);
    auto& settings = working->GetStatus().temperatureIndication;
    const double first = settings.GetDisableLevel();
    const double second = settings.GetEnableLevel();
    // The two levels keep their distance: the higher one comes down to the maximum.
    const double apart = second - first;
    // Testing the higher level is enough, as the other one lies at or below it.
    if ((apart > 0.0 && second <= max) || (apart <= 0.0 && first <= max))
        return true;
    // With a maximum of 90, disable 80 and enable 100 are 20 apart and become 70 and 90; disable
    // 100 and enable 80 become 90 and 70.
    settings.SetDisableLevel(apart > 0.0 ? max - apart : max);
    settings.SetEnableLevel(apart > 0.0 ? max : max + apart);
    if (!transfers->TransferToCache(groups::kTemperature, false, false))
        return false;
    Tell("Temperature limits were adjusted to match the motor's operating limit.");
    return true;
}

bool LimitsUpdateMonitor::UpdateVelocityLimits()
{
    TransferSet* transfers = session_.GetTransferSet();
    const auto reference = session_.GetDriveModel0();
    const auto working = session_.GetDriveModel1();
    const auto translation = GetUserUnitsTranslation(&session_);
    if (transfers == nullptr || reference == nullptr || working == nullptr || translation == nullptr)
        return true;
    for (int group : {groups::kMotor, groups::kVelocity})
        transfers->EnsureTransfer(group);
    const double scale =
        reference->GetSourceScale(kVelocityFeedbackSource, jov::motion::drive::model::DriveModel::kDriveLevel);
    // A motor whose speed cannot be told in drive units sets no bound.
    const double motorMax = translation->motorVelocityToDrive(reference->GetElectrical().GetMotor().maxSpeed);
    // Written as a negated comparison so that a NaN is turned away together with zero and negative
    // speeds.
    if (!(motorMax > 0.0))
        return true;
    const double max = motorMax * scale;
    double step = 0, min = 0, highest = 0;
    transfers->GetValueInfo(groups::kVelocity, kVelocityLimitObject, 0, step, min, highest);
    // The step is multiplied by the same scale as the maximum, so that the tolerance is in the
    // unit of the limits.
    const double tolerance = std::max(step * scale, kLeastVelocityTolerance);
    auto& limits = working->GetStatus().velocityIndication;
    bool changed = false;
    // The negative limit may be kept as a negative number: its size is what the motor bounds.
    for (double* limit : {&limits.overSpeedLimit, &limits.positiveVelocityLimit, &limits.negativeVelocityLimit}) {
        // With a maximum of 3000, a limit of -3500 exceeds it by 500 and becomes -3000; copysign
        // keeps the direction.
        if (std::fabs(*limit) - max > tolerance) {
            *limit = std::copysign(max, *limit);
            changed = true;
        }
    }
    if (!changed)
        return true;
    // One write covers all three limits, and the user is told only once it has succeeded.
    if (!transfers->TransferToCache(groups::kVelocity, false, false))
        return false;
    Tell("Velocity limits were adjusted to match the motor's Max Speed.");
    return true;
}

}  // namespace jov::setup::qor
