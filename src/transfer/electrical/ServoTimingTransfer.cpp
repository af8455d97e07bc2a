/*
 * Carries the PWM and servo periods and the PWM configuration word between the drive, the cache
 * and two model copies: copy 0 is the reference, copy 1 the working copy. Exchange fills the cache
 * from the drive, FromCache scales the cached values into one copy, and Sync overwrites the
 * working copy with the reference. ToCache goes the other way with the configuration word only,
 * then reads it back so that copy 0 shows what the drive reported.
 */
#include "transfer/electrical/ServoTimingTransfer.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ObjectVersion.h"
#include "config/fields/FieldEditor_BitField.h"
#include "model/DriveModel.h"
#include "model/electrical/HardwareRecords.h"

#include <chrono>
#include <thread>

namespace jov::motion::drive::transfer::electrical {

namespace {

constexpr int kTimingStateObject = 139;
constexpr int kTimingConfigObject = 149;
constexpr int kPwmPeriodParameter = 0;
constexpr int kServoPeriodParameter = 1;
constexpr int kPwmConfigParameter = 0;
constexpr unsigned kPwmSelectionField = 0;
// The timing state exists from this protocol-version index on, the configuration word from the next.
constexpr int kFirstTimingVersion = 8;
constexpr int kFinePwmPeriodVersion = 9;
constexpr int kFirstConfigVersion = 15;
// The drive applies a new PWM configuration before it reports it back.
constexpr auto kSettleTime = std::chrono::milliseconds(20);

}  // namespace

ServoTimingTransfer::ServoTimingTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kServoTimingGroup, host)
{}

model::ServoTiming& ServoTimingTransfer::Timing(int copy) const
{
    return GetModel(copy).GetElectrical().GetServoTiming();
}

// Gives the seconds per raw count. A servo period count is one nanosecond, so a raw 62500 becomes
// 62.5 microseconds. Objects other than the timing state are left to the base class.
double ServoTimingTransfer::GetScale(int objectId, int parameter)
{
    if (objectId != kTimingStateObject)
        return ClassTransfer::GetScale(objectId, parameter);
    if (parameter == kPwmPeriodParameter)
        return GetVersionIndex() >= kFinePwmPeriodVersion ? 1e-8 : 1e-9;
    if (parameter == kServoPeriodParameter)
        return 1e-9;
    return 1.0;
}

// True means that the two copies differ after loading, not that loading succeeded. False covers
// both equal copies and a cache or version that cannot be read.
bool ServoTimingTransfer::FromCache(int model)
{
    const int version = GetVersionIndex();
    config::CacheEditor* editor = GetCacheEditor();
    if (GetConfigVersion() == nullptr || editor == nullptr || version < kFirstTimingVersion)
        return false;
    SelectModel(model);
    model::ServoTiming& timing = Timing(model);
    unsigned short period = 0;
    if (editor->getValue<unsigned short>(kTimingStateObject, kPwmPeriodParameter, period))
        timing.SetPwmPeriod(period * GetScale(kTimingStateObject, kPwmPeriodParameter));
    // The variable is shared by both periods, which is harmless because a period is set only when
    // its own read succeeded; a failed read keeps the model's former value.
    if (editor->getValue<unsigned short>(kTimingStateObject, kServoPeriodParameter, period))
        timing.SetServoPeriod(period * GetScale(kTimingStateObject, kServoPeriodParameter));
    if (version >= kFirstConfigVersion) {
        unsigned int word = 0;
        if (editor->getValue<unsigned int>(kTimingConfigObject, kPwmConfigParameter, word))
            timing.SetPwmConfigWord(static_cast<std::int32_t>(word));
        // The selection is read as a field of the word as well as with the whole word, because the
        // model keeps both and ToCache later merges them.
        unsigned short selection = 0;
        if (editor->getField<unsigned int>(kTimingConfigObject, kPwmConfigParameter, kPwmSelectionField, selection))
            timing.SetPwmConfig(selection);
    }
    return !(Timing(0) == Timing(1));
}

// Writes one parameter, so writeEachParameter is recorded but does not change the path taken here.
// The result is that of the write to the drive; a failed read-back does not alter it.
bool ServoTimingTransfer::ToCache(bool writeEachParameter, bool wait)
{
    RecordWriteFlags(writeEachParameter, wait);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr || GetVersionIndex() < kFirstConfigVersion)
        return false;
    model::ServoTiming& working = Timing(1);
    SelectModel(1);

    // The selection goes into the working copy's own word through the word's field editor, which
    // refuses a selection the drive does not have.
    const config::ObjectVersion* object = GetConfigVersion()->FindObjectVersion(kTimingConfigObject);
    const auto* fields = dynamic_cast<const config::FieldEditor_BitField<unsigned int>*>(
        object != nullptr ? object->FindFieldEditor(kPwmConfigParameter) : nullptr);
    // Starting from the whole word keeps its other bits: SetField replaces just the selection
    // field. A refused selection returns before the model, the cache or the drive has been
    // changed.
    auto word = static_cast<unsigned int>(working.GetPwmConfigWord());
    if (fields == nullptr || !fields->SetField(kPwmSelectionField, word, working.GetPwmSelection()))
        return false;
    working.SetPwmConfigWord(static_cast<std::int32_t>(word));

    editor->setValue<unsigned int>(kTimingConfigObject, kPwmConfigParameter, word);
    const bool written = TransferParameter(kTimingConfigObject, kPwmConfigParameter, kDirectionWrite, wait);
    std::this_thread::sleep_for(kSettleTime);
    // Reading earlier than the settle time could return the former configuration, which FromCache
    // would then put into copy 0. That call also leaves copy 0 selected, not copy 1.
    TransferParameter(kTimingConfigObject, kPwmConfigParameter, kDirectionRead, wait);
    FromCache(0);
    return written;
}

bool ServoTimingTransfer::Exchange(bool wait)
{
    // Drives older than the configuration word have only the timing state to read.
    if (!TransferObject(kTimingStateObject, kDirectionRead, wait))
        return false;
    // At index 14 the timing state alone decides the result; from 15 on the configuration word
    // must be read too.
    return GetVersionIndex() < kFirstConfigVersion ||
           TransferParameter(kTimingConfigObject, kPwmConfigParameter, kDirectionRead, wait);
}

// Discards a selection in the working copy that has not been written.
void ServoTimingTransfer::Sync()
{
    Timing(1) = Timing(0);
}

}  // namespace jov::motion::drive::transfer::electrical
