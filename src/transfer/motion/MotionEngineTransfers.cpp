/*
 * Moves the motion engine's status and its start-up settings between the drive, the parameter
 * cache and two model copies, copy 0 being the reference and copy 1 the one that is edited.
 * Exchange asks the drive for an object, FromCache then decodes the cached values into the chosen
 * copy and reports whether the two copies differ, and Sync throws away edits by copying 0 over 1.
 * The status part only reads. The start-up part also writes: its ToCache packs four fields into
 * one word and sends the whole object.
 */
#include "transfer/motion/MotionEngineTransfers.h"

#include "config/cache/CacheEditor.h"
#include "model/DriveModel.h"

namespace jov::motion::drive::transfer::motion {

namespace {

// The firmware object that reports the engine's version and page size changed at this
// protocol-version index.
constexpr int kFirmwareObjectVersion = 6;
// Below index 6 the version is parameter 19 and the page size parameter 20 of object 44; from
// index 6 on they are parameters 11 and 10 of object 135, so their order is reversed as well.
constexpr int kOldFirmwareObject = 44;
constexpr int kOldVersionParameter = 19;
constexpr int kOldPageSizeParameter = 20;
constexpr int kNewFirmwareObject = 135;
constexpr int kNewVersionParameter = 11;
constexpr int kNewPageSizeParameter = 10;
// What a drive that does not report its page size has.
constexpr int kDefaultPageSize = 1024;

// Parameter 0 of this object packs two status bytes into one word; the other three hold one value
// each.
constexpr int kEngineStateObject = 110;
constexpr int kStateWord = 0;
constexpr int kStateValue = 1;
constexpr int kStateValue2 = 2;
constexpr int kStateType = 3;

constexpr int kStartupObject = 108;
constexpr int kStartupWord = 0;

}  // namespace

MotionEngineTransfer::MotionEngineTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kMotionEngineGroup, host)
{}

model::SequenceStatus& MotionEngineTransfer::Record(int copy) const
{
    return GetModel(copy).GetMotion().sequenceStatus;
}

// A value the cache cannot supply leaves its model field as it was, except the page size, which
// falls back to a default. The result is true when the copies differ afterwards, so false means
// either that they agree or that there was no cache editor.
bool MotionEngineTransfer::FromCache(int model)
{
    SelectModel(model);
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    model::SequenceStatus& status = Record(model);
    // The version index picks the object and both parameter numbers together, so a parameter of
    // one layout is not looked up in the object of the other.
    const bool newLayout = GetVersionIndex() >= kFirmwareObjectVersion;
    const int firmware = newLayout ? kNewFirmwareObject : kOldFirmwareObject;
    const int versionParameter = newLayout ? kNewVersionParameter : kOldVersionParameter;
    const int pageParameter = newLayout ? kNewPageSizeParameter : kOldPageSizeParameter;

    unsigned short minor = 0;
    unsigned short major = 0;
    // Both halves are read before either is stored, which keeps a new minor number from being
    // paired with an old major one. Of the major number only the low eight bits are kept.
    if (editor->getField<unsigned short>(firmware, versionParameter, 1, minor) &&
        editor->getField<unsigned short>(firmware, versionParameter, 0, major)) {
        status.versionMinor = minor;
        status.versionMajor = static_cast<std::uint8_t>(major);
    }
    unsigned short pageSize = 0;
    status.programPageSize =
        editor->getValue<unsigned short>(firmware, pageParameter, pageSize) ? pageSize : kDefaultPageSize;

    unsigned short word = 0;
    // The high byte goes to the first status field and the low byte to the second: a word of
    // 0x1203 gives 0x12 and 0x03.
    if (editor->getValue<unsigned short>(kEngineStateObject, kStateWord, word)) {
        status.statusWord1 = word >> 8;
        status.statusWord2 = word & 0xFF;
    }
    // The 32-bit value is fetched unsigned and kept as a signed number with the same bits, so
    // 0xFFFFFFFF becomes -1.
    unsigned int value = 0;
    if (editor->getValue<unsigned int>(kEngineStateObject, kStateValue, value))
        status.statusWord3 = static_cast<std::int32_t>(value);
    if (editor->getValue<unsigned short>(kEngineStateObject, kStateValue2, word))
        status.statusWord4 = word;
    if (editor->getValue<unsigned short>(kEngineStateObject, kStateType, word))
        status.state = word;
    return !(Record(0) == Record(1));
}

bool MotionEngineTransfer::Exchange(bool wait)
{
    // The feature is looked up in copy 0. A drive without the engine counts as success with
    // nothing transferred, so it does not make a larger read fail.
    if (GetModel(0).GetDigital().GetFunctionality().IsDisabled(model::Feature::MotionEngine))
        return true;
    // Only the state object is requested here; the version and page size that FromCache decodes
    // come from whatever the cache holds for the firmware object.
    if (IsDriveConnected())
        return TransferObject(kEngineStateObject, kDirectionRead, wait);
    // Zeroing the four state parameters keeps a later FromCache from showing a running state left
    // over from an earlier connection. The firmware object is not touched.
    if (config::CacheEditor* editor = GetCacheEditor()) {
        editor->setValue<unsigned short>(kEngineStateObject, kStateWord, 0);
        editor->setValue<unsigned int>(kEngineStateObject, kStateValue, 0);
        editor->setValue<unsigned short>(kEngineStateObject, kStateValue2, 0);
        editor->setValue<unsigned short>(kEngineStateObject, kStateType, 0);
    }
    return false;
}

void MotionEngineTransfer::Sync()
{
    Record(1) = Record(0);
}

MotionEngineStartupTransfer::MotionEngineStartupTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kMotionEngineStartupGroup, host)
{}

model::MotionEngineStartup& MotionEngineStartupTransfer::Record(int copy) const
{
    return GetModel(copy).GetMotion().motionEngineStartup;
}

// The four fields are read independently, so one that is unavailable keeps its old model value
// without holding up the others.
bool MotionEngineStartupTransfer::FromCache(int model)
{
    SelectModel(model);
    const config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    model::MotionEngineStartup& startup = Record(model);
    unsigned short field = 0;
    if (editor->getField<unsigned short>(kStartupObject, kStartupWord, 0, field))
        startup.field0 = field;
    if (editor->getField<unsigned short>(kStartupObject, kStartupWord, 1, field))
        startup.field1 = field;
    // Any non-zero field becomes 1, so a stored 5 and a stored 1 compare as equal in the record.
    if (editor->getField<unsigned short>(kStartupObject, kStartupWord, 3, field))
        startup.enabled = field != 0 ? 1 : 0;
    if (editor->getField<unsigned short>(kStartupObject, kStartupWord, 2, field))
        startup.field2 = field;
    return !(Record(0) == Record(1));
}

// Writes all four fields once the copies differ in any of them, since they share one word and
// travel together. Equal copies return true without touching the cache or the drive.
bool MotionEngineStartupTransfer::ToCache(bool writeEachParameter, bool wait)
{
    model::MotionEngineStartup& reference = Record(0);
    const model::MotionEngineStartup& working = Record(1);
    if (reference == working)
        return true;
    RecordWriteFlags(writeEachParameter, wait);
    SelectModel(1);
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    bool ok =
        editor->setField<unsigned short>(kStartupObject, kStartupWord, 0, static_cast<unsigned short>(working.field0));
    // The call stands to the left of && so that it runs even when an earlier field failed; the
    // other order would skip the remaining fields.
    ok = editor->setField<unsigned short>(kStartupObject, kStartupWord, 1,
                                          static_cast<unsigned short>(working.field1)) &&
         ok;
    ok = editor->setField<unsigned short>(kStartupObject, kStartupWord, 3, working.enabled != 0 ? 1 : 0) && ok;
    ok = editor->setField<unsigned short>(kStartupObject, kStartupWord, 2,
                                          static_cast<unsigned short>(working.field2)) &&
         ok;
    reference = working;
    // The whole object is sent in either write mode, and nothing is sent if a field could not be
    // set.
    return ok && TransferObject(kStartupObject, kDirectionWrite, wait);
}

bool MotionEngineStartupTransfer::Exchange(bool wait)
{
    return TransferObject(kStartupObject, kDirectionRead, wait);
}

void MotionEngineStartupTransfer::Sync()
{
    Record(1) = Record(0);
}

}  // namespace jov::motion::drive::transfer::motion
