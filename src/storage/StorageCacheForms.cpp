#include "storage/StorageCacheForms.h"

#include "comm/ParseException.h"
#include "storage/StorageData.h"

#include <sstream>

namespace jov::motion::host::FileTransfer {
namespace {

template <class Image, class Data>
bool GetRecord(const CacheEditor& editor, int parameter, Data& data)
{
    Image image;
    if (!editor.getValue(kFileTransferStructsObjectId, parameter, image)) {
        return false;
    }
    Data read = data;
    try {
        FromImage(image, read);
    } catch (const Messages::ParseException&) {
        return false;
    }
    data = read;
    return true;
}

template <class Data>
bool SetRecord(CacheEditor& editor, int parameter, const Data& data)
{
    // A record the cache cannot take is reported with its own text form.
    return editor.setValueDescribed(kFileTransferStructsObjectId, parameter, ToImage(data), [&data] {
        std::ostringstream text;
        text << data;
        return text.str();
    });
}

template <class Image, class Data>
bool ModifyRecord(CacheEditor& editor, int parameter, const std::function<bool(Data&)>& edit)
{
    Data data;
    if (!GetRecord<Image>(editor, parameter, data) || !edit(data)) {
        return false;
    }
    return SetRecord(editor, parameter, data);
}

template <class Data>
StoredSourceEntry EntryOf(const Data& data, bool first)
{
    return first ? StoredSourceEntry{data.AI_Feedback_Position_DeviceSubType, data.AI_Feedback_Position_Resolution}
                 : StoredSourceEntry{data.AI_Feedback_Velocity_DeviceSubType, data.AI_Feedback_Velocity_Resolution};
}

template <class Data>
bool PutEntry(Data& data, bool first, const StoredSourceEntry& entry)
{
    (first ? data.AI_Feedback_Position_DeviceSubType : data.AI_Feedback_Velocity_DeviceSubType) = entry.kind;
    (first ? data.AI_Feedback_Position_Resolution : data.AI_Feedback_Velocity_Resolution) = entry.value;
    return true;
}

}  // namespace

bool GetUserStorage(const CacheEditor& editor, QORDataStorage_User_DataStruct& data)
{
    return GetRecord<UserStorageImage>(editor, kUserStorageParameter, data);
}

bool GetPrivateStorage(const CacheEditor& editor, QORPrivateStorage_DataStruct& data)
{
    return GetRecord<PrivateStorageImage>(editor, kPrivateStorageParameter, data);
}

bool GetSharedStorage(const CacheEditor& editor, QORSharedStorage_DataStruct& data)
{
    return GetRecord<SharedStorageImage>(editor, kSharedStorageParameter, data);
}

bool SetUserStorage(CacheEditor& editor, const QORDataStorage_User_DataStruct& data)
{
    return SetRecord(editor, kUserStorageParameter, data);
}

bool SetPrivateStorage(CacheEditor& editor, const QORPrivateStorage_DataStruct& data)
{
    return SetRecord(editor, kPrivateStorageParameter, data);
}

bool SetSharedStorage(CacheEditor& editor, const QORSharedStorage_DataStruct& data)
{
    return SetRecord(editor, kSharedStorageParameter, data);
}

bool ModifyUserStorage(CacheEditor& editor, const std::function<bool(QORDataStorage_User_DataStruct&)>& edit)
{
    return ModifyRecord<UserStorageImage>(editor, kUserStorageParameter, edit);
}

bool ModifyPrivateStorage(CacheEditor& editor, const std::function<bool(QORPrivateStorage_DataStruct&)>& edit)
{
    return ModifyRecord<PrivateStorageImage>(editor, kPrivateStorageParameter, edit);
}

bool ModifySharedStorage(CacheEditor& editor, const std::function<bool(QORSharedStorage_DataStruct&)>& edit)
{
    return ModifyRecord<SharedStorageImage>(editor, kSharedStorageParameter, edit);
}

bool GetStoredSourceEntry(const CacheEditor& editor, bool first, StoredSourceEntry& entry, int protocolIndex)
{
    if (protocolIndex >= kFirstVer2ProtocolIndex) {
        QORPrivateStorage_DataStruct data;
        const bool read = GetPrivateStorage(editor, data);
        entry = EntryOf(data, first);
        return read;
    }
    QORDataStorage_User_DataStruct data;
    const bool read = GetUserStorage(editor, data);
    entry = EntryOf(data, first);
    return read;
}

bool SetStoredSourceEntry(CacheEditor& editor, bool first, const StoredSourceEntry& entry, int protocolIndex)
{
    if (protocolIndex >= kFirstVer2ProtocolIndex) {
        return ModifyPrivateStorage(editor,
                                    [&](QORPrivateStorage_DataStruct& data) { return PutEntry(data, first, entry); });
    }
    return ModifyUserStorage(editor,
                             [&](QORDataStorage_User_DataStruct& data) { return PutEntry(data, first, entry); });
}

bool ClearStoredSourceEntry(CacheEditor& editor, bool first, int protocolIndex)
{
    return SetStoredSourceEntry(editor, first, StoredSourceEntry{}, protocolIndex);
}

}  // namespace jov::motion::host::FileTransfer
