/*
 * Moves the homing settings between the drive, the cache and two model records, where record 0 is
 * the reference and record 1 the working copy. Exchange reads the objects into the cache,
 * FromCache scales them into a record, and ToCache stores the working values and sends them either
 * one by one or as whole objects. Scaling depends on the selected model's source scale and
 * position-loop rate, so a model is selected before values are converted. The home position goes
 * through HomePositionObject and HomePositionParameter, which hide its change of place.
 */
#include "transfer/motion/HomingTransfer.h"

#include "config/cache/ObjectIds.h"
#include "model/DriveModel.h"
#include "transfer/ValueStore.h"

namespace jov::motion::drive::transfer::motion {

namespace {

constexpr int kHomingObject = 63;
constexpr int kSwitchSpeed = 0;
constexpr int kZeroSpeed = 1;
constexpr int kMethod = 2;
constexpr int kAcceleration = 3;
constexpr int kBackoffDistance = 4;
constexpr int kPositionLimitsObject = 60;
constexpr int kLegacyHomePosition = 1;
using jov::motion::drive::config::kHomeOffsetConfig;
constexpr int kHomeOffset = 0;
// The home position moved to its own object at this protocol-version index; the back-off
// distance exists from the second.
constexpr int kHomeOffsetVersion = 20;
// Below this index the back-off distance is neither loaded nor stored.
constexpr int kBackoffVersion = 23;
// The back-off distance is a fraction of 2^32 - 1 feedback units.
constexpr double kBackoffUnits = 4294967295.0;

using HomingGetter = double (model::Homing::*)() const;
using HomingSetter = void (model::Homing::*)(double);

}  // namespace

HomingTransfer::HomingTransfer(DriveController* drive, ITransferHost* host) : ClassTransfer(drive, kHomingGroup, host)
{}

model::Homing& HomingTransfer::Record(int copy) const
{
    return GetModel(copy).GetMotion().homing;
}

// Has to change together with HomePositionParameter: the pair is 60 and 1 up to index 19, and
// kHomeOffsetConfig and 0 from 20 on.
int HomingTransfer::HomePositionObject() const
{
    return GetVersionIndex() >= kHomeOffsetVersion ? kHomeOffsetConfig : kPositionLimitsObject;
}

int HomingTransfer::HomePositionParameter() const
{
    return GetVersionIndex() >= kHomeOffsetVersion ? kHomeOffset : kLegacyHomePosition;
}

// Gives the model units in one raw unit. Raw speeds count per position loop and raw acceleration
// per loop squared, hence one and two factors of the rate. With s = 0.001 and r = 4000, a raw
// speed of 1 is 4 units per second and a raw acceleration of 1 is 16000 per second squared.
double HomingTransfer::GetScale(int objectId, int parameter)
{
    model::DriveModel& selected = GetSelectedModel();
    const double s = selected.GetSourceScale(3, model::DriveModel::kDriveLevel);
    const double r = selected.GetElectrical().GetServoTiming().GetPositionLoopRate();
    if (objectId == kHomingObject) {
        switch (parameter) {
            case kSwitchSpeed:
            case kZeroSpeed: return s * r;
            case kAcceleration: return s * r * r;
            case kBackoffDistance: return s * kBackoffUnits;
            default: return 1.0;
        }
    }
    if ((objectId == kPositionLimitsObject && parameter == kLegacyHomePosition) || objectId == kHomeOffsetConfig)
        return s;
    return 1.0;
}

// The rate part of GetScale without the source scale: r for the two speeds, r squared for the
// acceleration and 1 for the rest.
double HomingTransfer::GetScale2(int objectId, int parameter)
{
    if (objectId != kHomingObject)
        return 1.0;
    const double r = GetSelectedModel().GetElectrical().GetServoTiming().GetPositionLoopRate();
    if (parameter == kSwitchSpeed || parameter == kZeroSpeed)
        return r;
    return parameter == kAcceleration ? r * r : 1.0;
}

// The result tells whether the two records differ after loading. False therefore means equal
// records or no cache editor.
bool HomingTransfer::FromCache(int model)
{
    SelectModel(model);
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    model::Homing& homing = Record(model);
    unsigned short method = 0;
    // The cache holds the method unsigned while the model takes it signed, so a stored 0xFFFF
    // becomes method -1.
    if (editor->getValue<unsigned short>(kHomingObject, kMethod, method))
        homing.SetMethod(static_cast<std::int16_t>(method));
    // The home position is loaded as an integer, unlike the speeds, the acceleration and the
    // back-off distance; ToCache stores it with the same type.
    LoadScaledValue<int>(*this, HomePositionObject(), HomePositionParameter(),
                         [&](double value) { homing.SetHomePosition(value); });
    LoadScaledValue<double>(*this, kHomingObject, kSwitchSpeed,
                            [&](double value) { homing.SetSwitchSearchSpeed(value); });
    LoadScaledValue<double>(*this, kHomingObject, kZeroSpeed, [&](double value) { homing.SetZeroSearchSpeed(value); });
    LoadScaledValue<double>(*this, kHomingObject, kAcceleration, [&](double value) { homing.SetAcceleration(value); });
    if (GetVersionIndex() >= kBackoffVersion)
        LoadScaledValue<double>(*this, kHomingObject, kBackoffDistance,
                                [&](double value) { homing.SetBackoffDistance(value); });
    return !(Record(0) == Record(1));
}

// Equal records return true at once, with nothing put into the cache or sent. Otherwise the
// working values are stored, and writeEachParameter decides between sending single parameters and
// sending both objects at the end.
bool HomingTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::Homing& reference = Record(0);
    model::Homing& working = Record(1);
    if (reference == working)
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    // GetScale reads the selected model, so the working copy must be selected before the stores
    // and the division for the back-off distance below.
    SelectModel(1);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;

    bool ok = true;
    // The store call stands before "&& ok" so that it still runs after an earlier failure; one
    // refused value does not keep the others from being stored. The value handed back goes into
    // both records, which keeps them equal for that setting.
    const auto store = [&](int objectId, int parameter, HomingGetter get, HomingSetter set) {
        ok = StoreScaledValue<double>(*this, (working.*get)(), (reference.*get)(), objectId, parameter,
                                      writeEachParameter, wait,
                                      [&](double value) {
                                          (reference.*set)(value);
                                          (working.*set)(value);
                                      }) &&
             ok;
    };
    store(kHomingObject, kSwitchSpeed, &model::Homing::GetSwitchSearchSpeed, &model::Homing::SetSwitchSearchSpeed);
    store(kHomingObject, kZeroSpeed, &model::Homing::GetZeroSearchSpeed, &model::Homing::SetZeroSearchSpeed);
    store(kHomingObject, kAcceleration, &model::Homing::GetAcceleration, &model::Homing::SetAcceleration);

    // The back-off distance and the method go into the cache every time.
    if (GetVersionIndex() >= kBackoffVersion) {
        // The inverse of loading: with s = 0.001 the scale is 4294967.295, so a distance of
        // 2147483.6475 is stored as 0.5.
        const double raw = working.GetBackoffDistance() / GetScale(kHomingObject, kBackoffDistance);
        const bool written = editor->setValue<double>(kHomingObject, kBackoffDistance, raw);
        if (written && writeEachParameter)
            ok = TransferParameter(kHomingObject, kBackoffDistance, kDirectionWrite, wait) && ok;
        ok = written && ok;
    }
    const bool methodWritten =
        editor->setValue<unsigned short>(kHomingObject, kMethod, static_cast<unsigned short>(working.GetMethod()));
    ok = methodWritten && ok;
    // Unlike the values above, the method is sent to the drive only when everything before it has
    // succeeded.
    if (ok && writeEachParameter)
        ok = TransferParameter(kHomingObject, kMethod, kDirectionWrite, wait);

    const bool positionStored =
        StoreScaledValue<int>(*this, working.GetHomePosition(), reference.GetHomePosition(), HomePositionObject(),
                              HomePositionParameter(), writeEachParameter, wait, [&](double value) {
                                  reference.SetHomePosition(value);
                                  working.SetHomePosition(value);
                              });
    if (writeEachParameter)
        return positionStored && ok;
    // The home position goes with the object that holds it at the drive's version.
    return TransferObject(kHomingObject, kDirectionWrite, wait) &&
           TransferObject(HomePositionObject(), kDirectionWrite, wait);
}

// The second object is not requested when the first read fails, and both must succeed for a true
// result.
bool HomingTransfer::Exchange(bool wait)
{
    return TransferObject(kHomingObject, kDirectionRead, wait) &&
           TransferObject(HomePositionObject(), kDirectionRead, wait);
}

// Drops edits in the working record that have not been stored.
void HomingTransfer::Sync()
{
    Record(1) = Record(0);
}

// The base class must fill the limits first, since step is taken from them. Raising the minimum to
// one step keeps zero out of the range for the speeds and the acceleration.
void HomingTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    if (objectId == kHomingObject &&
        (parameter == kSwitchSpeed || parameter == kZeroSpeed || parameter == kAcceleration))
        min = step;
}

// Shows the working record rather than the selected one. The method has no scaled display and
// gives 0, as does a parameter without a format.
double HomingTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    const model::Homing& working = Record(1);
    double value = 0.0;
    // Tested first because the home position's object depends on the version; an object that
    // matches neither branch keeps the value 0.
    if (objectId == HomePositionObject() && parameter == HomePositionParameter()) {
        value = working.GetHomePosition();
    } else if (objectId == kHomingObject) {
        switch (parameter) {
            case kSwitchSpeed: value = working.GetSwitchSearchSpeed(); break;
            case kZeroSpeed: value = working.GetZeroSearchSpeed(); break;
            case kAcceleration: value = working.GetAcceleration(); break;
            case kBackoffDistance: value = working.GetBackoffDistance(); break;
            default: return 0.0;
        }
    }
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    return format != nullptr ? format->RoundForDisplay(value, GetScale(objectId, parameter), factor) : 0.0;
}

}  // namespace jov::motion::drive::transfer::motion
