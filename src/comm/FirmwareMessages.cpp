#include "comm/FirmwareMessages.h"

#include "comm/LittleEndian.h"

#include <cstring>
#include <stdexcept>

namespace jov::motion::host::Messages {

void RO_OperationMode::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    ParseGuarded([&] {
        operationMode_.Set(data[0]);
        secondOperationMode_.Set(data[1]);
        combinedOperationMode_.Set(data[0]);
    });
}

std::unique_ptr<MessageBuffer> WO_EnterExitBLMode::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    PutU32(buffer->GetData(), requestCode_);
    return buffer;
}

void RO_BLVersionString_Legacy::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    for (int r = 0; r < 2; ++r) {
        const std::uint8_t* record = data + 80 * r;
        VersionRecord& parsed = records_[r];
        parsed.versionHigh = record[1];
        parsed.versionLow = record[0];
        parsed.textA.clear();
        for (int at = 8; at <= 38 && record[at] != 0; at += 2)
            parsed.textA += static_cast<char>(record[at]);
        parsed.third = record[41];
        parsed.fourth = record[40];
        parsed.textB.assign(reinterpret_cast<const char*>(record + 48), 32);
    }
}

void RO_VersionDaemonCore1::ParsePayload(const std::uint8_t* data, std::uint32_t)
{
    versionHigh_ = data[1];
    versionLow_ = data[0];
    versionText_.assign(reinterpret_cast<const char*>(data + 2), 15);
}

std::unique_ptr<MessageBuffer> WO_SessionID::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), start_);
    PutU32(buffer->GetData() + 2, inter_);
    PutU16(buffer->GetData() + 6, end_);
    return buffer;
}

std::unique_ptr<MessageBuffer> WO_EndSessionID::Serialize()
{
    auto buffer = AddressedMessage::Serialize();
    PutU16(buffer->GetData(), end_);
    return buffer;
}

std::uint8_t WO_FirmwareFile::GetSubIndex() const
{
    switch (imageType_) {
        case FWDownload::UPDATER_D:
        case FWDownload::DAEMONBOOTLOADER: return 5;
        case FWDownload::MAIN1: return 6;
        case FWDownload::MAIN2BOOTLOADER:
        case FWDownload::MAIN2: return 7;
        default:
            throw std::runtime_error("Can't resolve sub-index. Unkown E_IFF_FILE_TYPE = " +
                                     std::to_string(static_cast<unsigned int>(imageType_)));
    }
}

std::unique_ptr<MessageBuffer> WO_FirmwareFile::Serialize()
{
    if (block_ == nullptr)
        throw ParseException("Firmware block is a nullptr.", 0);
    auto buffer = WO_MessageBase::Serialize();
    std::memcpy(buffer->GetData(), block_, kBlockSize);
    return buffer;
}

}  // namespace jov::motion::host::Messages
