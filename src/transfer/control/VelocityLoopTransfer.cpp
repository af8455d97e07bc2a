#include "transfer/control/VelocityLoopTransfer.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "model/devices/FeedbackDevices.h"
#include "transfer/control/LoopQuantities.h"
#include "model/control/DriveLevelSources.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drive::transfer::control {

namespace {

using model::kVelocityFeedbackSource;

using jov::motion::drive::config::kStopConfig;
using jov::motion::drive::config::kVelocityLimitsConfig2;
using jov::motion::drive::config::kVelocityLoopConfig;
using jov::motion::drive::config::kVelocityLoopConfig2;

// Object 31 (before version 22) and object 180 (from 22).
constexpr int kFilterParameter = 1;
constexpr int kVelocityDecayRateParameter = 6;
constexpr int kVelocityDecayRateParameter2 = 2;
constexpr int kVelocityQuickStopParameter = 3;  // of the stop configuration, velocity mode
// Of the incremental-encoder objects 124 and 125.
constexpr int kTorqueOverInertiaParameter = 10;
constexpr int kVelocitySenseParameter = 18;
constexpr unsigned kVelocitySenseField = 0;

constexpr int kIncrementalInstance = 1;
// What a rotary motor adds to the count factor (1000 / 60).
constexpr double kRotaryFactor = 16.666666666666668;

}  // namespace

VelocityLoopTransfer::VelocityLoopTransfer(DriveController* drive, ITransferHost* host)
    : ControlTransfer(drive, kVelocityLoopGroup, host)
{}

model::VelocityLoop& VelocityLoopTransfer::Loop(int copy) const
{
    return GetModel(copy).GetControl().velocityLoop;
}

bool VelocityLoopTransfer::SecondLoopObjects() const
{
    return GetVersionIndex() >= kSecondVelocityLoopVersion;
}

FeedbackObjectRef VelocityLoopTransfer::EncoderObject(int model) const
{
    return ResolveFeedbackObject(GetDrive(), model, kVelocityFeedbackSource);
}

double VelocityLoopTransfer::CutoffFromCoefficient(double coefficient) const
{
    if (coefficient >= 1.0)
        return 0.0;
    const double rate = GetSelectedModel().GetElectrical().GetServoTiming().GetVelocityLoopRate();
    return std::fabs(std::log(1.0 - coefficient)) * rate / kTwoPi;
}

double VelocityLoopTransfer::CoefficientFromCutoff() const
{
    const model::VelocityLoop& working = Loop(1);
    if (working.filterActive == 0)
        return 1.0;
    const double rate = GetSelectedModel().GetElectrical().GetServoTiming().GetVelocityLoopRate();
    return 1.0 - std::exp(-kTwoPi * working.feedbackFilter / rate);
}

double VelocityLoopTransfer::FeedbackCountFactor() const
{
    const model::DriveModel& model = GetSelectedModel();
    const bool rotary = model.GetElectrical().GetMotor().linear != 1;
    const model::control::ControlSource& source =
        model.GetControl().driveConfiguration.GetControlSource(kVelocityFeedbackSource);
    const bool halls = source.GetKind() == model::control::SourceKind::CommutationSensor &&
                       (source.GetNumber() == 0 || source.GetNumber() == 1);
    const auto* feedback = dynamic_cast<const model::Device_Feedback*>(
        model.GetDevice(kVelocityFeedbackSource, model::DriveModel::kDriveLevel));
    double k = 0.0;
    if (halls || feedback == nullptr) {
        // Six Hall edges per electrical cycle.
        k = static_cast<double>(static_cast<float>(model.GetElectrical().GetMotor().poles) * 6.0f);
        if (rotary)
            k *= kRotaryFactor;
    } else {
        k = feedback->GetResolution() * 4.0;
        if (rotary)
            k = feedback->GetResolution() * kRotaryFactor * 4.0;
    }
    return k == 0.0 ? 6.0 : k;
}

double VelocityLoopTransfer::GetScale(int objectId, int parameter)
{
    const LoopQuantities loop = LoopQuantities::Of(GetSelectedModel());
    const double current = loop.ratedPeakCurrent;
    const double rate = loop.velocityRate;
    const double ratio = loop.feedbackRatio;
    switch (objectId) {
        case kVelocityLoopConfig:
            switch (parameter) {
                case 1: return 0.0;
                case 2:
                case 7: return current / (ratio * rate);
                case 3:
                case 8: return current / ratio;
                case 4:
                case 5:
                case 9:
                case 10: return current / (rate * rate * ratio);
                default: return 1.0;
            }
        case kStopConfig:
            if (parameter == kVelocityQuickStopParameter)
                return GetSelectedModel().GetSourceScale(kVelocityFeedbackSource, model::DriveModel::kDriveLevel) *
                       rate * rate;
            return 1.0;
        case kIncrementalFeedbackObject1:
        case kIncrementalFeedbackObject2:
            if (parameter == kTorqueOverInertiaParameter)
                return rate * rate / (current * FeedbackCountFactor());
            return 1.0;
        default: return 1.0;
    }
}

bool VelocityLoopTransfer::FromCache(int model)
{
    const FeedbackObjectRef encoder = EncoderObject(model);
    SelectModel(model);
    model::VelocityLoop& loop = Loop(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return !(Loop(0) == Loop(1));
    const bool second = SecondLoopObjects();
    const int loopObject = second ? kVelocityLimitsConfig2 : kVelocityLoopConfig;

    double coefficient = 0.0;
    if (editor->getValue<double>(loopObject, kFilterParameter, coefficient)) {
        loop.feedbackFilter = CutoffFromCoefficient(coefficient);
        const std::uint8_t active = coefficient < 1.0 ? 1 : 0;
        Loop(1).filterActive = active;
        loop.filterActive = active;
    }

    loop.decayRateRead = 0;
    const int decayParameter = second ? kVelocityDecayRateParameter2 : kVelocityDecayRateParameter;
    double decay = 0.0;
    if (editor->getValue<double>(loopObject, decayParameter, decay)) {
        loop.integratorDecayRate = decay * GetScale(loopObject, decayParameter);
        loop.decayRateRead = 1;
    }

    if (encoder.instance == kIncrementalInstance) {
        const double scale = GetScale(encoder.objectId, kTorqueOverInertiaParameter);
        double value = 0.0;
        if (Usable(scale) && editor->getValue<double>(encoder.objectId, kTorqueOverInertiaParameter, value))
            loop.feedbackValue = value * scale;
        unsigned short sense = 0;
        if (second &&
            editor->getField<unsigned short>(encoder.objectId, kVelocitySenseParameter, kVelocitySenseField, sense))
            loop.feedbackOption = sense != 0 ? 1 : 0;
    }

    if (Usable(GetScale(kStopConfig, kVelocityQuickStopParameter)))
        Load<double>(loop, &model::VelocityLoop::quickStopDeceleration, kStopConfig, kVelocityQuickStopParameter);
    return !(Loop(0) == Loop(1));
}

bool VelocityLoopTransfer::StoreVelocitySense(int encoderObject)
{
    model::VelocityLoop& reference = Loop(0);
    model::VelocityLoop& working = Loop(1);
    if ((working.feedbackOption != 0) == (reference.feedbackOption != 0))
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    editor->setField<unsigned short>(encoderObject, kVelocitySenseParameter, kVelocitySenseField,
                                     working.feedbackOption != 0 ? 1 : 0);
    const bool sent = !WriteEachParameter() ||
                      TransferParameter(encoderObject, kVelocitySenseParameter, kDirectionWrite, WaitForDrive());
    unsigned short stored = 0;
    if (editor->getField<unsigned short>(encoderObject, kVelocitySenseParameter, kVelocitySenseField, stored)) {
        reference.feedbackOption = stored == 1 ? 1 : 0;
        working.feedbackOption = reference.feedbackOption;
    }
    return sent;
}

bool VelocityLoopTransfer::StoreFilter(int objectId)
{
    model::VelocityLoop& reference = Loop(0);
    model::VelocityLoop& working = Loop(1);
    // Switching the filter on or off changes the coefficient as much as a new cutoff does.
    const bool changed = working.feedbackFilter != reference.feedbackFilter ||
                         (working.filterActive != 0) != (reference.filterActive != 0);
    reference.filterActive = working.filterActive;
    config::CacheEditor* editor = GetCacheEditor();
    bool ok = editor->setValue<double>(objectId, kFilterParameter, CoefficientFromCutoff());
    if (ok && WriteEachParameter() && changed)
        ok = TransferParameter(objectId, kFilterParameter, kDirectionWrite, WaitForDrive());
    // Both copies hold the cutoff the cache can represent, so that the group no longer counts as
    // changed; a disabled filter keeps the working cutoff for when it is switched on again.
    double coefficient = 0.0;
    if (working.filterActive != 0 && editor->getValue<double>(objectId, kFilterParameter, coefficient))
        working.feedbackFilter = CutoffFromCoefficient(coefficient);
    reference.feedbackFilter = working.feedbackFilter;
    return ok;
}

bool VelocityLoopTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::VelocityLoop& reference = Loop(0);
    model::VelocityLoop& working = Loop(1);
    if (reference == working)
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    const FeedbackObjectRef encoder = EncoderObject(1);
    const bool incremental = encoder.instance == kIncrementalInstance;
    const bool second = SecondLoopObjects();

    bool ok = true;
    if (incremental) {
        ok = Usable(GetScale(encoder.objectId, kTorqueOverInertiaParameter)) &&
             StoreIfChanged(reference, working, &model::VelocityLoop::feedbackValue, encoder.objectId,
                            kTorqueOverInertiaParameter);
        if (second)
            ok = StoreVelocitySense(encoder.objectId) && ok;
    }
    if (Usable(GetScale(kStopConfig, kVelocityQuickStopParameter)))
        ok = StoreIfChanged(reference, working, &model::VelocityLoop::quickStopDeceleration, kStopConfig,
                            kVelocityQuickStopParameter) &&
             ok;
    else
        ok = false;

    if (!second) {
        ok = StoreFilter(kVelocityLoopConfig) && ok;
        // The decay rate has no scale here: it goes into the cache as it stands.
        const bool decayChanged = working.integratorDecayRate != reference.integratorDecayRate;
        bool written =
            editor->setValue<double>(kVelocityLoopConfig, kVelocityDecayRateParameter, working.integratorDecayRate);
        if (written && writeEachParameter && decayChanged)
            written = TransferParameter(kVelocityLoopConfig, kVelocityDecayRateParameter, kDirectionWrite, wait);
        double stored = 0.0;
        if (editor->getValue<double>(kVelocityLoopConfig, kVelocityDecayRateParameter, stored))
            working.integratorDecayRate = stored;
        reference.integratorDecayRate = working.integratorDecayRate;
        ok = written && ok;
    } else {
        ok = StoreFilter(kVelocityLimitsConfig2) && ok;
        ok = StoreIfChanged(reference, working, &model::VelocityLoop::integratorDecayRate, kVelocityLimitsConfig2,
                            kVelocityDecayRateParameter2) &&
             ok;
    }
    if (writeEachParameter)
        return ok;
    // A store refused above makes the result false here too, though the objects still go.

    // The group's objects as a whole: from version 22 the filter and the decay rate live in 180.
    bool sent = TransferObject(second ? kVelocityLoopConfig2 : kVelocityLoopConfig, kDirectionWrite, wait);
    if (second)
        sent = TransferObject(kVelocityLimitsConfig2, kDirectionWrite, wait) && sent;
    if (incremental) {
        const bool encoderSent =
            TransferParameter(encoder.objectId, kTorqueOverInertiaParameter, kDirectionWrite, wait);
        if (encoderSent && second)
            TransferParameter(encoder.objectId, kVelocitySenseParameter, kDirectionWrite, wait);
        sent = encoderSent && sent;
    }
    return TransferParameter(kStopConfig, kVelocityQuickStopParameter, kDirectionWrite, wait) && sent && ok;
}

bool VelocityLoopTransfer::Exchange(bool wait)
{
    const FeedbackObjectRef encoder = EncoderObject(GetSelectedModelIndex());
    const bool second = SecondLoopObjects();
    bool ok = true;
    if (encoder.instance == kIncrementalInstance) {
        ok = TransferParameter(encoder.objectId, kTorqueOverInertiaParameter, kDirectionRead, wait);
        if (second)
            ok = TransferParameter(encoder.objectId, kVelocitySenseParameter, kDirectionRead, wait) && ok;
    }
    ok = TransferObject(second ? kVelocityLoopConfig2 : kVelocityLoopConfig, kDirectionRead, wait) && ok;
    if (second)
        ok = TransferObject(kVelocityLimitsConfig2, kDirectionRead, wait) && ok;
    return TransferParameter(kStopConfig, kVelocityQuickStopParameter, kDirectionRead, wait) && ok;
}

void VelocityLoopTransfer::Sync()
{
    Loop(1) = Loop(0);
}

void VelocityLoopTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    SelectModel(1);
    const bool loopObject = objectId == kVelocityLoopConfig || objectId == kVelocityLimitsConfig2;
    if (loopObject && parameter == kFilterParameter) {
        const config::FixedPointFormat* format = GetFormat(objectId, parameter);
        if (format == nullptr)
            return;
        step = CutoffFromCoefficient(format->GetResolution());
        min = 0.0;
        // A coefficient of 1 or more means no filter: the highest cutoff is that of the largest
        // coefficient below 1.
        max = CutoffFromCoefficient(std::min(format->GetMaximum(), 1.0 - format->GetResolution()));
        return;
    }
    const bool encoderObject = objectId == kIncrementalFeedbackObject1 || objectId == kIncrementalFeedbackObject2;
    if (loopObject || (encoderObject && parameter == kTorqueOverInertiaParameter)) {
        ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
        min = 0.0;
    } else if (objectId == kStopConfig && parameter == kVelocityQuickStopParameter) {
        ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
        min = step;
    }
}

double VelocityLoopTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr)
        return 0.0;
    const model::VelocityLoop& working = Loop(1);
    const bool loopObject = objectId == kVelocityLoopConfig || objectId == kVelocityLimitsConfig2;
    if (loopObject && parameter == kFilterParameter)
        return working.feedbackFilter;
    double value = 0.0;
    if ((objectId == kVelocityLoopConfig && parameter == kVelocityDecayRateParameter) ||
        (objectId == kVelocityLimitsConfig2 && parameter == kVelocityDecayRateParameter2))
        value = working.integratorDecayRate;
    else if (objectId == kStopConfig && parameter == kVelocityQuickStopParameter)
        value = working.quickStopDeceleration;
    else if ((objectId == kIncrementalFeedbackObject1 || objectId == kIncrementalFeedbackObject2) &&
             parameter == kTorqueOverInertiaParameter)
        value = working.feedbackValue;
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::control
