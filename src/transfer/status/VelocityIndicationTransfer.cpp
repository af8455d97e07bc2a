/*
 * Moves velocity limits and windows between the value cache and two model copies, where copy 0 is
 * the reference and copy 1 holds the user's edits. The protocol-version index picks the objects:
 * below 17 object 51 holds everything, from 17 to 21 the two windows have objects of their own,
 * and from 22 the limits move to object 180. ToCache reloads copy 0 through FromCache, puts the
 * edits into the cache and then writes the objects. Scales come from the selected model, so
 * SelectModel has to precede a conversion.
 */
#include "transfer/status/VelocityIndicationTransfer.h"

#include "model/DriveModel.h"
#include "model/control/DriveLevelSources.h"

#include <array>

namespace jov::motion::drive::transfer::status {

namespace {

constexpr std::array<int, 3> kVelocityDependencies{18, 30, 59};
constexpr int kOldVelocityObject = 51;
constexpr int kNewObject = 180;
constexpr int kAtVelocityObject = 170;
constexpr int kZeroVelocityObject = 171;
constexpr int kFirstWindowObjectsVersion = 17;
constexpr int kFirstNewObjectVersion = 22;
using model::kVelocityFeedbackSource;
constexpr std::int32_t kVelocityActiveConfiguration = 2;

using VelocityRecord = model::VelocityLimits;
using VelocityField = double VelocityRecord::*;

// Parameter numbers of the fields that objects 51 and 180 share. The same number can mean
// different fields: 3 is the following error in object 51 but the overspeed limit in object 180.
struct VelocityLayout {
    int overSpeed, followingError, positive, negative, decay;
};
constexpr VelocityLayout kOldVelocityLayout{0, 3, 4, 5, 6};
constexpr VelocityLayout kNewVelocityLayout{3, 4, 5, 6, 7};
// These two windows exist as parameters of object 51 only, so they stand outside the shared
// layout.
constexpr int kOldZeroSpeed = 1;
constexpr int kOldAtSpeed = 2;

}  // namespace

VelocityIndicationTransfer::VelocityIndicationTransfer(DriveController* drive, ITransferHost* host)
    : IndicationTransfer(drive, kVelocityIndicationGroup, host)
{}

std::span<const int> VelocityIndicationTransfer::GetDependencies() const
{
    return kVelocityDependencies;
}

model::VelocityLimits& VelocityIndicationTransfer::Limits(int copy) const
{
    return GetModel(copy).GetStatus().velocityIndication;
}

// The velocity-loop rate is the extra factor of object 51; for other objects this factor is 1.
double VelocityIndicationTransfer::GetScale2(int objectId, int)
{
    return objectId == kOldVelocityObject ? GetSelectedModel().GetElectrical().GetServoTiming().GetVelocityLoopRate()
                                          : 1.0;
}

// Gives the user's units of one raw count, so loading multiplies by it and storing divides. It
// reads the selected model, and a caller that switches copies has to select the right one first.
double VelocityIndicationTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kOldVelocityObject && objectId != kNewObject && objectId != kAtVelocityObject &&
        objectId != kZeroVelocityObject)
        return 1.0;
    return GetSelectedModel().GetSourceScale(kVelocityFeedbackSource, kVelocityActiveConfiguration) *
           GetScale2(objectId, parameter);
}

void VelocityIndicationTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    // The base class supplies the range, and the branches below replace only the bounds they name.
    // In object 180 the negative limit gets the same range from 0 as the other parameters.
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (objectId == kOldVelocityObject && parameter == kOldVelocityLayout.negative) {
        max = 0.0;  // the negative limit cannot be positive
    } else if (objectId == kNewObject) {
        min = 0.0;
        max = kMaxRawVelocity;
    } else {
        min = 0.0;
    }
}

double VelocityIndicationTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    // Without a format the value cannot be rounded for display, so 0 is shown.
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr)
        return 0.0;
    const VelocityRecord& limits = Limits(1);
    double value = 0.0;
    if (objectId == kOldVelocityObject || objectId == kNewObject) {
        // The layout must match the object before parameters are compared, as the numbers are
        // shifted between the two.
        const VelocityLayout& layout = objectId == kOldVelocityObject ? kOldVelocityLayout : kNewVelocityLayout;
        if (parameter == layout.overSpeed)
            value = limits.overSpeedLimit;
        else if (parameter == layout.followingError)
            value = limits.followingErrorLimit;
        else if (parameter == layout.positive)
            value = limits.positiveVelocityLimit;
        else if (parameter == layout.negative)
            value = limits.negativeVelocityLimit;
        else if (parameter == layout.decay)
            value = limits.integratorDecayWindow;
        else if (objectId == kOldVelocityObject && parameter == kOldZeroSpeed)
            value = limits.zeroSpeedWindow;
        else if (objectId == kOldVelocityObject && parameter == kOldAtSpeed)
            value = limits.atSpeedWindow;
    } else if (objectId == kZeroVelocityObject) {
        value = limits.zeroSpeedWindow;
    } else if (objectId == kAtVelocityObject) {
        value = limits.atSpeedWindow;
    }
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

// The result tells whether the two copies differ once the values are loaded. ToCache relies on
// this and takes false as nothing to write.
bool VelocityIndicationTransfer::FromCache(int model)
{
    SelectModel(model);
    const int version = GetVersionIndex();
    if (version < 0)
        return false;
    VelocityRecord& limits = Limits(model);
    // The count size is kept with the values, so that KeepCounts can tell later whether they still
    // fit the feedback's counts.
    limits.countSize = CountSize(kVelocityFeedbackSource);
    const bool newObject = version >= kFirstNewObjectVersion;
    const int object = newObject ? kNewObject : kOldVelocityObject;
    const VelocityLayout& layout = newObject ? kNewVelocityLayout : kOldVelocityLayout;
    // Object 180 holds whole 32-bit numbers while object 51 is read as floating point, so the type
    // asked of the cache depends on the version.
    const auto load = [&](VelocityField field, int parameter) {
        if (newObject)
            Load<unsigned int>(limits, field, object, parameter);
        else
            Load<double>(limits, field, object, parameter);
    };
    load(&VelocityRecord::overSpeedLimit, layout.overSpeed);
    load(&VelocityRecord::negativeVelocityLimit, layout.negative);
    load(&VelocityRecord::positiveVelocityLimit, layout.positive);
    load(&VelocityRecord::followingErrorLimit, layout.followingError);

    // Whether the drive has the decay window is kept in copy 0 whichever copy loads.
    config::CacheEditor* editor = GetCacheEditor();
    // Cleared first, so that without a cache editor the window counts as absent.
    Limits(0).decayWindowPresent = false;
    if (editor != nullptr) {
        bool present = false;
        if (newObject) {
            unsigned int raw = 0;
            // The window is read by hand because the outcome of the read matters: it sets the flag
            // by which ToCache decides whether to store the window. When the read fails, the value
            // already in the model stays.
            present = editor->getValue<unsigned int>(object, layout.decay, raw);
            if (present)
                limits.integratorDecayWindow = raw * GetScale(object, layout.decay);
        } else {
            double raw = 0.0;
            present = editor->getValue<double>(object, layout.decay, raw);
            if (present)
                limits.integratorDecayWindow = raw * GetScale(object, layout.decay);
        }
        Limits(0).decayWindowPresent = present;
    }

    if (version >= kFirstWindowObjectsVersion) {
        // From version index 17 on, loading is not a pure cache operation: this call reads the
        // objects from the drive and waits for them.
        if (!Exchange(true))
            return false;
        // The scales used by the loads below depend on the selected model, so the selection is
        // made again after the exchange.
        SelectModel(model);
        Load<unsigned short>(limits, &VelocityRecord::zeroSpeedWindow, kZeroVelocityObject, 0);
        Load<unsigned short>(limits, &VelocityRecord::atSpeedWindow, kAtVelocityObject, 0);
    } else {
        Load<double>(limits, &VelocityRecord::zeroSpeedWindow, kOldVelocityObject, kOldZeroSpeed);
        Load<double>(limits, &VelocityRecord::atSpeedWindow, kOldVelocityObject, kOldAtSpeed);
    }
    return !(Limits(0) == Limits(1));
}

template <class T>
void VelocityIndicationTransfer::WriteAlways(double value, int objectId, int parameter, double highest)
{
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return;
    // Rounds to a whole count and caps it before the cast. With a scale of 0.01, 12.34 is stored
    // as 1234; with a highest value of 65535, a raw 100000 is stored as 65535.
    const double raw = std::min(std::round(value / GetScale(objectId, parameter)), highest);
    // A negative or NaN result fails this test and is stored as 0, which avoids an undefined
    // conversion to the unsigned type.
    editor->setValue<T>(objectId, parameter, raw > 0.0 ? static_cast<T>(raw) : T{});
}

bool VelocityIndicationTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    // Refreshes the reference copy before anything is compared, so the differences below are
    // against the current values and not those of an earlier load.
    if (!FromCache(0))
        return true;
    // The reload left copy 0 selected, but the edited values have to be scaled with the model of
    // copy 1.
    SelectModel(1);
    const int version = GetVersionIndex();
    if (version < 0)
        return false;
    VelocityRecord& reference = Limits(0);
    VelocityRecord& working = Limits(1);
    // Brings the edited values to the feedback's present count size, the one the reference has
    // just been loaded with, before the fields are compared.
    KeepCounts(working);
    // Without the window in the cache there is nothing to store it into.
    const bool decay = reference.decayWindowPresent;

    if (version < kFirstNewObjectVersion) {
        const auto store = [&](VelocityField field, int parameter) {
            StoreIfChanged(reference, working, field, kOldVelocityObject, parameter);
        };
        store(&VelocityRecord::overSpeedLimit, kOldVelocityLayout.overSpeed);
        store(&VelocityRecord::negativeVelocityLimit, kOldVelocityLayout.negative);
        store(&VelocityRecord::positiveVelocityLimit, kOldVelocityLayout.positive);
        store(&VelocityRecord::followingErrorLimit, kOldVelocityLayout.followingError);
        if (decay)
            store(&VelocityRecord::integratorDecayWindow, kOldVelocityLayout.decay);
        // From index 17 the windows belong to their own objects and are written further down.
        if (version < kFirstWindowObjectsVersion) {
            store(&VelocityRecord::zeroSpeedWindow, kOldZeroSpeed);
            store(&VelocityRecord::atSpeedWindow, kOldAtSpeed);
        }
    } else {
        double step = 0.0, min = 0.0, max = kMaxRawVelocity;
        // The range of object 180 caps the raw value at 268435456.
        GetScaledLimits(kNewObject, kNewVelocityLayout.overSpeed, step, min, max);
        // The overspeed limit goes into the cache whether or not it changed, unlike the four
        // fields after it.
        WriteAlways<unsigned int>(working.overSpeedLimit, kNewObject, kNewVelocityLayout.overSpeed, max);
        const auto store = [&](VelocityField field, int parameter) {
            StoreIfChangedWord<unsigned int>(reference, working, field, kNewObject, parameter);
        };
        store(&VelocityRecord::negativeVelocityLimit, kNewVelocityLayout.negative);
        store(&VelocityRecord::positiveVelocityLimit, kNewVelocityLayout.positive);
        store(&VelocityRecord::followingErrorLimit, kNewVelocityLayout.followingError);
        if (decay)
            store(&VelocityRecord::integratorDecayWindow, kNewVelocityLayout.decay);
    }
    if (version >= kFirstWindowObjectsVersion) {
        // The window objects hold 16-bit words, hence the cap of 65535.
        WriteAlways<unsigned short>(working.zeroSpeedWindow, kZeroVelocityObject, 0, 65535.0);
        WriteAlways<unsigned short>(working.atSpeedWindow, kAtVelocityObject, 0, 65535.0);
    }

    const int main = version < kFirstNewObjectVersion ? kOldVelocityObject : kNewObject;
    // The limits go first, and the window objects are not sent when this write fails.
    if (!TransferObject(main, kDirectionWrite, wait))
        return false;
    return version < kFirstWindowObjectsVersion || (TransferObject(kAtVelocityObject, kDirectionWrite, wait) &&
                                                    TransferObject(kZeroVelocityObject, kDirectionWrite, wait));
}

bool VelocityIndicationTransfer::Exchange(bool wait)
{
    const int version = GetVersionIndex();
    if (version < 0)
        return false;
    if (version < kFirstWindowObjectsVersion)
        return TransferObject(kOldVelocityObject, kDirectionRead, wait);
    const int main = version < kFirstNewObjectVersion ? kOldVelocityObject : kNewObject;
    // The reads run in this order and stop at the first failure.
    return TransferObject(main, kDirectionRead, wait) && TransferObject(kAtVelocityObject, kDirectionRead, wait) &&
           TransferObject(kZeroVelocityObject, kDirectionRead, wait);
}

// Multiplies the seven velocity fields by the ratio of the old and new count sizes. With a ratio
// of 2, a limit of 100 becomes 200.
void VelocityIndicationTransfer::KeepCounts(VelocityRecord& limits)
{
    const double size = CountSize(kVelocityFeedbackSource);
    const double ratio = CountRatio(limits.countSize, size);
    // The new size is recorded even when nothing needs scaling, so that the next call starts from
    // it.
    limits.countSize = size;
    if (ratio == 1.0)
        return;
    for (VelocityField field :
         {&VelocityRecord::overSpeedLimit, &VelocityRecord::negativeVelocityLimit,
          &VelocityRecord::positiveVelocityLimit, &VelocityRecord::zeroSpeedWindow, &VelocityRecord::atSpeedWindow,
          &VelocityRecord::followingErrorLimit, &VelocityRecord::integratorDecayWindow})
        limits.*field *= ratio;
}

// Rescales both copies, as either may hold values read under the earlier count size. Copy 1 stays
// selected afterwards.
void VelocityIndicationTransfer::FollowCountSize()
{
    for (int copy : {0, 1}) {
        SelectModel(copy);
        KeepCounts(Limits(copy));
    }
}

// Overwrites the edits with the reference, including its count size and the decay-window flag, so
// value and size stay paired.
void VelocityIndicationTransfer::Sync()
{
    Limits(1) = Limits(0);
}

}  // namespace jov::motion::drive::transfer::status
