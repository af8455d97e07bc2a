#pragma once

#include "comm/MessageBases.h"
#include "comm/NamedEnum.h"

#include <array>
#include <cstddef>
#include <cstdint>

// The drive's file-transfer service (0x2200): the host writes a command word
// naming an action, a file type, a transfer type and a block number, moves
// data blocks through the same object and polls a status word.
//
// Command word (32 bits): action in bits 0..3, file type in 4..7, transfer
// type in 8..15, block number in 16..24, bits 25..31 zero.

namespace jov::motion::host::Messages {

enum class E_FileTransferAction : unsigned int {
    ResetFileTransferSystem = 0,
    WriteToExternalFile = 1,
    ReadFromExternalFile = 2,
    LoadInternalFile = 3,
    StoreInternalFile = 4,
};

class C_FileTransferAction
    : public NamedEnum<C_FileTransferAction,
                       JOV_SHARED::ENUM::FancyEnum<E_FileTransferAction, E_FileTransferAction::ResetFileTransferSystem,
                                                   E_FileTransferAction::StoreInternalFile, unsigned int>> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

enum class E_FileTransferFileType : unsigned short {
    NoFile = 0,
    UserStorage = 1,
    DataAcquisitionFile = 2,
    QORConfigurationFile = 3,
    DriveParameterTypeFile = 4,
    QORSharedDataRO = 5,
    QORSharedDataRW = 6,
};

class C_FileTransferFileType
    : public NamedEnum<C_FileTransferFileType,
                       JOV_SHARED::ENUM::FancyEnum<E_FileTransferFileType, E_FileTransferFileType::NoFile,
                                                   E_FileTransferFileType::QORSharedDataRW, unsigned short>> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

// Transfer types 0..7 move blocks of data; 9..16 load or store parameter
// files inside the drive.
enum class E_FileTransferTransferType : unsigned int {
    TransferSize16Words = 0,
    TransferSize32Words = 1,
    TransferSize64Words = 2,
    TransferSize128Words = 3,
    TransferSize256Words = 4,
    TransferSize512Words = 5,
    TransferSize1024Words = 6,
    TransferSize2048Words = 7,
    ScopeDeepTraceData = 8,
    AllParameterFiles = 9,
    AllNonAxisDriveBaseParameterFiles = 10,
    AllAxisBasedParameterFiles = 11,
    PrimaryCommunicationChannelParameterFile = 12,
    NonAxisBasedDriveParameterFile = 13,
    NonAxisBasedPrimaryCommunicationChannelParameterFile = 14,
    AxisBaseDriveParameterFile = 15,
    AxisBasedPrimaryCommunicationParameterFile = 16,
};

class C_FileTransferTransferType
    : public NamedEnum<C_FileTransferTransferType,
                       JOV_SHARED::ENUM::FancyEnum<
                           E_FileTransferTransferType, E_FileTransferTransferType::TransferSize16Words,
                           E_FileTransferTransferType::AxisBasedPrimaryCommunicationParameterFile, unsigned int>> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

enum class E_FileTransferStatus : unsigned int {
    TransferSystemIdle = 0,
    ResetPending = 1,
    ReadTransferInProgress = 2,
    ReadTransferComplete = 3,
    WriteTransferInProgress = 4,
    WriteTransferComplete = 5,
    ParameterFileLoadInProgress = 6,
    ParameterFileStoreInProgress = 7,
    ParameterFileLoadError = 8,
    ParameterFileReadError = 9,
};

class C_FileTransferStatus
    : public NamedEnum<C_FileTransferStatus,
                       JOV_SHARED::ENUM::FancyEnum<E_FileTransferStatus, E_FileTransferStatus::TransferSystemIdle,
                                                   E_FileTransferStatus::ParameterFileReadError, unsigned int>> {
public:
    using NamedEnum::NamedEnum;
    static const NameTable& Names();
};

// A message on the file-transfer object whose payload starts with the command
// word. A reply's word must name the action, file type and transfer type the
// message was made with; only its block number is taken over.
class RW_FileTransferBase : public RW_MessageBase {
public:
    static constexpr std::uint16_t kIndex = 0x2200;

    std::uint16_t GetIndex() const override { return kIndex; }
    // The command word in bytes 0..3, the rest of the payload 0.
    std::unique_ptr<MessageBuffer> Serialize() override;

    const C_FileTransferAction& GetAction() const { return action_; }
    const C_FileTransferFileType& GetFileType() const { return fileType_; }
    const C_FileTransferTransferType& GetTransferType() const { return transferType_; }
    std::uint16_t GetBlockNumber() const { return blockNumber_; }
    // Only the low 9 bits of the block number are sent.
    std::uint32_t GetCommandWord() const;

protected:
    RW_FileTransferBase(bool isRead, E_FileTransferAction action, E_FileTransferFileType fileType,
                        E_FileTransferTransferType transferType, std::uint16_t blockNumber);

    // The checked parse of a reply's command word.
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;
    // Takes every field of a received word, checking only their ranges.
    void StoreCommandWord(std::uint32_t word);

private:
    C_FileTransferAction action_;
    C_FileTransferFileType fileType_;
    C_FileTransferTransferType transferType_;
    std::uint16_t blockNumber_;
};

// The command word alone; a reply's word is taken over whole.
class RW_FileTransferCommand : public RW_FileTransferBase {
public:
    RW_FileTransferCommand();
    // Block number 0.
    RW_FileTransferCommand(E_FileTransferAction action, E_FileTransferFileType fileType,
                           E_FileTransferTransferType transferType);

    std::uint16_t GetPayloadSize() const override { return 4; }
    std::uint8_t GetSubIndex() const override { return 2; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;
};

// The state of the file-transfer system and the file type it works on.
class RO_FileTransferStatus : public AddressedMessage<RO_MessageBase, 0x2200, 1, 2> {
public:
    const C_FileTransferStatus& GetStatus() const { return status_; }
    const C_FileTransferFileType& GetFileType() const { return fileType_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    C_FileTransferStatus status_;
    C_FileTransferFileType fileType_;
};

// One 4096-byte block of a storage file, read (action 2) or written (action 1)
// with transfer type 7.
class RW_QORStorageFile : public RW_FileTransferBase {
public:
    static constexpr std::size_t kBlockSize = 4096;

    RW_QORStorageFile(E_FileTransferFileType fileType, std::uint16_t blockNumber);
    // The block holds the first length bytes of data and zeros after them;
    // std::invalid_argument when length exceeds the block.
    RW_QORStorageFile(E_FileTransferFileType fileType, std::uint16_t blockNumber, const std::uint8_t* data,
                      std::size_t length);

    std::uint16_t GetPayloadSize() const override { return 4 + kBlockSize; }
    std::uint8_t GetSubIndex() const override { return 10; }
    std::unique_ptr<MessageBuffer> Serialize() override;

    const std::array<std::uint8_t, kBlockSize>& GetData() const { return data_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::array<std::uint8_t, kBlockSize> data_{};
};

}  // namespace jov::motion::host::Messages
