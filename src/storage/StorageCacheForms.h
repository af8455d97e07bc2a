#pragma once

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "storage/StorageData.h"

#include <functional>

// The storage records as the parameter cache holds them: object 147 (`FileTransferStructs`),
// parameter 0 the user record (protocol indexes 15 to 25), 1 the private and 2 the shared record
// (from 26 on), each as its byte image.

namespace jov::motion::host::FileTransfer {

inline constexpr int kFileTransferStructsObjectId = drive::config::kFileTransferStructs;
inline constexpr int kUserStorageParameter = 0;
inline constexpr int kPrivateStorageParameter = 1;
inline constexpr int kSharedStorageParameter = 2;
/// From this protocol-version index on a drive keeps a private and a shared record.
inline constexpr int kFirstVer2ProtocolIndex = 26;

using drive::config::CacheEditor;

// Read a record from the cache into data; false, data unchanged, when the cache has no such
// record or (shared) its image holds an invalid block value.
bool GetUserStorage(const CacheEditor& editor, QORDataStorage_User_DataStruct& data);
bool GetPrivateStorage(const CacheEditor& editor, QORPrivateStorage_DataStruct& data);
bool GetSharedStorage(const CacheEditor& editor, QORSharedStorage_DataStruct& data);

bool SetUserStorage(CacheEditor& editor, const QORDataStorage_User_DataStruct& data);
bool SetPrivateStorage(CacheEditor& editor, const QORPrivateStorage_DataStruct& data);
bool SetSharedStorage(CacheEditor& editor, const QORSharedStorage_DataStruct& data);

// Read the record, let edit change it and write it back only when edit answers true. True only
// when the read, the edit and the write all succeeded; otherwise the cache is unchanged.
bool ModifyUserStorage(CacheEditor& editor, const std::function<bool(QORDataStorage_User_DataStruct&)>& edit);
bool ModifyPrivateStorage(CacheEditor& editor, const std::function<bool(QORPrivateStorage_DataStruct&)>& edit);
bool ModifySharedStorage(CacheEditor& editor, const std::function<bool(QORSharedStorage_DataStruct&)>& edit);

/// One of the two stored source entries (a 16-bit kind and a 64-bit value) that the analog-input
/// feedback keeps in the private record (protocol index above 25) or the user record.
struct StoredSourceEntry {
    std::uint16_t kind = 0;
    double value = 0.0;

    bool operator==(const StoredSourceEntry&) const = default;
};

/// The first (position) or second (velocity) entry; the default record's entry, and false, when
/// the record cannot be read.
bool GetStoredSourceEntry(const CacheEditor& editor, bool first, StoredSourceEntry& entry, int protocolIndex);
bool SetStoredSourceEntry(CacheEditor& editor, bool first, const StoredSourceEntry& entry, int protocolIndex);
bool ClearStoredSourceEntry(CacheEditor& editor, bool first, int protocolIndex);

}  // namespace jov::motion::host::FileTransfer
