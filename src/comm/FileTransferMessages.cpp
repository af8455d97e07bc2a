#include "comm/FileTransferMessages.h"

#include "comm/LittleEndian.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace jov::motion::host::Messages {

const C_FileTransferAction::NameTable& C_FileTransferAction::Names()
{
    static const NameTable names = {
        {0, "Reset File Transfer System"}, {1, "Write To External File"}, {2, "Read From External File"},
        {3, "Load Internal File"},         {4, "Store Internal File"},
    };
    return names;
}

const C_FileTransferFileType::NameTable& C_FileTransferFileType::Names()
{
    static const NameTable names = {
        {0, "No File"},
        {1, "User Storage"},
        {2, "Data Acquisition File"},
        {3, "QOR Configuration File"},
        {4, "Drive Parameter Type File."},
        {5, "QOR Shared Data RO."},
        {6, "QOR Shared Data RW."},
    };
    return names;
}

const C_FileTransferTransferType::NameTable& C_FileTransferTransferType::Names()
{
    // The names stay as the drive's tools have always shown them, misspellings included.
    static const NameTable names = {
        {0, "Transfer Size 16 Words"},
        {1, "Transfer Size 32 Words"},
        {2, "Transfer Size 64 Words"},
        {3, "Transfer Size 128 Words"},
        {4, "Transfer Size 256 Words"},
        {5, "Transfer Size 512 Words"},
        {6, "Transfer Size 1024 Words"},
        {7, "Transfer Size 2048 Words"},
        {8, "Scope Deep Trace Data"},
        {9, "All Parameter Files"},
        {10, "All Non-Axis Drive Base Parmaeter Files"},
        {11, "All Axis Based Parmeter Files"},
        {12, "Primary Communication Channel Parameter File"},
        {13, "Non-Axis Based Drive Parameter File"},
        {14, "Non-Axis Based Primary Communciation Channel Parameter File"},
        {15, "Axis Base Drive Parameter File"},
        {16, "Axis Based Primary Communication Parameter File"},
    };
    return names;
}

const C_FileTransferStatus::NameTable& C_FileTransferStatus::Names()
{
    static const NameTable names = {
        {0, "Transfer System Idle"},
        {1, "Reset Pending"},
        {2, "Read Transfer In Progress"},
        {3, "Read Transfer Complete"},
        {4, "Write Transfer In Progress"},
        {5, "Write Transfer Complete"},
        {6, "Parameter File Load In Progress"},
        {7, "Parameter File Store In Progress"},
        {8, "Parameter File Load Error"},
        {9, "Parameter File Read Error"},
    };
    return names;
}

namespace {

std::uint32_t ActionBits(std::uint32_t word)
{
    return word & 0x0F;
}
std::uint32_t FileTypeBits(std::uint32_t word)
{
    return (word >> 4) & 0x0F;
}
std::uint32_t TransferTypeBits(std::uint32_t word)
{
    return (word >> 8) & 0xFF;
}
std::uint16_t BlockNumberBits(std::uint32_t word)
{
    return static_cast<std::uint16_t>((word >> 16) & 0x1FF);
}

// A received field must be a value of its enumeration and the one the message
// was made with; the message's own field is left as it is.
template <typename Named>
void Expect(const Named& expected, std::uint32_t receivedBits, const char* fieldName)
{
    Named received;
    received.Set(receivedBits);  // std::invalid_argument outside the range
    if (received.Get() != expected.Get())
        throw ParseException(
            std::string(fieldName) + " must be " + expected.ToString() + ", but was " + received.ToString(), 0);
}

}  // namespace

// --- RW_FileTransferBase

RW_FileTransferBase::RW_FileTransferBase(bool isRead, E_FileTransferAction action, E_FileTransferFileType fileType,
                                         E_FileTransferTransferType transferType, std::uint16_t blockNumber)
    : RW_MessageBase(isRead), action_(action), fileType_(fileType), transferType_(transferType),
      blockNumber_(blockNumber)
{}

std::uint32_t RW_FileTransferBase::GetCommandWord() const
{
    return (action_.Get() & 0x0Fu) | (fileType_.Get() & 0x0Fu) << 4 | (transferType_.Get() & 0xFFu) << 8 |
           (blockNumber_ & 0x1FFu) << 16;
}

std::unique_ptr<MessageBuffer> RW_FileTransferBase::Serialize()
{
    auto buffer = RW_MessageBase::Serialize();
    PutU32(buffer->GetData(), GetCommandWord());
    return buffer;
}

void RW_FileTransferBase::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    const std::uint32_t word = GetU32(data);
    ParseGuarded([&] {
        Expect(fileType_, FileTypeBits(word), "FileTransferFileType");
        Expect(action_, ActionBits(word), "FileTransferAction");
        Expect(transferType_, TransferTypeBits(word), "FileTransferTransferType");
    });
    blockNumber_ = BlockNumberBits(word);
}

void RW_FileTransferBase::StoreCommandWord(std::uint32_t word)
{
    ParseGuarded([&] {
        fileType_.Set(FileTypeBits(word));
        action_.Set(ActionBits(word));
        transferType_.Set(TransferTypeBits(word));
    });
    blockNumber_ = BlockNumberBits(word);
}

// --- RW_FileTransferCommand

RW_FileTransferCommand::RW_FileTransferCommand()
    : RW_FileTransferBase(true, E_FileTransferAction::ResetFileTransferSystem, E_FileTransferFileType::NoFile,
                          E_FileTransferTransferType::TransferSize16Words, 0)
{}

RW_FileTransferCommand::RW_FileTransferCommand(E_FileTransferAction action, E_FileTransferFileType fileType,
                                               E_FileTransferTransferType transferType)
    : RW_FileTransferBase(false, action, fileType, transferType, 0)
{}

void RW_FileTransferCommand::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    StoreCommandWord(GetU32(data));
}

// --- RO_FileTransferStatus

void RO_FileTransferStatus::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] {
        status_.Set(data[0] & 0x0F);
        fileType_.Set(data[0] >> 4);
    });
}

// --- RW_QORStorageFile

RW_QORStorageFile::RW_QORStorageFile(E_FileTransferFileType fileType, std::uint16_t blockNumber)
    : RW_FileTransferBase(true, E_FileTransferAction::ReadFromExternalFile, fileType,
                          E_FileTransferTransferType::TransferSize2048Words, blockNumber)
{}

RW_QORStorageFile::RW_QORStorageFile(E_FileTransferFileType fileType, std::uint16_t blockNumber,
                                     const std::uint8_t* data, std::size_t length)
    : RW_FileTransferBase(false, E_FileTransferAction::WriteToExternalFile, fileType,
                          E_FileTransferTransferType::TransferSize2048Words, blockNumber)
{
    if (length > kBlockSize)
        throw std::invalid_argument("A storage file block holds at most " + std::to_string(kBlockSize) +
                                    " bytes, not " + std::to_string(length) + ".");
    if (length > 0)
        std::copy(data, data + length, data_.begin());
}

std::unique_ptr<MessageBuffer> RW_QORStorageFile::Serialize()
{
    auto buffer = RW_FileTransferBase::Serialize();
    std::copy(data_.begin(), data_.end(), buffer->GetData() + 4);
    return buffer;
}

void RW_QORStorageFile::ParsePayload(const std::uint8_t* data, std::uint32_t size)
{
    RW_FileTransferBase::ParsePayload(data, size);
    std::copy(data + 4, data + 4 + kBlockSize, data_.begin());
}

}  // namespace jov::motion::host::Messages
