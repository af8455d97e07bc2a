/*
 * Moves the user's names for the drive and its firmware between the two model copies and the
 * drive's cache. Copy 0 is the reference and copy 1 the working one, and a store happens when they
 * differ. The version index picks the place: the two texts of the user data object, the user
 * storage record or the shared storage record. Loading fills one copy, and storing edits the cache
 * first and then has the object or record sent to the drive.
 */
#include "transfer/application/UserParametersTransfer.h"

#include "config/cache/ObjectIds.h"
#include "config/support/StringHelpers.h"
#include "model/DriveModel.h"
#include "storage/StorageCacheForms.h"
#include "transfer/StorageRecordVersions.h"

#include <utility>

namespace jov::motion::drive::transfer::application {

namespace {

namespace storage = host::FileTransfer;

using jov::motion::drive::config::kUserData;
// These ids count inside the user data object and serve the oldest versions; from
// kFirstUserRecordVersion on the names are fields of a record instead.
constexpr int kDriveNameParameter = 0;
constexpr int kFirmwareNameParameter = 1;

}  // namespace

UserParametersTransfer::UserParametersTransfer(DriveController* drive, ITransferHost* host)
    : ClassTransfer(drive, kUserParametersGroup, host)
{}

model::UserParameters& UserParametersTransfer::Texts(int copy) const
{
    return GetModel(copy).GetApplication().userParameters;
}

// The result tells whether the two copies differ after the load, so a load that makes them equal
// also returns false, just as a missing editor does.
bool UserParametersTransfer::FromCache(int model)
{
    SelectModel(model);
    const int version = GetVersionIndex();
    config::CacheEditor* editor = GetCacheEditor();
    // A negative index has to stop here, since it would otherwise pass the first version test
    // below and be taken for an old drive.
    if (editor == nullptr || version < 0)
        return false;
    model::UserParameters& texts = Texts(model);
    if (version < kFirstUserRecordVersion) {
        editor->getValue<std::string>(kUserData, kDriveNameParameter, texts.driveName);
        editor->getValue<std::string>(kUserData, kFirmwareNameParameter, texts.firmwareName);
    } else if (version < storage::kFirstVer2ProtocolIndex) {
        storage::QORDataStorage_User_DataStruct record;
        // When the record does not read, the names in the model stay as they were.
        if (storage::GetUserStorage(*editor, record)) {
            texts.driveName = storage::GetText32(record.DriveName);
            texts.firmwareName = storage::GetText32(record.FirmwareName);
        }
    } else {
        storage::QORSharedStorage_DataStruct record;
        if (storage::GetSharedStorage(*editor, record)) {
            texts.driveName = record.DriveName.GetText();
            texts.firmwareName = record.FirmwareName.GetText();
        }
    }
    return !(Texts(0) == Texts(1));
}

// The member pointer lets one routine serve both names. The editor is dereferenced unchecked, so
// the caller must have made sure that it exists, as ToCache does.
bool UserParametersTransfer::StoreText(int parameter, Text text)
{
    const std::string& working = Texts(1).*text;
    if (working == Texts(0).*text)
        return true;
    config::CacheEditor& editor = *GetCacheEditor();
    editor.setValue<std::string>(kUserData, parameter, config::WideToAsciiStdString(working));
    // Both copies take what the object holds now.
    std::string stored;
    editor.getValue<std::string>(kUserData, parameter, stored);
    Texts(0).*text = stored;
    Texts(1).*text = stored;
    return true;
}

bool UserParametersTransfer::ToCache(bool, bool wait)
{
    // The names travel as a whole object or record, so the per-parameter flag is ignored and
    // recorded as false.
    RecordWriteFlags(false, wait);
    if (Texts(0) == Texts(1))
        return true;
    config::CacheEditor* editor = GetCacheEditor();
    if (editor == nullptr)
        return false;
    SelectModel(1);
    const int version = GetVersionIndex();
    if (version < kFirstUserRecordVersion) {
        if (!StoreText(kDriveNameParameter, &model::UserParameters::driveName) ||
            !StoreText(kFirmwareNameParameter, &model::UserParameters::firmwareName))
            return false;
        return TransferObject(kUserData, kDirectionWrite, wait);
    }
    bool modified = false;
    if (version < storage::kFirstVer2ProtocolIndex) {
        // The record keeps 31 ASCII characters; other characters are dropped, a longer name is
        // refused. Copy 0 takes the names as stored, once both fitted.
        std::string driveName = config::WideToAsciiStdString(Texts(1).driveName);
        std::string firmwareName = config::WideToAsciiStdString(Texts(1).firmwareName);
        modified = storage::ModifyUserStorage(*editor, [&](storage::QORDataStorage_User_DataStruct& record) {
            return storage::SetText32(record.DriveName, driveName) &&
                   storage::SetText32(record.FirmwareName, firmwareName);
        });
        // The names may be moved from only now, because the lambda above holds references to them
        // while it fills the record.
        if (modified) {
            Texts(0).driveName = std::move(driveName);
            Texts(0).firmwareName = std::move(firmwareName);
        }
    } else {
        modified = storage::ModifySharedStorage(*editor, [this](storage::QORSharedStorage_DataStruct& record) {
            const bool drive = record.DriveName.SetUtf8(Texts(1).driveName);
            const bool firmware = record.FirmwareName.SetUtf8(Texts(1).firmwareName);
            return drive && firmware;
        });
    }
    // Writing the storage object sends every record, whichever parameter is named.
    return modified && TransferParameter(storage::kFileTransferStructsObjectId, storage::kUserStorageParameter,
                                         kDirectionWrite, wait);
}

void UserParametersTransfer::Sync()
{
    // Names edited in copy 1 and not yet stored are lost here.
    Texts(1) = Texts(0);
}

void UserParametersTransfer::NoStoredData(int key, int /*index*/)
{
    if (key == kStoredNameKey)
        Texts(GetSelectedModelIndex()).driveName = "Drive Name";
}

}  // namespace jov::motion::drive::transfer::application
