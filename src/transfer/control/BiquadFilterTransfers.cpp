/*
 * Moves biquad filter stages between the drive model, the configuration cache and the drive.
 * Coefficients live in configuration objects, while type, frequency and Q live in a storage record
 * chosen by the protocol index, so loading and storing each take two paths. Model copy 0 is the
 * reference and copy 1 the working copy: FromCache fills the copy it is given, ToCache compares
 * the two and writes copy 1, and Sync puts copy 0 over copy 1. Exchange brings the drive's data
 * into the cache. The limit and display methods serve one coefficient, addressed by object and
 * parameter.
 */
#include "transfer/control/BiquadFilterTransfers.h"

#include "config/objects/BiquadConfig.h"
#include "config/objects/CurrentParametersConfig.h"
#include "model/DriveModel.h"
#include "storage/StorageCacheForms.h"
#include "transfer/StorageRecordVersions.h"

#include <cstddef>

namespace jov::motion::drive::transfer::control {

namespace {

namespace storage = host::FileTransfer;
using config::config::BiquadCoefficients;
using config::config::BiquadConfig;
using config::config::kBiquadCoefficientsById;
using model::BiquadStage;

constexpr int kStorageObject = storage::kFileTransferStructsObjectId;
// The user record exists from this protocol index on.
// The stage of the current monitor shares the user record's entry with general stage 5; the
// private record has an entry of its own.
constexpr std::size_t kUserRecordMonitorEntry = 5;
// Designs of stages the drive never stored: a custom filter at 1 Hz.
constexpr std::uint32_t kCustomType = 3;
constexpr double kUnstoredFrequency = 1.0;
constexpr double kUnstoredQ = 0.707;
// Places count from 0 within one stage. The same number indexes kBiquadCoefficientsById, so limits
// and display agree on which coefficient a parameter means.
constexpr int kA2Place = 5;

// A2 keeps the filter stable: strictly inside (-1, 1); the other coefficients above -2.
void LimitCoefficient(int place, double& step, double& min, double& max)
{
    // The bounds lie half a step inside the limit. A step of 0.001 gives A2 the range -0.9995 to
    // 0.9995; another place gets a minimum of -1.9995 and keeps the maximum passed in.
    if (place == kA2Place) {
        max = 1.0 - step / 2.0;
        min = -max;
    } else {
        min = step / 2.0 - 2.0;
    }
}

// Picks the coefficient through a table of member pointers. The place is not checked here: both
// GetDisplayValue methods reject a negative or too large parameter before they call this.
double Coefficient(const BiquadStage& stage, int place)
{
    const BiquadCoefficients coefficients = stage.GetCoefficients();
    return coefficients.*kBiquadCoefficientsById[static_cast<std::size_t>(place)];
}

}  // namespace

namespace biquad {

// Must stay the inverse of FromPrivateRecordType for types 1 to 3: a notch, type 2, is stored as 3
// and read back as 2. Any other type is stored as 0.
std::uint16_t ToPrivateRecordType(std::uint32_t modelType)
{
    switch (modelType) {
        case 1: return 2;
        case 2: return 3;
        case 3: return 1;
        default: return 0;
    }
}

// Code 0 gives an empty result just as a code above 3 does, so each caller chooses what that
// means: LoadDesigns skips the stage, while the current-monitor stage takes type 0.
std::optional<std::uint32_t> FromPrivateRecordType(std::uint16_t storedType)
{
    switch (storedType) {
        case 1: return 3;
        case 2: return 1;
        case 3: return 2;
        default: return std::nullopt;
    }
}

}  // namespace biquad

// ---- general stages ----

BiquadFilterTransfer::BiquadFilterTransfer(DriveController* drive, ITransferHost* host)
    : ControlTransfer(drive, kBiquadFilterGroup, host)
{}

model::BiquadFilters& BiquadFilterTransfer::Filters(int copy) const
{
    return GetModel(copy).GetControl().biquadFilters;
}

// Protocol index 26 and up reads the private record, 16 to 25 the user record, and anything lower
// gets the fixed custom design. The newest record is tested first because an index of 26 also
// satisfies the test for 16.
bool BiquadFilterTransfer::LoadDesigns(model::BiquadFilters& filters)
{
    const int version = GetVersionIndex();
    std::vector<BiquadStage>& stages = filters.GetStages();
    if (version >= biquad::kFirstPrivateRecordVersion) {
        storage::QORPrivateStorage_DataStruct record;
        if (!storage::GetPrivateStorage(*GetCacheEditor(), record))
            return false;
        // Both sizes bound the loop, since the model may hold fewer stages than the record has
        // entries, or more. Stages past the record's end keep their design.
        for (std::size_t i = 0; i < stages.size() && i < record.BiquadFilters.size(); ++i) {
            const storage::BiquadFilterValues& entry = record.BiquadFilters[i];
            // A code the table does not have leaves the stage's design as it was.
            if (const auto type = biquad::FromPrivateRecordType(entry.FilterType))
                stages[i].SetDesign(entry.FilterQuality, entry.FilterFreq, *type);
        }
    } else if (version >= biquad::kFirstStoredDesignVersion) {
        storage::QORDataStorage_User_DataStruct record;
        if (!storage::GetUserStorage(*GetCacheEditor(), record))
            return false;
        for (std::size_t i = 0; i < stages.size() && i < storage::QORDataStorage_User_DataStruct::kFilterCount; ++i) {
            const auto entry = record.GetBiquadFilter(i);
            stages[i].SetDesign(entry.quality, entry.frequency, entry.type);
        }
    } else {
        for (BiquadStage& stage : stages)
            stage.SetDesign(kUnstoredQ, kUnstoredFrequency, kCustomType);
    }
    return true;
}

bool BiquadFilterTransfer::FromCache(int model)
{
    SelectModel(model);
    // The negative index is refused here because LoadDesigns would take it for an old drive and
    // fill in the fixed designs.
    if (GetCacheEditor() == nullptr || GetVersionIndex() < 0)
        return false;
    model::BiquadFilters& filters = Filters(model);
    // A record that cannot be read ends the load before any coefficient is fetched, so designs and
    // coefficients are not mixed from a half-read cache.
    if (!LoadDesigns(filters))
        return false;
    return config::config::ReadBiquadStages(*GetCacheEditor(), GetVersionIndex(), filters);
}

// Changes only the cached record; ToCache sends it afterwards. Below protocol index 16 there is no
// place for a design, and having nothing to store counts as success.
bool BiquadFilterTransfer::StoreDesigns(const model::BiquadFilters& filters, int stageCount)
{
    const int version = GetVersionIndex();
    const std::vector<BiquadStage>& stages = filters.GetStages();
    const auto count = std::min(static_cast<std::size_t>(stageCount), stages.size());
    if (version >= biquad::kFirstPrivateRecordVersion) {
        return storage::ModifyPrivateStorage(*GetCacheEditor(), [&](storage::QORPrivateStorage_DataStruct& record) {
            // The entry is filled in the order type, frequency, quality, whereas SetDesign takes
            // quality, frequency, type. Entries beyond the count stay as the record had them,
            // because the record is modified in place and not built anew.
            for (std::size_t i = 0; i < count && i < record.BiquadFilters.size(); ++i)
                record.BiquadFilters[i] = {biquad::ToPrivateRecordType(stages[i].GetType()), stages[i].GetFrequency(),
                                           stages[i].GetQ()};
            return true;
        });
    }
    if (version >= biquad::kFirstStoredDesignVersion) {
        return storage::ModifyUserStorage(*GetCacheEditor(), [&](storage::QORDataStorage_User_DataStruct& record) {
            for (std::size_t i = 0; i < count; ++i)
                record.SetBiquadFilter(i, stages[i].GetQ(), stages[i].GetFrequency(),
                                       static_cast<std::uint16_t>(stages[i].GetType()));
            return true;
        });
    }
    return true;
}

bool BiquadFilterTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    // Equal copies end the store with success before the cache editor is looked at, so an
    // unchanged filter set succeeds even without an editor.
    if (Filters(1).Equals(Filters(0)))
        return true;
    if (GetCacheEditor() == nullptr)
        return false;
    SelectModel(1);
    const int version = GetVersionIndex();
    const int stageCount = BiquadConfig::GetStageCount(version);
    const model::BiquadFilters& filters = Filters(1);
    bool ok = true;
    // The call stands left of the && so that every stage is attempted even after one has failed;
    // ok then stays false to the end.
    for (int i = 0; i < stageCount && i < filters.GetStageCount(); ++i)
        ok = config::config::WriteBiquadStage(*GetCacheEditor(), version, i,
                                              filters.GetStages()[static_cast<std::size_t>(i)].GetCoefficients()) &&
             ok;
    ok = StoreDesigns(filters, stageCount) && ok;
    // Writing the storage object sends every record, whichever parameter is named.
    if (version >= biquad::kFirstStoredDesignVersion &&
        !TransferParameter(kStorageObject, storage::kUserStorageParameter, kDirectionWrite, wait))
        return false;
    // The order is cache first, then the storage record, then the coefficients. A failed cache
    // write leaves ok false, and the coefficient object is then not sent at all.
    return ok && TransferObject(BiquadConfig::kObjectId, kDirectionWrite, wait);
}

bool BiquadFilterTransfer::Exchange(bool wait)
{
    bool ok = true;
    if (GetVersionIndex() >= biquad::kFirstStoredDesignVersion)
        ok = TransferParameter(kStorageObject, storage::kUserStorageParameter, kDirectionRead, wait);
    // The transfer comes before ok in the expression, so the coefficients are read even when the
    // storage record's transfer failed.
    return TransferObject(BiquadConfig::kObjectId, kDirectionRead, wait) && ok;
}

void BiquadFilterTransfer::Sync()
{
    // Discards edits in the working copy by putting the reference over them.
    Filters(1).Assign(Filters(0));
}

void BiquadFilterTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    // Parameters of all stages run on in one sequence from firstId, which depends on the version.
    // The remainder after dividing by the stage size is the coefficient's place within its stage.
    const int first = BiquadConfig::GetCoefficientRange(GetVersionIndex()).firstId;
    LimitCoefficient((parameter - first) % BiquadConfig::kCoefficientsPerStage, step, min, max);
}

double BiquadFilterTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    // The working copy is selected first, so that the scale and the value shown belong to the same
    // model copy.
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    const int offset = parameter - BiquadConfig::GetCoefficientRange(GetVersionIndex()).firstId;
    const std::vector<BiquadStage>& stages = Filters(1).GetStages();
    const int stage = offset / BiquadConfig::kCoefficientsPerStage;
    // The sign needs a test of its own: integer division truncates towards zero, so an offset of
    // -1 would yield stage 0 and pass the upper check.
    if (format == nullptr || offset < 0 || stage >= static_cast<int>(stages.size()))
        return 0.0;
    const double value =
        Coefficient(stages[static_cast<std::size_t>(stage)], offset % BiquadConfig::kCoefficientsPerStage);
    return format->RoundForDisplay(value, GetScale(objectId, parameter), factor);
}

// ---- current stages ----

CurrentBiquadFilterTransfer::CurrentBiquadFilterTransfer(DriveController* drive, ITransferHost* host)
    : ControlTransfer(drive, kCurrentBiquadFilterGroup, host)
{}

model::BiquadStage& CurrentBiquadFilterTransfer::MonitorStage(int copy) const
{
    return GetModel(copy).GetControl().currentStage1;
}

model::BiquadStage& CurrentBiquadFilterTransfer::RedundantStage(int copy) const
{
    return GetModel(copy).GetControl().currentStage2;
}

// Looks the object up by the drive's version. Without a known version, or with a version that has
// no such object, the id is 0, which callers test before they read, store or transfer.
int CurrentBiquadFilterTransfer::MonitorObject() const
{
    const config::ConfigVersion* version = GetConfigVersion();
    const auto* object = version != nullptr ? config::config::GetCurrentParametersOf(*version) : nullptr;
    return object != nullptr ? object->GetObjectId() : 0;
}

int CurrentBiquadFilterTransfer::RedundantObject() const
{
    const config::ConfigVersion* version = GetConfigVersion();
    const auto* object = version != nullptr ? config::config::GetRedundantCurrentParametersOf(*version) : nullptr;
    return object != nullptr ? object->GetObjectId() : 0;
}

bool CurrentBiquadFilterTransfer::FromCache(int model)
{
    SelectModel(model);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    // The result is not used: a failed transfer leaves the cache as it is, and the stages are then
    // loaded from what it holds. The return value speaks only for the storage record.
    Exchange(true);
    bool ok = true;
    const int version = GetVersionIndex();
    BiquadCoefficients coefficients;
    // The object id is tested first, so a drive without the monitor object has neither
    // coefficients nor design loaded for it.
    if (MonitorObject() != 0 && config::config::ReadCurrentFilterStage(*editor, coefficients)) {
        BiquadStage& stage = MonitorStage(model);
        stage.SetCoefficients(coefficients);
        if (version >= biquad::kFirstPrivateRecordVersion) {
            storage::QORPrivateStorage_DataStruct record;
            // Unlike the user record branch below, a private record that does not read leaves the
            // stage's design untouched.
            ok = storage::GetPrivateStorage(*editor, record);
            if (ok) {
                const storage::BiquadFilterValues& entry = record.CurrentFeedbackFilter;
                stage.SetDesign(entry.FilterQuality, entry.FilterFreq,
                                biquad::FromPrivateRecordType(entry.FilterType).value_or(0));
            }
        } else if (version >= biquad::kFirstStoredDesignVersion) {
            // A record that does not read gives the record's defaults.
            storage::QORDataStorage_User_DataStruct record;
            ok = storage::GetUserStorage(*editor, record);
            const auto entry = record.GetBiquadFilter(kUserRecordMonitorEntry);
            stage.SetDesign(entry.quality, entry.frequency, entry.type);
        }
    }
    if (RedundantObject() != 0 && config::config::ReadRedundantCurrentFilterStage(*editor, coefficients))
        RedundantStage(model).SetCoefficients(coefficients);
    return ok;
}

// Puts the design into the record that fits the protocol index and sends that record at once. It
// uses the wait flag kept by RecordWriteFlags, so ToCache has to record the flags before it calls
// this.
bool CurrentBiquadFilterTransfer::StoreMonitorDesign(const BiquadStage& stage)
{
    const int version = GetVersionIndex();
    config::CacheEditor& editor = *GetCacheEditor();
    if (version >= biquad::kFirstPrivateRecordVersion) {
        const bool modified = storage::ModifyPrivateStorage(editor, [&](storage::QORPrivateStorage_DataStruct& record) {
            record.CurrentFeedbackFilter = {biquad::ToPrivateRecordType(stage.GetType()), stage.GetFrequency(),
                                            stage.GetQ()};
            return true;
        });
        // The transfer is the left operand and therefore runs whether or not the record could be
        // modified; success needs both.
        return TransferParameter(kStorageObject, storage::kPrivateStorageParameter, kDirectionWrite, WaitForDrive()) &&
               modified;
    }
    if (version >= biquad::kFirstStoredDesignVersion) {
        const bool modified = storage::ModifyUserStorage(editor, [&](storage::QORDataStorage_User_DataStruct& record) {
            // The result of SetBiquadFilter is passed on, so a refused entry ends up in the return
            // value.
            return record.SetBiquadFilter(kUserRecordMonitorEntry, stage.GetQ(), stage.GetFrequency(),
                                          static_cast<std::uint16_t>(stage.GetType()));
        });
        return TransferParameter(kStorageObject, storage::kUserStorageParameter, kDirectionWrite, WaitForDrive()) &&
               modified;
    }
    return true;
}

bool CurrentBiquadFilterTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    // Each stage is compared by itself, which lets a change in one leave the other's object out of
    // the transfer.
    const bool monitorEqual = MonitorStage(1) == MonitorStage(0);
    const bool redundantEqual = RedundantStage(1) == RedundantStage(0);
    if (monitorEqual && redundantEqual)
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    // A stage whose object the drive lacks is neither stored nor sent.
    const int monitorObject = MonitorObject();
    const int redundantObject = RedundantObject();
    const bool storeMonitor = !monitorEqual && monitorObject != 0;
    const bool storeRedundant = !redundantEqual && redundantObject != 0;
    // Both cache writes come before the first transfer, so a cache that refuses either stage stops
    // the store with nothing sent.
    if (storeMonitor && !config::config::WriteCurrentFilterStage(*editor, MonitorStage(1).GetCoefficients()))
        return false;
    if (storeRedundant &&
        !config::config::WriteRedundantCurrentFilterStage(*editor, RedundantStage(1).GetCoefficients()))
        return false;

    // The stored design goes with either stage's change.
    bool ok = StoreMonitorDesign(MonitorStage(1));
    if (storeMonitor) {
        // The reference takes over the working stage only after the design and the coefficients
        // both went through. After a failure the two still differ, and the next ToCache tries
        // again.
        if (TransferObject(monitorObject, kDirectionWrite, wait) && ok)
            MonitorStage(0) = MonitorStage(1);
        else
            ok = false;
    }
    if (!storeRedundant)
        return ok;
    // Sent even when ok is already false, but the reference is updated only if everything before
    // it succeeded too.
    if (TransferObject(redundantObject, kDirectionWrite, wait) && ok) {
        RedundantStage(0) = RedundantStage(1);
        return true;
    }
    return false;
}

bool CurrentBiquadFilterTransfer::Exchange(bool wait)
{
    const int version = GetVersionIndex();
    bool ok = true;
    if (version >= biquad::kFirstPrivateRecordVersion)
        ok = TransferParameter(kStorageObject, storage::kPrivateStorageParameter, kDirectionRead, wait);
    else if (version >= kFirstUserRecordVersion)
        ok = TransferParameter(kStorageObject, storage::kUserStorageParameter, kDirectionRead, wait);
    // An object the drive lacks is passed over without counting as a failure. The transfer stands
    // before ok, so an earlier failure does not keep the remaining objects from being read.
    if (const int object = MonitorObject(); object != 0)
        ok = TransferObject(object, kDirectionRead, wait) && ok;
    if (const int object = RedundantObject(); object != 0)
        ok = TransferObject(object, kDirectionRead, wait) && ok;
    return ok;
}

void CurrentBiquadFilterTransfer::Sync()
{
    MonitorStage(1) = MonitorStage(0);
    RedundantStage(1) = RedundantStage(0);
}

void CurrentBiquadFilterTransfer::GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max)
{
    ClassTransfer::GetScaledLimits(objectId, parameter, step, min, max);
    // Each of these objects holds a single stage, so the parameter number already is the
    // coefficient's place and no first id is subtracted.
    LimitCoefficient(parameter, step, min, max);
}

double CurrentBiquadFilterTransfer::GetDisplayValue(int objectId, int parameter, double factor)
{
    SelectModel(1);
    const config::FixedPointFormat* format = GetFormat(objectId, parameter);
    if (format == nullptr || parameter < 0 || parameter >= BiquadConfig::kCoefficientsPerStage)
        return 0.0;
    // The redundant current has two possible object ids, depending on the configuration; any other
    // object id is taken as the monitor stage.
    const bool redundant = objectId == config::config::CurrentParametersConfig_RedundantCurrent_Orvane::kObjectId ||
                           objectId == config::config::CurrentParametersConfig_RedundantCurrent_General::kObjectId;
    const BiquadStage& stage = redundant ? RedundantStage(1) : MonitorStage(1);
    return format->RoundForDisplay(Coefficient(stage, parameter), GetScale(objectId, parameter), factor);
}

}  // namespace jov::motion::drive::transfer::control
