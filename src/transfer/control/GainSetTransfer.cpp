/*
 * Carries one of the two gain sets between the drive's loop objects and the model, where gains are
 * held in scaled units. The configuration version decides which form of the loop objects applies
 * and where each gain sits in it, and the other methods look up that layout instead of using fixed
 * positions. Scales depend on the selected model copy, so the copy has to be selected before a
 * value is converted. Copy 1 is the working set and copy 0 the reference that stores compare
 * against.
 */
#include "transfer/control/GainSetTransfer.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "transfer/control/LoopQuantities.h"
#include "transfer/control/VelocityLoopTransfer.h"
#include "transfer/control/PositionLoopTransfer.h"

#include <cmath>

namespace jov::motion::drive::transfer::control {

namespace {

// Objects of the loops, in their first and second form.
using jov::motion::drive::config::kPositionLoopConfig;
using jov::motion::drive::config::kPositionLoopConfig2;
using jov::motion::drive::config::kVelocityLimitsConfig;
using jov::motion::drive::config::kVelocityLimitsConfig2;
using jov::motion::drive::config::kVelocityLoopConfig;
using jov::motion::drive::config::kVelocityLoopConfig2;

}  // namespace

// Both gain sets share the same objects, set 1 lying a fixed distance after set 0: five parameters
// on in the velocity object and seven in the position object. With the first velocity form,
// velocityGain1 is parameter 2 for set 0 and 7 for set 1. The velocity and position objects change
// form at different versions, so a version between the two limits combines the second velocity
// form with the first position form.
GainSetLayout GainSetLayout::For(int versionIndex, int set)
{
    GainSetLayout layout;
    // The flags of both sets share one parameter, so the set number selects the field inside it
    // and the flag parameters below take no offset.
    layout.flagField = static_cast<unsigned>(set);
    const int velocityOffset = 5 * set;
    if (versionIndex < kSecondVelocityLoopVersion) {
        layout.velocityObject = kVelocityLoopConfig;
        layout.velocityFlagObject = kVelocityLoopConfig;
        layout.limitsObject = kVelocityLimitsConfig;
        layout.velocityGain1 = 2 + velocityOffset;
        layout.velocityGain2 = 3 + velocityOffset;
        layout.velocityGain3 = 4 + velocityOffset;
        layout.velocityAccelerationFeedForward = 5 + velocityOffset;
    } else {
        layout.velocityObject = kVelocityLoopConfig2;
        // In the second form the velocity flags live in the limits object rather than beside the
        // gains.
        layout.velocityFlagObject = kVelocityLimitsConfig2;
        layout.limitsObject = kVelocityLimitsConfig2;
        layout.velocityGain1 = 0 + velocityOffset;
        layout.velocityGain2 = 1 + velocityOffset;
        // The derivative gain gives way to a derivative cutoff at version 24.
        layout.velocityGain3 = (versionIndex < kSecondPositionLoopVersion ? 2 : 3) + velocityOffset;
        layout.velocityAccelerationFeedForward = 4 + velocityOffset;
    }
    layout.velocityFlagParameter = 0;

    const int positionOffset = 7 * set;
    layout.positionObject = versionIndex < kSecondPositionLoopVersion ? kPositionLoopConfig : kPositionLoopConfig2;
    layout.positionGain1 = 0 + positionOffset;
    layout.positionGain2 = 1 + positionOffset;
    layout.positionGain3 = 2 + positionOffset;
    layout.positionVelocityFeedForward = 3 + positionOffset;
    layout.positionAccelerationFeedForward = 4 + positionOffset;
    layout.positionFlagParameter = 5;
    return layout;
}

// gainSet must be 0 or 1: it is added to the group number here, and GainSetOf takes any value
// other than 0 as set 1.
GainSetTransfer::GainSetTransfer(DriveController* drive, int gainSet, ITransferHost* host)
    : ControlTransfer(drive, kGainSet0Group + gainSet, host), gainSet_(gainSet)
{}

model::GainSet& GainSetTransfer::GainSetOf(int copy) const
{
    model::Control& control = GetModel(copy).GetControl();
    return gainSet_ == 0 ? control.gainSet0 : control.gainSet1;
}

// The mode decides the units of the position gains. Command configuration 0 wins when it selects
// this set, even if configuration 1 does too; otherwise the mode of configuration 1 is taken
// without checking which set it selects.
int GainSetTransfer::GetLoopMode() const
{
    const model::DriveConfiguration& configuration = GetSelectedModel().GetControl().driveConfiguration;
    const model::CommandConfiguration& first = configuration.GetConfiguration(0);
    return first.GetGainSetSelect() == gainSet_ ? first.GetMode() : configuration.GetConfiguration(1).GetMode();
}

// Returns the factor that turns a stored number into the model's value, built from the rated peak
// current and the loop rates of the selected copy. Parameters that are no gains get 1.0 and so
// pass through unchanged. A rate of zero makes some factors infinite, which StoreGain tests for.
double GainSetTransfer::GetScale(int objectId, int parameter)
{
    const LoopQuantities loop = LoopQuantities::Of(GetSelectedModel());
    const double current = loop.ratedPeakCurrent;
    const double velocityRate = loop.velocityRate;
    const double positionRate = loop.positionRate;

    switch (objectId) {
        case kVelocityLoopConfig: {
            // Gain set 1 repeats gain set 0's parameters five places on.
            if (!Between(parameter, 2, 10) || parameter == 6)
                return 1.0;
            // Parameter 9, for example, folds to 4 and shares the scale of set 0's third gain; 6
            // lies between the two sets and was excluded above.
            const int base = parameter >= 7 ? parameter - 5 : parameter;
            if (base == 2)
                return current / velocityRate;
            if (base == 3)
                return current;
            return current / (velocityRate * velocityRate);
        }
        case kVelocityLoopConfig2: {
            if (!Between(parameter, 0, 9))
                return 1.0;
            const int base = parameter % 5;
            if (base == 0)
                return current / velocityRate;
            // Places 1 and 3 are scaled as frequencies, a rate divided by two pi, so the peak
            // current plays no part in them.
            if (base == 1 || base == 3)
                return velocityRate / kTwoPi;
            return current / (velocityRate * velocityRate);
        }
        case kPositionLoopConfig:
        case kPositionLoopConfig2: {
            // Gain set 1 repeats gain set 0's parameters seven places on; 5 and 6 are no gains.
            if (!Between(parameter, 0, 4) && !Between(parameter, 7, 11))
                return 1.0;
            const int base = parameter >= 7 ? parameter - 7 : parameter;
            // The acceleration feedforward has the same scale in both operating modes, so it is
            // settled before the mode is looked up.
            if (base == 4)
                return current / (positionRate * positionRate);
            const bool currentMode = GetLoopMode() == model::OperatingMode::PositionOverCurrent;
            // In the second position form these two places are frequencies whatever the mode, so
            // this test has to come before the mode split.
            if (objectId == kPositionLoopConfig2 && (base == 1 || base == 2))
                return positionRate / kTwoPi;
            // When position works directly over current, the loop's output is a current and the
            // gains scale with it. The velocity feedforward, place 3, then has the factor 1.0.
            if (currentMode) {
                switch (base) {
                    case 0: return current;
                    case 1: return positionRate * current;
                    case 2: return current / positionRate;
                    default: return 1.0;
                }
            }
            const double ratio = loop.feedbackRatio;
            switch (base) {
                case 0: return velocityRate / ratio;
                case 1: return positionRate * velocityRate / ratio;
                // Reached by places 2 and 3, the third gain and the velocity feedforward.
                default: return velocityRate / positionRate / ratio;
            }
        }
        default: return 1.0;
    }
}

// Keeps the inherited step and maximum but raises the minimum to zero for gains, so that the
// signed range of the stored format does not offer negative ones. Parameters between the two sets,
// such as 6 in the first velocity object or 5 in the position objects, keep the inherited minimum.
void GainSetTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    const bool gain = (objectId == kVelocityLoopConfig && (Between(parameter, 2, 5) || Between(parameter, 7, 10))) ||
                      (objectId == kVelocityLoopConfig2 && Between(parameter, 0, 9)) ||
                      ((objectId == kPositionLoopConfig || objectId == kPositionLoopConfig2) &&
                       (Between(parameter, 0, 4) || Between(parameter, 7, 11)));
    if (gain)
        min = 0.0;
}

// Finds the gain a parameter stands for by comparing it with this set's layout. The result is null
// for flags, limits, the other set's parameters and objects of a form the current version does not
// use. The pointer refers into record and is valid only as long as record is.
const double* GainSetTransfer::ValueOf(const model::GainSet& record, int objectId, int parameter) const
{
    const GainSetLayout layout = Layout();
    if (objectId == layout.velocityObject) {
        if (parameter == layout.velocityGain1)
            return &record.velocityGain1;
        if (parameter == layout.velocityGain2)
            return &record.velocityGain2;
        if (parameter == layout.velocityGain3)
            return &record.velocityGain3;
        if (parameter == layout.velocityAccelerationFeedForward)
            return &record.velocityAccelerationFeedForward;
    }
    if (objectId == layout.positionObject) {
        if (parameter == layout.positionGain1)
            return &record.positionGain1;
        if (parameter == layout.positionGain2)
            return &record.positionGain2;
        if (parameter == layout.positionGain3)
            return &record.positionGain3;
        if (parameter == layout.positionVelocityFeedForward)
            return &record.positionVelocityFeedForward;
        if (parameter == layout.positionAccelerationFeedForward)
            return &record.positionAccelerationFeedForward;
    }
    return nullptr;
}

double GainSetTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    // GetScale reads the selected copy, so the working copy must be selected before the scale is
    // computed; it stays selected afterwards.
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr)
        return 0.0;
    const double* value = ValueOf(GetGainSetModel1(), objectId, parameter);
    // A parameter that is no gain of this set is shown as zero.
    return format->RoundForDisplay(value != nullptr ? *value : 0.0, GetScale(objectId, parameter), factor);
}

// Reads the three objects in turn and stops at the first failure, so later objects may not have
// been read when this returns false. The flag object needs no transfer of its own, because in
// either form it is the velocity or the limits object.
bool GainSetTransfer::Exchange(bool wait)
{
    const GainSetLayout layout = Layout();
    return TransferObject(layout.velocityObject, kDirectionRead, wait) &&
           TransferObject(layout.limitsObject, kDirectionRead, wait) &&
           TransferObject(layout.positionObject, kDirectionRead, wait);
}

// Copies the whole reference set over the working one, discarding unsaved edits; StoreGain then
// finds no difference in any gain.
void GainSetTransfer::Sync()
{
    GetGainSetModel1() = GetGainSetModel0();
}

// Reads a gain from the cache and brings it into model units with the scale of the selected copy.
// The value counts only when true is returned.
bool GainSetTransfer::ReadScaled(int objectId, int parameter, double& value)
{
    config::CacheEditor* editor = GetCacheEditor();
    const bool ok = editor != nullptr && editor->getValue<double>(objectId, parameter, value);
    value *= GetScale(objectId, parameter);
    return ok;
}

bool GainSetTransfer::ReadFlag(int objectId, int parameter, unsigned field, int& value)
{
    config::CacheEditor* editor = GetCacheEditor();
    unsigned short bit = 0;
    if (editor == nullptr || !editor->getField<unsigned short>(objectId, parameter, field, bit))
        return false;
    // Any nonzero field is normalised to 1, so that flags compare equal whatever the field's
    // width.
    value = bit != 0 ? 1 : 0;
    return true;
}

// Only the value 1 sets the bit; every other value clears it. The cache is changed first because
// the transfer that follows sends the parameter to the drive, and the result is that of the
// transfer.
bool GainSetTransfer::WriteFlag(int objectId, int parameter, unsigned field, int value)
{
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr || !editor->setField<unsigned short>(objectId, parameter, field, value == 1 ? 1 : 0))
        return false;
    // The flag goes to the drive at once, whatever the store does with the rest of the set.
    return TransferParameter(objectId, parameter, kDirectionWrite, true);
}

// One routine serves every gain through the member pointer. An unchanged gain succeeds at once,
// without needing a usable scale.
bool GainSetTransfer::StoreGain(double model::GainSet::*field, int objectId, int parameter)
{
    model::GainSet& reference = GetGainSetModel0();
    model::GainSet& working = GetGainSetModel1();
    if (working.*field == reference.*field)
        return true;
    const double scale = GetScale(objectId, parameter);
    // A zero or non-finite scale, as a loop rate of zero can produce, would leave no meaningful
    // number to store, so the gain is refused before anything is written.
    if (scale == 0.0 || !std::isfinite(scale))
        return false;
    return StoreIfChanged(reference, working, field, objectId, parameter);
}

}  // namespace jov::motion::drive::transfer::control
