/*
 * Reads and changes two switches of the user or the private record in the value cache. Both record
 * types name the switch fields alike, so one template and one generic lambda serve them both.
 */
#include "control/storage/StorageRecordSwitches.h"

#include "storage/StorageCacheForms.h"

namespace jov::motion::host {
namespace {

// An empty optional leaves its switch alone, while one holding false turns it off: (nullopt, true)
// changes only the second gain set.
template <class Record>
void Apply(Record& record, std::optional<bool> secondConfiguration, std::optional<bool> secondGainSet)
{
    if (secondConfiguration)
        record.IsSecondConfigEnabled = *secondConfiguration;
    if (secondGainSet)
        record.IsSecondGainSetEnabled = *secondGainSet;
}

}  // namespace

bool StorageRecordSwitches::Read(const drive::config::CacheEditor& editor, bool privateRecord, Switches& switches)
{
    // Returns true so that it can end the && chains below; `switches` is assigned only after the
    // record was obtained and keeps its old content otherwise.
    auto take = [&](const auto& record) {
        switches = {record.IsSecondConfigEnabled, record.IsSecondGainSetEnabled};
        return true;
    };
    if (privateRecord) {
        FileTransfer::QORPrivateStorage_DataStruct record;
        return FileTransfer::GetPrivateStorage(editor, record) && take(record);
    }
    FileTransfer::QORDataStorage_User_DataStruct record;
    return FileTransfer::GetUserStorage(editor, record) && take(record);
}

bool StorageRecordSwitches::Write(drive::config::CacheEditor& editor, bool privateRecord,
                                  std::optional<bool> secondConfiguration, std::optional<bool> secondGainSet)
{
    if (privateRecord)
        return FileTransfer::ModifyPrivateStorage(editor, [&](FileTransfer::QORPrivateStorage_DataStruct& record) {
            Apply(record, secondConfiguration, secondGainSet);
            return true;
        });
    return FileTransfer::ModifyUserStorage(editor, [&](FileTransfer::QORDataStorage_User_DataStruct& record) {
        Apply(record, secondConfiguration, secondGainSet);
        return true;
    });
}

}  // namespace jov::motion::host
