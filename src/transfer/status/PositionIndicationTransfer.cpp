/*
 * Moves position limits, windows, home and preset between the configuration cache and two model
 * copies: copy 0 is the reference, copy 1 holds pending edits. FromCache fills one copy and
 * reports whether the two differ. ToCache first refreshes copy 0, then stores the fields in which
 * copy 1 differs and sends them to the drive. Exchange reads the drive's objects, and Sync resets
 * copy 1 to copy 0. Count sizes and scales come from the selected copy, so SelectModel has to come
 * before the work that uses them.
 */
#include "transfer/status/PositionIndicationTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/ConfigVersion.h"
#include "model/DriveModel.h"

#include <array>

namespace jov::motion::drive::transfer::status {

namespace {

constexpr std::array<int, 1> kPositionDependencies{18};
constexpr int kPositionLimitsObject = 60;
using jov::motion::drive::config::kHomeOffsetConfig;
constexpr int kFirstHomeOffsetVersion = 20;
constexpr int kPositionSource = 3;
constexpr std::int32_t kPositionActiveConfiguration = 2;

// The values are parameter indices inside object 60 and go unchanged into the cache and drive
// calls, so they cannot be renumbered. kDecayWindow is also the upper end of the range check in
// GetScale; a parameter added after it stays unscaled until that check is widened.
enum PositionParameter {
    kPreset = 0,
    kHome = 1,
    kUpperMeasured = 2,
    kLowerMeasured = 3,
    kInHome = 4,
    kInPosition = 5,
    kFollowingError = 6,
    kUpperTarget = 7,
    kLowerTarget = 8,
    kControl = 9,
    kDecayWindow = 10,
};
// As a mask, either bit counts as on: control words 1, 2 and 3 load as limitsControl 1, word 4 as
// 0.
constexpr unsigned short kLimitsOn = 3;

using Record = model::PositionIndication;
using PositionField = double Record::*;

// The field a parameter of object 60 feeds; null for none.
PositionField FieldOf(int parameter)
{
    // kControl has no entry because it is a word of bits, not a position. Callers that dereference
    // the result must leave it out or test for null.
    switch (parameter) {
        case kPreset: return &Record::presetPosition;
        case kHome: return &Record::homePosition;
        case kUpperMeasured: return &Record::upperMeasuredPositionLimit;
        case kLowerMeasured: return &Record::lowerMeasuredPositionLimit;
        case kInHome: return &Record::inHomePositionWindow;
        case kInPosition: return &Record::inPositionWindow;
        case kFollowingError: return &Record::followingErrorWindow;
        case kUpperTarget: return &Record::upperTargetPositionLimit;
        case kLowerTarget: return &Record::lowerTargetPositionLimit;
        case kDecayWindow: return &Record::integratorDecayWindow;
        default: return nullptr;
    }
}

}  // namespace

PositionIndicationTransfer::PositionIndicationTransfer(DriveController* drive, ITransferHost* host)
    : IndicationTransfer(drive, kPositionIndicationGroup, host)
{}

std::span<const int> PositionIndicationTransfer::GetDependencies() const
{
    return kPositionDependencies;
}

model::PositionIndication& PositionIndicationTransfer::Limits(int copy) const
{
    return GetModel(copy).GetStatus().positionIndication;
}

double PositionIndicationTransfer::GetScale(int objectId, int parameter)
{
    // The control word stays at scale 1.0, since multiplying its bits by a count size would change
    // their meaning.
    const bool scaled = objectId == kHomeOffsetConfig || (objectId == kPositionLimitsObject && parameter >= 0 &&
                                                          parameter <= kDecayWindow && parameter != kControl);
    return scaled ? GetSelectedModel().GetSourceScale(kPositionSource, kPositionActiveConfiguration) : 1.0;
}

void PositionIndicationTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    // Windows are distances, so they cannot go below zero. The object is not tested: the home
    // offset is used with parameter 0, which is none of these three, and so keeps its signed
    // range.
    if (parameter == kInHome || parameter == kInPosition || parameter == kFollowingError)
        min = 0.0;
}

double PositionIndicationTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr)
        return 0.0;
    // The object decides first, because parameter 0 means home in the home offset object but
    // preset in object 60.
    const PositionField field = objectId == kHomeOffsetConfig ? &Record::homePosition : FieldOf(parameter);
    const double value = objectId == kHomeOffsetConfig || objectId == kPositionLimitsObject
                             ? (field != nullptr ? Limits(1).*field : 0.0)
                             : 0.0;
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

bool PositionIndicationTransfer::FromCache(int model)
{
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    SelectModel(model);
    Record& limits = Limits(model);
    // Kept with the values so that KeepCounts can tell later whether the calibration has come or
    // gone since this load.
    limits.countSize = CountSize(kPositionSource);
    unsigned short control = 0;
    if (editor->getValue<unsigned short>(kPositionLimitsObject, kControl, control))
        limits.limitsControl = (control & kLimitsOn) != 0 ? 1 : 0;
    for (int parameter :
         {kFollowingError, kInPosition, kInHome, kUpperMeasured, kLowerMeasured, kUpperTarget, kLowerTarget})
        Load<int>(limits, FieldOf(parameter), kPositionLimitsObject, parameter);
    // Index 19 still reads home from object 60, index 20 from the home offset object. ToCache and
    // Exchange test the same limit; if one differed, an edited home would go to a place that is
    // not read back.
    if (GetVersionIndex() >= kFirstHomeOffsetVersion)
        Load<int>(limits, &Record::homePosition, kHomeOffsetConfig, 0);
    else
        Load<int>(limits, &Record::homePosition, kPositionLimitsObject, kHome);
    Load<int>(limits, &Record::presetPosition, kPositionLimitsObject, kPreset);

    const config::ConfigVersion* version = GetConfigVersion();
    const bool hasDecay = version != nullptr && version->FindParameter(kPositionLimitsObject, kDecayWindow);
    // Set in copy 0 whichever copy is being loaded, because ToCache asks the reference whether the
    // window may be stored.
    Limits(0).decayWindowSupported = hasDecay ? 1 : 0;
    if (hasDecay)
        Load<int>(limits, &Record::integratorDecayWindow, kPositionLimitsObject, kDecayWindow);
    return !(Limits(0) == Limits(1));
}

bool PositionIndicationTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    // Comparing against a fresh read keeps an outdated reference from hiding or inventing a
    // change. Equal copies end the call with nothing sent.
    if (!FromCache(0))
        return true;
    // FromCache(0) left copy 0 selected; the stores below must scale with the working copy's
    // calibration.
    SelectModel(1);
    Record& reference = Limits(0);
    Record& working = Limits(1);
    KeepCounts(working);
    config::CacheEditor* editor = GetCacheEditor();
    bool ok = true;

    if (working.limitsControl != reference.limitsControl && editor != nullptr) {
        // The whole word: limits on sets both of its bits, whatever it held before.
        ok = editor->setValue<unsigned short>(kPositionLimitsObject, kControl,
                                              working.limitsControl != 0 ? kLimitsOn : 0);
        if (writeEachParameter)
            ok = TransferParameter(kPositionLimitsObject, kControl, kDirectionWrite, wait) && ok;
        reference.limitsControl = working.limitsControl;
    }

    const auto store = [&](int object, int parameter, PositionField field) {
        return StoreIfChangedWord<int>(reference, working, field, object, parameter);
    };
    const auto storeLimit = [&](int parameter) { return store(kPositionLimitsObject, parameter, FieldOf(parameter)); };
    // Here and below the store stands before "&& ok", so it still runs after an earlier one has
    // failed.
    for (int parameter : {kFollowingError, kInPosition, kInHome})
        ok = storeLimit(parameter) && ok;

    // The upper limit goes first when it does not fall below the lower one the drive holds now.
    ok = InOrder(
             working.upperMeasuredPositionLimit >= reference.lowerMeasuredPositionLimit,
             [&] { return storeLimit(kUpperMeasured); }, [&] { return storeLimit(kLowerMeasured); }) &&
         ok;
    // With 0 to 100 held, a move to 200 to 300 writes the upper limit first (300 >= 0) and passes
    // through 0 to 300. A move to -300 to -200 fails the test (-200 < 0), so the lower goes first
    // and passes through -300 to 100. The opposite orders would pass through 200 to 100 and 0 to
    // -200.
    ok = InOrder(
             working.upperTargetPositionLimit >= reference.lowerTargetPositionLimit,
             [&] { return storeLimit(kUpperTarget); }, [&] { return storeLimit(kLowerTarget); }) &&
         ok;

    const bool homeOffset = GetVersionIndex() >= kFirstHomeOffsetVersion;
    ok = (homeOffset ? store(kHomeOffsetConfig, 0, &Record::homePosition) : storeLimit(kHome)) && ok;
    ok = storeLimit(kPreset) && ok;
    if (reference.decayWindowSupported != 0)
        ok = storeLimit(kDecayWindow) && ok;

    // The changed parameters have already gone out one by one. Otherwise the stores reached just
    // the cache, and whole objects follow now; if object 60 fails, the home offset is not sent.
    if (writeEachParameter)
        return ok;
    if (!TransferObject(kPositionLimitsObject, kDirectionWrite, wait))
        return false;
    return !homeOffset || TransferObject(kHomeOffsetConfig, kDirectionWrite, wait);
}

bool PositionIndicationTransfer::Exchange(bool wait)
{
    if (!TransferObject(kPositionLimitsObject, kDirectionRead, wait))
        return false;
    return GetVersionIndex() < kFirstHomeOffsetVersion || TransferObject(kHomeOffsetConfig, kDirectionRead, wait);
}

void PositionIndicationTransfer::KeepCounts(Record& limits)
{
    const double size = CountSize(kPositionSource);
    // Gaining a calibration of size 0.5 gives ratio 0.5, so 100 becomes 50; losing it gives 2 and
    // restores 100. The new size is recorded even when the ratio is 1, so a repeated call does not
    // scale twice.
    const double ratio = CountRatio(limits.countSize, size);
    limits.countSize = size;
    if (ratio == 1.0)
        return;
    // kControl must stay out of this list: FieldOf returns null for it.
    for (int parameter : {kPreset, kHome, kUpperMeasured, kLowerMeasured, kInHome, kInPosition, kFollowingError,
                          kUpperTarget, kLowerTarget, kDecayWindow})
        limits.*FieldOf(parameter) *= ratio;
}

void PositionIndicationTransfer::FollowCountSize()
{
    for (int copy : {0, 1}) {
        // CountSize reads the selected copy's calibration, so each copy is selected before its
        // values are converted.
        SelectModel(copy);
        KeepCounts(Limits(copy));
    }
}

void PositionIndicationTransfer::Sync()
{
    // Edits in copy 1 that were not written are lost here.
    Limits(1) = Limits(0);
}

}  // namespace jov::motion::drive::transfer::status
