/*
 * Carries the phase-detection limits of the commutation feedback between the drive, the parameter
 * cache and the reference and working model copies. Which object holds them is not fixed: it is
 * resolved from the commutation source of the selected copy, so a copy has to be selected before
 * the object is looked up or a value is scaled. FromCache and ToCache do nothing with the limits
 * when the resolved object is not one of the two incremental-encoder objects. The same scales
 * serve loading, storing and display, and depend on the motor and the power board in the model.
 */
#include "transfer/motion/PhaseDetectTransfer.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "transfer/FeedbackObject.h"
#include "transfer/ValueStore.h"

#include <numbers>

namespace jov::motion::drive::transfer::motion {

namespace {

// Drive-level source slot of the commutation feedback.
constexpr int kCommutationSource = 6;
// These parameter numbers hold for both incremental-encoder objects, so one set serves whichever
// of them is resolved.
constexpr int kMotionMode = 11;
constexpr int kMaxMotion = 12;
constexpr int kMaxCurrent = 13;
constexpr int kTimeLimit = 14;
constexpr double kTimeLimitUnit = 0.001;
// The current-loop object's phase-detect control, which only the first protocol version has.
using jov::motion::drive::config::kCurrentLoopConfig;
constexpr int kPhaseDetectControl = 40;
// Motion mode 1 lets phase detection move the motor by up to half an electrical cycle.
constexpr std::int32_t kFullMotionMode = 1;
// In any other motion mode the limit stays just below half a cycle: 0.95 × π is about 2.985 rad
// instead of 3.142.
constexpr double kRestrictedMotionShare = 0.95;

using PhaseDetectGetter = double (model::PhaseDetect::*)() const;
using PhaseDetectSetter = void (model::PhaseDetect::*)(double);

}  // namespace

PhaseDetectTransfer::PhaseDetectTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kPhaseDetectGroup, host)
{}

model::PhaseDetect& PhaseDetectTransfer::Record(int copy) const
{
    return GetModel(copy).GetMotion().phaseDetect;
}

// The answer follows the selected copy. If the commutation source has been edited in copy 1, the
// two copies can resolve to different objects.
int PhaseDetectTransfer::FeedbackObject()
{
    return ResolveFeedbackObject(GetDrive(), GetSelectedModelIndex(), kCommutationSource).objectId;
}

bool PhaseDetectTransfer::IsEncoderObject(int objectId)
{
    return objectId == kIncrementalFeedbackObject1 || objectId == kIncrementalFeedbackObject2;
}

// Gives the model value of one stored count or unit. Objects other than the two encoder objects,
// and parameters without a unit such as the motion mode, get 1.0.
double PhaseDetectTransfer::GetScale(int objectId, int parameter)
{
    if (!IsEncoderObject(objectId))
        return 1.0;
    model::DriveModel& selected = GetSelectedModel();
    switch (parameter) {
        case kMaxMotion: {
            const config::FixedPointFormat* format = GetFormat(objectId, parameter);
            if (format == nullptr)
                return 1.0;
            // The full count range spans as many electrical cycles as `poles` says. With 4 and a
            // format maximum of 65535, one count is 2π × 4 / 65536, about 0.000383 rad, and half a
            // cycle (π) is 8192 counts.
            const double cyclesPerUnit = selected.GetElectrical().GetMotor().poles;
            return 2.0 * std::numbers::pi * cyclesPerUnit / (format->GetMaximum() + 1.0);
        }
        // Currents are held as a share of the rated peak current, so a change of power board data
        // changes what the same stored number means.
        case kMaxCurrent: return selected.GetElectrical().GetPowerBoard().ratedPeakCurrent;
        case kTimeLimit: return kTimeLimitUnit;
        default: return 1.0;
    }
}

// The second scale equals the first for the maximum current and is 1.0 for everything else.
double PhaseDetectTransfer::GetScale2(int objectId, int parameter)
{
    return IsEncoderObject(objectId) && parameter == kMaxCurrent ? GetScale(objectId, parameter) : 1.0;
}

bool PhaseDetectTransfer::FromCache(int model)
{
    SelectModel(model);
    if (GetCacheEditor() == nullptr)
        return false;
    // Resolved after SelectModel, because the lookup uses the selected copy. For a source that is
    // not an incremental encoder the record stays unchanged, and the result still tells whether
    // the copies differ.
    const int object = FeedbackObject();
    if (IsEncoderObject(object)) {
        model::PhaseDetect& record = Record(model);
        LoadScaledValue<float>(*this, object, kMaxCurrent, [&](double value) { record.SetMaxCurrent(value); });
        LoadScaledValue<unsigned short>(*this, object, kMaxMotion, [&](double value) { record.SetMaxMotion(value); });
        LoadScaledValue<unsigned short>(*this, object, kTimeLimit,
                                        [&](double value) { record.SetSettlingTime(value); });
        // The mode has no scale of its own (GetScale gives 1.0), so the cast back to an integer
        // only undoes the conversion to double.
        LoadScaledValue<unsigned short>(*this, object, kMotionMode,
                                        [&](double value) { record.SetMotionMode(static_cast<std::int32_t>(value)); });
    }
    return !(Record(0) == Record(1));
}

// Sends the edited limits in copy 1, either parameter by parameter or as one object at the end.
// Equal copies, and a commutation source with no such limits, both return true with nothing
// written.
bool PhaseDetectTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::PhaseDetect& reference = Record(0);
    model::PhaseDetect& working = Record(1);
    if (reference == working)
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    // The feedback object and the scales both follow the selected copy, so the working copy must
    // be selected before either is used.
    SelectModel(1);
    const int object = FeedbackObject();
    if (!IsEncoderObject(object))
        return true;

    // Binds one parameter to its getter and setter. The callback hands the stored value to both
    // copies, so that they end up with the same number and the comparison at the top finds them
    // equal next time.
    const auto store = [&]<class T>(int parameter, PhaseDetectGetter get, PhaseDetectSetter set) {
        return StoreScaledValue<T>(*this, (working.*get)(), (reference.*get)(), object, parameter, writeEachParameter,
                                   wait, [&](double value) {
                                       (reference.*set)(value);
                                       (working.*set)(value);
                                   });
    };
    bool ok =
        store.operator()<float>(kMaxCurrent, &model::PhaseDetect::GetMaxCurrent, &model::PhaseDetect::SetMaxCurrent);
    // Each store is called before `&& ok` is evaluated, so a failure on one limit does not keep
    // the next from being tried.
    ok = store.operator()<unsigned short>(kMaxMotion, &model::PhaseDetect::GetMaxMotion,
                                          &model::PhaseDetect::SetMaxMotion) &&
         ok;
    ok = store.operator()<unsigned short>(kTimeLimit, &model::PhaseDetect::GetSettlingTime,
                                          &model::PhaseDetect::SetSettlingTime) &&
         ok;
    // The mode is an integer, so its accessors do not fit the double-based member pointers that
    // the lambda takes, and it is stored by a call of its own.
    ok = StoreScaledValue<unsigned short>(*this, working.GetMotionMode(), reference.GetMotionMode(), object,
                                          kMotionMode, writeEachParameter, wait,
                                          [&](double value) {
                                              reference.SetMotionMode(static_cast<std::int32_t>(value));
                                              working.SetMotionMode(static_cast<std::int32_t>(value));
                                          }) &&
         ok;
    // In this mode the parameters have already been transferred one at a time, so the object is
    // not sent again.
    if (writeEachParameter)
        return ok;
    return TransferObject(object, kDirectionWrite, wait);
}

bool PhaseDetectTransfer::Exchange(bool wait)
{
    // The object is asked for whatever it is: a source without one fails here.
    const int object = ResolveFeedbackObject(GetDrive(), GetSelectedModelIndex(), kCommutationSource).objectId;
    const bool read = TransferObject(object, kDirectionRead, wait);
    // At version index 0 the control parameter in the current-loop object is read too. It is
    // requested even if the feedback object failed, and both reads must succeed.
    if (GetVersionIndex() != 0)
        return read;
    return TransferParameter(kCurrentLoopConfig, kPhaseDetectControl, kDirectionRead, wait) && read;
}

void PhaseDetectTransfer::Sync()
{
    Record(1) = Record(0);
}

// Narrows the general limits from the base class, which must run first because the cases below
// reuse its step and maximum.
void PhaseDetectTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (!IsEncoderObject(objectId))
        return;
    switch (parameter) {
        case kMaxMotion:
            min = 0.0;
            // The limit depends on the motion mode of the selected copy, so changing the mode
            // there also moves the maximum.
            max = GetSelectedModel().GetMotion().phaseDetect.GetMotionMode() == kFullMotionMode
                      ? std::numbers::pi
                      : kRestrictedMotionShare * std::numbers::pi;
            break;
        case kMaxCurrent: {
            min = 0.0;
            const config::FixedPointFormat* format = GetFormat(objectId, parameter);
            // Without a format the currents below cannot be rounded, so the minimum is zero and
            // the maximum stays as the base class gave it.
            if (format == nullptr)
                break;
            const model::DriveModel& reference = GetModel(0);
            const double rated = reference.GetElectrical().GetPowerBoard().ratedPeakCurrent;
            const double peakLimit =
                format->RoundForDisplay(reference.GetStatus().currentIndication.peakLimit, rated, 1.0);
            // The lowest of three bounds wins: with a base maximum of 20 A, a peak limit of 12 A
            // and a continuous rating of 8 A, the result is 8 A. The peak limit and the scale come
            // from copy 0, the continuous rating from the selected copy.
            max = std::min(max, peakLimit);
            const double continuous = format->RoundForDisplay(
                GetSelectedModel().GetElectrical().GetPowerBoard().ratedContinuousCurrent, rated, 1.0);
            max = std::min(max, continuous);
            break;
        }
        // Starts at one step, which rules out a time limit of zero.
        case kTimeLimit: min = step; break;
        default: break;
    }
}

// Shows the working copy's value whichever copy is selected, rounded to what the parameter's
// format can hold; the scale does follow the selected copy. A parameter without a format shows as
// 0.
double PhaseDetectTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    const model::PhaseDetect& working = Record(1);
    double value = 0.0;
    switch (parameter) {
        case kMaxMotion: value = working.GetMaxMotion(); break;
        case kMaxCurrent: value = working.GetMaxCurrent(); break;
        case kTimeLimit: value = working.GetSettlingTime(); break;
        default: break;
    }
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    return format != nullptr ? format->RoundForDisplay(value, GetScale(objectId, parameter), factor) : 0.0;
}

}  // namespace jov::motion::drive::transfer::motion
