/*
 * Moves a serial encoder's maker texts and BiSS format between the caller and whichever place the
 * given protocol-version index selects. The functions test the index in the same order: below
 * kFirstUserRecordVersion single cache parameters are used, then the user record, and once
 * InSharedRecord holds the shared record. Nothing is remembered between calls, so a write and the
 * read that follows it must be given the same index to meet at the same place.
 */
#include "transfer/electrical/SerialEncoderRecords.h"

#include "config/cache/ObjectIds.h"
#include "config/cache/CacheEditor.h"
#include "storage/StorageCacheForms.h"
#include "transfer/StorageRecordVersions.h"

#include <cstdint>

namespace jov::motion::drive::transfer::electrical {

namespace {

namespace storage = host::FileTransfer;

using jov::motion::drive::config::kSetupData;
constexpr int kManufacturerParameter = 25;
using jov::motion::drive::config::kMotor2Data;
constexpr int kSerialFormatParameter = 13;
// The shared record takes the formats 0 to 13 (0xFFFF stands for none).
constexpr int kFormatCount = 14;

// False alone does not tell the user record from the older parameters, so callers test
// kFirstUserRecordVersion first.
bool InSharedRecord(int versionIndex)
{
    return versionIndex >= storage::kFirstVer2ProtocolIndex;
}

}  // namespace

bool ReadSerialEncoderTexts(config::CacheEditor& editor, int versionIndex, SerialEncoderTexts& texts)
{
    if (versionIndex < kFirstUserRecordVersion) {
        // Read into a local string, so that a failed read leaves the caller's texts as they were.
        std::string manufacturer;
        if (!editor.getValue<std::string>(kSetupData, kManufacturerParameter, manufacturer))
            return false;
        // This place holds no model: it is emptied here rather than left at what the caller passed
        // in.
        texts = {manufacturer, {}};
        return true;
    }
    if (!InSharedRecord(versionIndex)) {
        storage::QORDataStorage_User_DataStruct record;
        if (!storage::GetUserStorage(editor, record))
            return false;
        texts = {storage::GetText32(record.DigAbsManufacturer), {}};
        return true;
    }
    storage::QORSharedStorage_DataStruct record;
    if (!storage::GetSharedStorage(editor, record))
        return false;
    texts = {record.Feedback1Manufacturer.GetText(), record.Feedback1Model.GetText()};
    return true;
}

bool WriteSerialEncoderTexts(config::CacheEditor& editor, int versionIndex, const SerialEncoderTexts& texts)
{
    // The model text is dropped without an error here and in the user record, so true says only
    // that the manufacturer was stored.
    if (versionIndex < kFirstUserRecordVersion)
        return editor.setValue<std::string>(kSetupData, kManufacturerParameter, texts.manufacturer);
    if (!InSharedRecord(versionIndex)) {
        return storage::ModifyUserStorage(editor, [&](storage::QORDataStorage_User_DataStruct& record) {
            return storage::SetText32(record.DigAbsManufacturer, texts.manufacturer);
        });
    }
    return storage::ModifySharedStorage(editor, [&](storage::QORSharedStorage_DataStruct& record) {
        // The model is tried only once the manufacturer has been taken; a false from either one
        // becomes the lambda's result.
        return record.Feedback1Manufacturer.SetUtf8(texts.manufacturer) && record.Feedback1Model.SetUtf8(texts.model);
    });
}

bool ReadBissSerialFormat(config::CacheEditor& editor, int versionIndex, int& format)
{
    if (versionIndex < kFirstUserRecordVersion) {
        unsigned short stored = 0;
        if (!editor.getValue<unsigned short>(kMotor2Data, kSerialFormatParameter, stored))
            return false;
        format = stored;
        return true;
    }
    if (!InSharedRecord(versionIndex)) {
        storage::QORDataStorage_User_DataStruct record;
        if (!storage::GetUserStorage(editor, record))
            return false;
        format = record.BissCDataFormat;
        return true;
    }
    storage::QORSharedStorage_DataStruct record;
    // A stored 13 is returned, while 14 or 0xFFFF gives false and leaves format untouched.
    if (!storage::GetSharedStorage(editor, record) ||
        record.FeedbackSerialFormats.Feedback1SerialFormat >= kFormatCount)
        return false;
    format = record.FeedbackSerialFormats.Feedback1SerialFormat;
    return true;
}

bool WriteBissSerialFormat(config::CacheEditor& editor, int versionIndex, int format)
{
    // This test has to come before the cast: 65536 would wrap to 0 and be stored as a known
    // format.
    if (format < 0 || format > 0xFFFF)
        return false;
    const auto word = static_cast<std::uint16_t>(format);
    // The two older places take any 16-bit word, 0xFFFF included; the limit of 13 applies to the
    // shared record alone.
    if (versionIndex < kFirstUserRecordVersion)
        return editor.setValue<unsigned short>(kMotor2Data, kSerialFormatParameter, word);
    if (!InSharedRecord(versionIndex)) {
        return storage::ModifyUserStorage(editor, [&](storage::QORDataStorage_User_DataStruct& record) {
            record.BissCDataFormat = word;
            return true;
        });
    }
    // The shared record refuses a format it does not know: it would not read back.
    if (format >= kFormatCount)
        return false;
    return storage::ModifySharedStorage(editor, [&](storage::QORSharedStorage_DataStruct& record) {
        record.FeedbackSerialFormats.Feedback1SerialFormat = word;
        return true;
    });
}

}  // namespace jov::motion::drive::transfer::electrical
