/*
 * Sets a motor's commutation current and electrical angle through one of two engines that share an
 * interface. The classic engine writes the current as a fraction of the power board's rated peak
 * and makes the angle from a DC or sawtooth waveform, which it puts in the model before
 * transferring the waveform group. The other engine writes actions, current, angle and ramp times
 * to a single commander object through WriteCommander. In both, a parameter value goes into the
 * cache editor first and is transferred only if the editor took it.
 */
#include "control/commanders/commutation/CommutationEngines.h"

#include "comm/ISDOErrorPolicy.h"
#include "config/cache/CacheEditor.h"
#include "control/controller/DriveController.h"
#include "control/resources/ChannelResources.h"
#include "control/resources/HostResources.h"
#include "model/DriveModel.h"
#include "model/status/Waveform.h"
#include "transfer/TransferSet.h"
#include "transfer/electrical/PowerBoardTransfer.h"
#include "transfer/status/CurrentIndicationTransfer.h"
#include "transfer/status/WaveformTransfer.h"

#include <cmath>
#include <exception>
#include <numbers>

namespace jov::motion::host::control {

namespace commutation {

// Zero stands for an unknown scale: a null model and a NaN, infinite, zero or negative rating all
// give 0, so callers test for 0 alone before they divide.
double CurrentScale(const drive::model::DriveModel* model)
{
    if (model == nullptr)
        return 0;
    const double scale = model->GetElectrical().GetPowerBoard().ratedPeakCurrent;
    return std::isfinite(scale) && scale > 0 ? scale : 0;
}

// The status is ignored on a clone, so the link's own policy keeps reporting it. Without a link,
// or without a policy to clone, the result is null.
std::unique_ptr<comm::ISDOErrorPolicy> TolerantPolicy(DriveController* controller)
{
    HostResources& resources = controller->GetHostResources();
    ChannelResources* link = resources.GetLink(resources.SelectLink(0));
    if (link == nullptr)
        return nullptr;
    std::unique_ptr<comm::ISDOErrorPolicy> policy = link->ClonePolicy();
    if (policy != nullptr)
        policy->Ignore(kApplicationErrorStatus);
    return policy;
}

drive::config::CacheEditor* EditorOf(DriveController* controller)
{
    return controller->GetHostResources().GetCacheEditor();
}

}  // namespace commutation

using drive::model::status::DCWave;
using drive::model::status::SawtoothWave;
using drive::model::status::Waveform;
namespace groups = drive::transfer;

// --- classic engine

bool CommutationEngine::WriteCurrentFraction(comm::ObjectRequester& requester, double fraction)
{
    drive::config::CacheEditor* editor = commutation::EditorOf(GetController());
    return editor != nullptr &&
           editor->setValue<double>(commutation::kRegisterControl, commutation::kRegisterCurrentParameter, fraction) &&
           requester.TransferParameter(commutation::kRegisterControl, commutation::kRegisterCurrentParameter, false,
                                       true);
}

bool CommutationEngine::SetCurrent(double amperes)
{
    const double scale = commutation::CurrentScale(GetDriveModel());
    if (GetDriveModel() == nullptr || commutation::EditorOf(GetController()) == nullptr)
        return false;
    // Without a full scale no fraction can be computed; only zero current is known.
    if (scale == 0 && amperes != 0)
        return false;
    try {
        std::unique_ptr<comm::ObjectRequester> requester = CreateRequester();
        // With a rated peak of 20 A, 5 A goes out as 0.25.
        return WriteCurrentFraction(*requester, scale == 0 ? 0.0 : amperes / scale);
    } catch (const std::exception&) {
        return false;
    }
}

bool CommutationEngine::Energize(const std::atomic<bool>* abort, double amperes, std::uint8_t)
{
    if (!SetCurrent(0))
        return false;
    GetTransferSet()->EnsureTransfer(drive::transfer::kPowerBoardGroup);
    GetTransferSet()->EnsureTransfer(groups::kCurrentIndicationGroup);
    // The rating is read after the power board group has been ensured; a scale of 0 skips the
    // ramp, since no step can be computed.
    const double scale = commutation::CurrentScale(GetDriveModel());
    bool failed = scale == 0;
    if (!failed) {
        // For 9 A on an 18 A board the target is 0.5: each step adds about 0.0139 and step 36
        // writes 0.5. At 50 ms a step the ramp takes at least 1.8 s.
        const double step = amperes / scale / kRampSteps;
        try {
            std::unique_ptr<comm::ObjectRequester> requester = CreateRequester();
            for (int i = 1; i <= kRampSteps && !failed; ++i) {
                if (abort != nullptr && abort->load())
                    failed = true;
                else
                    failed = !WriteCurrentFraction(*requester, i * step);
                WaitMilliseconds(kRampStepMilliseconds);
            }
        } catch (const std::exception&) {
            failed = true;
        }
    }
    // An abort, a refused write, an exception and an unknown scale all end here, with zero written
    // as the last current.
    if (failed) {
        SetCurrent(0);
        return false;
    }
    return true;
}

bool CommutationEngine::Sweep(bool up, double period)
{
    drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr)
        return false;
    SawtoothWave wave;
    wave.SetTarget(Waveform::kCommutation);
    wave.SetAmplitude(commutation::kSweepAmplitude);
    // With the offset equal to the amplitude the wave runs from 0 to about 6.277 rad, just short
    // of a full turn (6.283).
    wave.SetOffset(commutation::kSweepAmplitude);
    wave.SetSymmetry(up ? 1.0 : 0.0);
    wave.SetShapeParameter2(up ? 1.0 : 0.0);
    wave.SetShapeParameter1(up ? 0.0 : 1.0);
    wave.SetPeriod(period);
    model->GetStatus().SetWaveform(&wave);
    return GetTransferSet()->TransferToCache(groups::kWaveformGroup, true, false);
}

bool CommutationEngine::SweepAngleDown(double period)
{
    return Sweep(false, period);
}

bool CommutationEngine::SweepAngleUp(double period)
{
    return Sweep(true, period);
}

bool CommutationEngine::SetAngle(double degrees)
{
    drive::model::DriveModel* model = GetDriveModel();
    if (model == nullptr)
        return false;
    GetTransferSet()->EnsureTransfer(groups::kWaveformGroup);
    DCWave wave;
    wave.SetTarget(Waveform::kCommutation);
    wave.SetOffset(degrees * std::numbers::pi / 180.0);
    model->GetStatus().SetWaveform(&wave);
    return GetTransferSet()->TransferToCache(groups::kWaveformGroup, false, true);
}

// --- engine of the drive's commutation commander

template <typename T>
bool AdvCommutationEngine::WriteCommander(int parameter, T value, bool wait)
{
    drive::config::CacheEditor* editor = commutation::EditorOf(GetController());
    if (editor == nullptr)
        return false;
    try {
        std::unique_ptr<comm::ObjectRequester> requester = CreateRequester();
        // T selects the type the editor stores: 16 bits for an action, 32 for the packed times, a
        // double for current and angle.
        return editor->setValue<T>(commutation::kCommanderObject, parameter, value) &&
               requester->TransferParameter(commutation::kCommanderObject, parameter, false, wait,
                                            commutation::TolerantPolicy(GetController()));
    } catch (const std::exception&) {
        return false;
    }
}

bool AdvCommutationEngine::SendAction(std::uint16_t action)
{
    return WriteCommander<std::uint16_t>(commutation::kCommanderActionParameter, action, true);
}

bool AdvCommutationEngine::SetTimes(double currentSeconds, double angleSeconds)
{
    currentTime_ = currentSeconds;
    angleTime_ = angleSeconds;
    // Each half holds whole milliseconds; a time that does not fit is refused
    // rather than wrapped into a short one.
    const double currentMs = std::trunc(currentSeconds * 1000);
    const double angleMs = std::trunc(angleSeconds * 1000);
    // Written as a negated range so that NaN, which fails every comparison, is refused too. The
    // longest time that fits is 65.535 s.
    if (!(currentMs >= 0 && currentMs <= 0xFFFF && angleMs >= 0 && angleMs <= 0xFFFF))
        return false;
    // For 2.0 s and 3.6 s the halves are 2000 (0x07D0) and 3600 (0x0E10), which gives 0x0E1007D0.
    const auto word = static_cast<std::uint32_t>(currentMs) | static_cast<std::uint32_t>(angleMs) << 16;
    return WriteCommander<std::uint32_t>(commutation::kCommanderTimesParameter, word, false);
}

bool AdvCommutationEngine::SetCurrent(double amperes)
{
    const double scale = commutation::CurrentScale(GetDriveModel());
    if (scale == 0 && amperes != 0)
        return false;
    return WriteCommander<double>(commutation::kCommanderCurrentParameter, scale == 0 ? 0.0 : amperes / scale, true);
}

// Takes nothing from its arguments: the level is the one last given to SetCurrentLevel, which has
// to be called first or the current written is 0.
bool AdvCommutationEngine::Energize(const std::atomic<bool>*, double, std::uint8_t)
{
    if (!SetTimes(kCurrentRampSeconds, kEnergizeAngleSeconds)) {
        SetCurrent(0);
        return false;
    }
    if (SetCurrent(currentLevel_))
        return true;
    // A refused current may mean an action is still running, so that action is ended and the
    // current is tried once more after a pause.
    SendAction(kEndAction);
    WaitMilliseconds(kRetryMilliseconds);
    if (SetCurrent(currentLevel_))
        return true;
    // Stop the commander on the drive, so no current is left ramping.
    SendAction(kReset);
    WaitMilliseconds(kRetryMilliseconds);
    SendAction(kFinish);
    WaitMilliseconds(2 * kRetryMilliseconds);
    return false;
}

bool AdvCommutationEngine::SweepAngleDown(double period)
{
    // Each step runs only if the one before succeeded, so a sweep never starts with old ramp
    // times. The period becomes the angle ramp time and falls under the limit in SetTimes.
    const bool ended = SendAction(kEndAction);
    const bool timed = ended && SetTimes(kCurrentRampSeconds, period);
    return timed && SendAction(kSweepDown);
}

bool AdvCommutationEngine::SweepAngleUp(double period)
{
    const bool ended = SendAction(kEndAction);
    const bool timed = ended && SetTimes(kCurrentRampSeconds, period);
    return timed && SendAction(kSweepUp);
}

bool AdvCommutationEngine::SetAngle(double degrees)
{
    // GetAngle reports the requested angle even if the write below fails. The commander counts in
    // turns: 90 degrees is sent as 0.25.
    angle_ = degrees;
    return WriteCommander<double>(commutation::kCommanderAngleParameter, degrees / 360.0, false);
}

bool AdvCommutationEngine::MoveField(double fromDegrees, double toDegrees)
{
    // Going from 30 to 120 degrees writes 0.25 of a turn, and going back writes -0.25.
    angle_ = toDegrees;
    // The target must be in place before the move starts.
    return WriteCommander<double>(commutation::kCommanderAngleParameter, (toDegrees - fromDegrees) / 360.0, true) &&
           SendAction(kMoveToAngle);
}

bool AdvCommutationEngine::StoreAngle(double degrees)
{
    angle_ = degrees;
    return true;
}

}  // namespace jov::motion::host::control
