#pragma once

#include "storage/RecordKeyReader.h"
#include "storage/RecordKeyWriter.h"
#include "storage/StorageData.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The storage data as sections of a project file (a property tree read from and written to INI
// text): the user record in "QOR_FT_Storage_Data" for protocol indexes 15 to 25, the private and
// shared records in "QOR_PRIVATE_STORAGE" and "QOR_SHARED_STORAGE" from 26 on (the private and
// shared storages' own FromTree and ToTree). A missing key or a value that does not convert
// raises the property-tree library's error; fields read before it keep their new values.

namespace jov::motion::host::FileTransfer {

extern const std::string kUserStorageTreeRoot;
extern const std::string kPrivateStorageTreeRoot;
extern const std::string kSharedStorageTreeRoot;

/// Writes the keys a drive of that protocol-version index has: from 15 the motor, names, filters
/// and flags, from 16 the scalings and units, from 17 the memory block and analog-input feedback.
void WriteUserStorageKeys(const QORDataStorage_User_DataStruct& data, RecordKeyWriter& keys, int protocolIndex);
/// The same keys put into a property tree.
void WriteUserStorageTree(const QORDataStorage_User_DataStruct& data, boost::property_tree::ptree& tree,
                          int protocolIndex);
/// Reads into a record the caller has set to its defaults. The section's schema key (1 when
/// absent) decides whether the analog-input keys (from 2) and the brake-stop flag (from 3) are read.
void ReadUserStorageTree(QORDataStorage_User_DataStruct& data, const boost::property_tree::ptree& tree,
                         int protocolIndex);
/// The same from keys read flat.
void ReadUserStorageKeys(QORDataStorage_User_DataStruct& data, const RecordKeyReader& keys, int protocolIndex);

/// Two lower-case hexadecimal digits a byte, no separators.
std::string BytesToHex(const std::uint8_t* bytes, std::size_t count);
/// Fills the destination from pairs of hexadecimal digits. A text of more than twice the size
/// raises ptree_bad_data "str_data larger than destination array."; a pair that starts no number
/// std::invalid_argument, an unpaired last digit std::out_of_range (the bytes before it stored).
void HexToBytes(std::string_view text, std::uint8_t* destination, std::size_t size);

}  // namespace jov::motion::host::FileTransfer
