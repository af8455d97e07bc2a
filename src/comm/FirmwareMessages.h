#pragma once

#include "comm/FirmwareImageType.h"
#include "comm/MessageBases.h"
#include "comm/OperationMode.h"

#include <cstdint>
#include <string>

// Operation mode and versions (0x2088) and the firmware session (0x2210) that
// a firmware download uses to switch the drive between its firmware and its
// boot loader and to write the images in blocks of 4096 bytes.

namespace jov::motion::host::Messages {

// What the drive runs now.
class RO_OperationMode : public AddressedMessage<RO_MessageBase, 0x2088, 1, 2> {
public:
    unsigned short GetOperationMode() const { return operationMode_.Get(); }
    unsigned short GetSecondOperationMode() const { return secondOperationMode_.Get(); }
    unsigned short GetCombinedOperationMode() const { return combinedOperationMode_.Get(); }
    const C_OperationMode& GetOperationModeEnum() const { return operationMode_; }
    const C_SUM_OperationMode& GetCombinedOperationModeEnum() const { return combinedOperationMode_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    C_OperationMode operationMode_;
    C_OperationMode secondOperationMode_;
    C_SUM_OperationMode combinedOperationMode_;
};

// Asks the drive to change its operation mode (the request code of the target mode).
class WO_EnterExitBLMode : public AddressedMessage<WO_MessageBase, 0x2088, 2, 4> {
public:
    explicit WO_EnterExitBLMode(std::uint32_t requestCode) : requestCode_(requestCode) {}

    std::unique_ptr<MessageBuffer> Serialize() override;

    std::uint32_t GetRequestCode() const { return requestCode_; }

private:
    std::uint32_t requestCode_;
};

// The boot-loader version in the form older drives report it: two records of 80 bytes.
class RO_BLVersionString_Legacy : public AddressedMessage<RO_MessageBase, 0x2088, 3, 160> {
public:
    struct VersionRecord {
        std::uint16_t versionHigh = 0;
        std::uint16_t versionLow = 0;
        // Up to 16 characters, one in every second byte, up to the first 0.
        std::string textA;
        std::uint16_t third = 0;
        std::uint16_t fourth = 0;
        // 32 bytes as they stand, zero bytes included.
        std::string textB;
    };

    const VersionRecord& GetFirstRecord() const { return records_[0]; }
    const VersionRecord& GetSecondRecord() const { return records_[1]; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    VersionRecord records_[2];
};

// The version of the daemon on core 1.
class RO_VersionDaemonCore1 : public AddressedMessage<RO_MessageBase, 0x2088, 4, 34> {
public:
    std::uint16_t GetVersionHigh() const { return versionHigh_; }
    std::uint16_t GetVersionLow() const { return versionLow_; }
    // 15 bytes as they stand, zero bytes included.
    const std::string& GetVersionText() const { return versionText_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::uint16_t versionHigh_ = 0;
    std::uint16_t versionLow_ = 0;
    std::string versionText_;
};

// Opens a firmware session with the ids of the package's header.
class WO_SessionID : public AddressedMessage<WO_MessageBase, 0x2210, 2, 8> {
public:
    WO_SessionID(std::uint16_t startSessionId, std::uint32_t interSessionId, std::uint16_t endSessionId)
        : start_(startSessionId), inter_(interSessionId), end_(endSessionId)
    {}

    std::unique_ptr<MessageBuffer> Serialize() override;

private:
    std::uint16_t start_;
    std::uint32_t inter_;
    std::uint16_t end_;
};

// Ends a firmware session.
class WO_EndSessionID : public AddressedMessage<WO_MessageBase, 0x2210, 3, 2> {
public:
    explicit WO_EndSessionID(std::uint16_t endSessionId) : end_(endSessionId) {}

    std::unique_ptr<MessageBuffer> Serialize() override;

private:
    std::uint16_t end_;
};

// One 4096-byte block of a firmware image; the image type chooses the sub-index.
class WO_FirmwareFile : public WO_MessageBase {
public:
    static constexpr std::uint16_t kBlockSize = 4096;

    // The block is the caller's and must stay readable until the message is executed.
    WO_FirmwareFile(FWDownload::E_IFF_FILE_TYPE imageType, const std::uint8_t* block)
        : imageType_(imageType), block_(block)
    {}

    std::uint16_t GetPayloadSize() const override { return kBlockSize; }
    std::uint16_t GetIndex() const override { return 0x2210; }
    // 5 for the boot-loader updaters (types 4, 5), 6 for main firmware 1 (7),
    // 7 for main firmware 2 and its boot loader (6, 8); std::runtime_error otherwise.
    std::uint8_t GetSubIndex() const override;
    std::unique_ptr<MessageBuffer> Serialize() override;

private:
    FWDownload::E_IFF_FILE_TYPE imageType_;
    const std::uint8_t* block_;
};

}  // namespace jov::motion::host::Messages
