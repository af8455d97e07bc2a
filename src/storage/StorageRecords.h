#pragma once

#include "storage/StorageData.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The drive files that wrap the storage data. Header fields are little-endian 16-bit numbers and
// both CRCs are CRC-16/XMODEM.
//
// Version 1 (user record, 8192-byte file): key 0x1234, data version, header length 12, data
// length, data CRC (over the data-length bytes from the header's end), header CRC (over the
// header before it, in the header's last two bytes); the data at offset 12.
//
// Version 2 (private record, 8192 bytes; shared record, 4096 bytes): key 0x4321, schema major and
// minor, header length 14, data length, data CRC (over data-length bytes from offset 14), header
// CRC at 12 (over bytes 0..11); zeros up to offset 64, the data at offset 64. The data CRC thus
// covers the 50 zero bytes before the data and all but the last 50 bytes of the data.
//
// Every length read from a file is checked against the file before anything is read through it:
// a record that does not fit is refused with a ParseException.

namespace jov::motion::host::FileTransfer {

class QORStorageRecord {
public:
    static constexpr std::uint16_t kKey = 0x1234;
    static constexpr std::uint16_t kHeaderLength = 12;
    static constexpr std::size_t kFileSize = 8192;

    /// Checks key (ParseException code 1 when it is wrong: an uninitialised file), lengths, header
    /// and data CRC and makes the storage for the data version read.
    static QORStorageRecord ParseHeader(std::span<const std::uint8_t> record);

    explicit QORStorageRecord(std::shared_ptr<QORDataStorage_User> storage, std::uint32_t headerLength = kHeaderLength,
                              std::uint32_t dataLength = 0)
        : storage_(std::move(storage)), headerLength_(headerLength), dataLength_(dataLength)
    {}

    /// Writes the header of a record whose data (dataLength bytes) is already at offset 12.
    void WriteHeader(std::span<std::uint8_t> record, std::uint32_t dataLength) const;

    const std::shared_ptr<QORDataStorage_User>& GetStorage() const { return storage_; }
    std::uint32_t GetHeaderLength() const { return headerLength_; }
    std::uint32_t GetDataLength() const { return dataLength_; }

private:
    std::shared_ptr<QORDataStorage_User> storage_;
    std::uint32_t headerLength_;
    std::uint32_t dataLength_;
};

class QORStorageRecord_Ver2 {
public:
    static constexpr std::uint16_t kKey = 0x4321;
    static constexpr std::uint16_t kHeaderLength = 14;
    static constexpr std::size_t kDataOffset = 64;
    static constexpr std::size_t kPrivateFileSize = 8192;
    static constexpr std::size_t kSharedFileSize = 4096;

    /// As QORStorageRecord::ParseHeader; the storage made is a default one of the kind given.
    template <class Storage>
    static QORStorageRecord_Ver2 ParseHeader(std::span<const std::uint8_t> record)
    {
        const Header header = CheckHeader(record);
        return QORStorageRecord_Ver2(std::make_shared<Storage>(), header.headerLength, header.dataLength,
                                     header.schema);
    }

    QORStorageRecord_Ver2(std::shared_ptr<IQORDataStorage_Ver2> storage, std::uint32_t headerLength,
                          std::uint32_t dataLength, StorageSchema schema)
        : storage_(std::move(storage)), headerLength_(headerLength), dataLength_(dataLength), schema_(schema)
    {}

    /// Writes the header of a record whose data is already at offset 64.
    void WriteHeader(std::span<std::uint8_t> record, std::uint32_t dataLength) const;

    const std::shared_ptr<IQORDataStorage_Ver2>& GetStorage() const { return storage_; }
    std::uint32_t GetHeaderLength() const { return headerLength_; }
    std::uint32_t GetDataLength() const { return dataLength_; }
    const StorageSchema& GetSchema() const { return schema_; }

private:
    struct Header {
        std::uint32_t headerLength;
        std::uint32_t dataLength;
        StorageSchema schema;
    };
    static Header CheckHeader(std::span<const std::uint8_t> record);

    std::shared_ptr<IQORDataStorage_Ver2> storage_;
    std::uint32_t headerLength_;
    std::uint32_t dataLength_;
    StorageSchema schema_;
};

// Whole drive files. The readers raise ParseException for a file that is not a sound record.
std::vector<std::uint8_t> WriteUserRecordFile(const QORDataStorage_User_DataStruct& data);
QORDataStorage_User_DataStruct ReadUserRecordFile(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> WritePrivateRecordFile(const QORPrivateStorage_DataStruct& data);
QORPrivateStorage_DataStruct ReadPrivateRecordFile(std::span<const std::uint8_t> file);
std::vector<std::uint8_t> WriteSharedRecordFile(const QORSharedStorage_DataStruct& data);
QORSharedStorage_DataStruct ReadSharedRecordFile(std::span<const std::uint8_t> file);

}  // namespace jov::motion::host::FileTransfer
