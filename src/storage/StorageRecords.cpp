#include "storage/StorageRecords.h"

#include "comm/LittleEndian.h"
#include "comm/ParseException.h"
#include "storage/Crc16.h"

#include <stdexcept>

namespace jov::motion::host::FileTransfer {

using jov::persist::storagearea::Crc16;
using Messages::GetU16;
using Messages::ParseException;
using Messages::PutU16;

namespace {

constexpr std::int32_t kUninitialisedCode = 1;

void CheckKey(std::span<const std::uint8_t> record, std::size_t minimum, std::uint16_t key)
{
    if (record.size() < minimum) {
        throw ParseException("Record of " + std::to_string(record.size()) + " bytes is shorter than its header.");
    }
    if (GetU16(record.data()) != key) {
        throw ParseException("Invalid File Key, Data is most likely uninitialized.", kUninitialisedCode);
    }
}

void CheckFits(std::span<const std::uint8_t> record, std::size_t offset, std::size_t length, const char* what)
{
    if (offset > record.size() || length > record.size() - offset) {
        throw ParseException(std::string(what) + " of " + std::to_string(length) + " bytes at offset " +
                             std::to_string(offset) + " exceeds the record of " + std::to_string(record.size()) +
                             " bytes.");
    }
}

void CheckCrcs(std::span<const std::uint8_t> record, std::size_t headerCrcAt, std::size_t headerLength,
               std::size_t dataLength, std::uint16_t dataCrc)
{
    if (Crc16(record.data(), headerLength - 2) != GetU16(record.data() + headerCrcAt)) {
        throw ParseException("Header CRC Mismatch header most likely corrupted.");
    }
    if (Crc16(record.data() + headerLength, dataLength) != dataCrc) {
        throw ParseException("Data CRC mismatch data most likely corrupted.");
    }
}

}  // namespace

QORStorageRecord QORStorageRecord::ParseHeader(std::span<const std::uint8_t> record)
{
    CheckKey(record, kHeaderLength, kKey);
    const std::uint16_t version = GetU16(record.data() + 2);
    const std::uint16_t headerLength = GetU16(record.data() + 4);
    const std::uint16_t dataLength = GetU16(record.data() + 6);
    if (headerLength < kHeaderLength) {
        throw ParseException("Header length " + std::to_string(headerLength) + " is invalid.");
    }
    CheckFits(record, 0, headerLength, "Header");
    CheckFits(record, headerLength, dataLength, "Data");
    CheckCrcs(record, headerLength - 2u, headerLength, dataLength, GetU16(record.data() + 8));
    try {
        return QORStorageRecord(std::make_shared<QORDataStorage_User>(version), headerLength, dataLength);
    } catch (const std::invalid_argument& error) {
        throw ParseException(error.what());
    }
}

void QORStorageRecord::WriteHeader(std::span<std::uint8_t> record, std::uint32_t dataLength) const
{
    if (record.size() < kHeaderLength || dataLength > record.size() - kHeaderLength) {
        throw ParseException("Data Size of " + std::to_string(dataLength) + " must be less than max data size " +
                             std::to_string(record.size() < kHeaderLength ? 0 : record.size() - kHeaderLength));
    }
    std::uint8_t* at = record.data();
    PutU16(at, kKey);
    PutU16(at + 2, storage_->GetVersion());
    PutU16(at + 4, kHeaderLength);
    PutU16(at + 6, static_cast<std::uint16_t>(dataLength));
    PutU16(at + 8, Crc16(at + kHeaderLength, dataLength));
    PutU16(at + 10, Crc16(at, 10));
}

QORStorageRecord_Ver2::Header QORStorageRecord_Ver2::CheckHeader(std::span<const std::uint8_t> record)
{
    CheckKey(record, kDataOffset, kKey);
    const std::uint8_t* at = record.data();
    const StorageSchema schema{GetU16(at + 2), GetU16(at + 4)};
    const std::uint16_t headerLength = GetU16(at + 6);
    const std::uint16_t dataLength = GetU16(at + 8);
    if (headerLength < kHeaderLength || headerLength > kDataOffset) {
        throw ParseException("Header length " + std::to_string(headerLength) + " is invalid.");
    }
    CheckFits(record, headerLength, dataLength, "Data");
    CheckFits(record, kDataOffset, dataLength, "Data");
    CheckCrcs(record, 12, headerLength, dataLength, GetU16(at + 10));
    return {headerLength, dataLength, schema};
}

void QORStorageRecord_Ver2::WriteHeader(std::span<std::uint8_t> record, std::uint32_t dataLength) const
{
    if (record.size() < kDataOffset || dataLength > record.size() - kHeaderLength) {
        throw ParseException("Data Size of " + std::to_string(dataLength) + " exceeds the record.");
    }
    std::uint8_t* at = record.data();
    const StorageSchema schema = storage_->GetSchema();
    PutU16(at, kKey);
    PutU16(at + 2, schema.major);
    PutU16(at + 4, schema.minor);
    PutU16(at + 6, kHeaderLength);
    PutU16(at + 8, static_cast<std::uint16_t>(dataLength));
    PutU16(at + 10, Crc16(at + kHeaderLength, dataLength));
    PutU16(at + 12, Crc16(at, 12));
}

std::vector<std::uint8_t> WriteUserRecordFile(const QORDataStorage_User_DataStruct& data)
{
    std::vector<std::uint8_t> file(QORStorageRecord::kFileSize, 0);
    const auto storage = std::make_shared<QORDataStorage_User>(data, QORDataStorage_User::kWrittenVersion);
    const std::size_t length =
        storage->ToBytes(file.data() + QORStorageRecord::kHeaderLength, file.size() - QORStorageRecord::kHeaderLength);
    QORStorageRecord(storage).WriteHeader(file, static_cast<std::uint32_t>(length));
    return file;
}

QORDataStorage_User_DataStruct ReadUserRecordFile(std::span<const std::uint8_t> file)
{
    const QORStorageRecord record = QORStorageRecord::ParseHeader(file);
    record.GetStorage()->FromBytes(file.data() + record.GetHeaderLength(), record.GetDataLength());
    return record.GetStorage()->GetData();
}

namespace {

template <class Storage, class Data>
std::vector<std::uint8_t> WriteVer2File(const Data& data, std::size_t fileSize)
{
    std::vector<std::uint8_t> file(fileSize, 0);
    const auto storage = std::make_shared<Storage>(data);
    const std::size_t length =
        storage->ToBytes(file.data() + QORStorageRecord_Ver2::kDataOffset,
                         std::min(storage->GetMaxDataSize(), fileSize) - QORStorageRecord_Ver2::kDataOffset);
    QORStorageRecord_Ver2(storage, QORStorageRecord_Ver2::kHeaderLength, 0, storage->GetSchema())
        .WriteHeader(file, static_cast<std::uint32_t>(length));
    return file;
}

template <class Storage>
auto ReadVer2File(std::span<const std::uint8_t> file)
{
    const QORStorageRecord_Ver2 record = QORStorageRecord_Ver2::ParseHeader<Storage>(file);
    auto& storage = static_cast<Storage&>(*record.GetStorage());
    storage.FromBytes(record.GetSchema(), file.data() + QORStorageRecord_Ver2::kDataOffset, record.GetDataLength());
    return storage.GetData();
}

}  // namespace

std::vector<std::uint8_t> WritePrivateRecordFile(const QORPrivateStorage_DataStruct& data)
{
    return WriteVer2File<QORPrivateStorage>(data, QORStorageRecord_Ver2::kPrivateFileSize);
}

QORPrivateStorage_DataStruct ReadPrivateRecordFile(std::span<const std::uint8_t> file)
{
    return ReadVer2File<QORPrivateStorage>(file);
}

std::vector<std::uint8_t> WriteSharedRecordFile(const QORSharedStorage_DataStruct& data)
{
    return WriteVer2File<QORSharedStorage>(data, QORStorageRecord_Ver2::kSharedFileSize);
}

QORSharedStorage_DataStruct ReadSharedRecordFile(std::span<const std::uint8_t> file)
{
    return ReadVer2File<QORSharedStorage>(file);
}

}  // namespace jov::motion::host::FileTransfer
