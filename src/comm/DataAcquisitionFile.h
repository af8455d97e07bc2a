#pragma once

#include "comm/DataAcquisitionEnums.h"
#include "comm/FileTransferMessages.h"

#include <array>
#include <cstdint>
#include <vector>

namespace jov::motion::host::Messages {

// One 4444-byte block of the data-acquisition file the drive offers after a
// scope capture: the capture's channel list and as many sample records as the
// block carries.
//
// Block: command word (0..3), frame number (4..5), record count (6..7), a
// 32-bit value kept as received (8..11), 16 channel descriptor words (12..43),
// then the records from byte 44, each six 16-bit header words followed by the
// samples of the channels in channel order.
class RO_DataAcquisitionFile : public RW_FileTransferBase {
public:
    static constexpr std::uint16_t kBlockSize = 4444;
    static constexpr std::size_t kChannelCount = 16;
    static constexpr std::uint32_t kRecordsStart = 44;
    static constexpr std::uint32_t kRecordHeaderBytes = 12;

    struct ChannelDescriptor {
        // Bytes one sample of the channel takes in a record; 0 for an unused channel.
        int sampleSize = 0;
        bool flag = false;
        DataAcquisition::HiResSignal signal;
    };

    struct SampleRecord {
        std::array<std::uint16_t, 6> header{};
        std::vector<std::uint8_t> data;
    };

    // A read of block 0 of the scope's deep-trace data.
    RO_DataAcquisitionFile();

    std::uint16_t GetPayloadSize() const override { return kBlockSize; }
    std::uint8_t GetSubIndex() const override { return 11; }
    // ParseException: the block can only be read.
    std::unique_ptr<MessageBuffer> Serialize() override;

    std::uint16_t GetFrameNumber() const { return frameNumber_; }
    std::uint16_t GetRecordCount() const { return recordCount_; }
    std::uint32_t GetBlockValue() const { return blockValue_; }
    const std::array<ChannelDescriptor, kChannelCount>& GetChannels() const { return channels_; }
    const std::vector<SampleRecord>& GetRecords() const { return records_; }
    // The bytes of one record's samples: the sum of the channels' sample sizes.
    int GetRecordDataLength() const;

protected:
    // A failed parse keeps the channels read so far and no records. A record
    // count whose records would run past the end of the block is refused.
    void ParsePayload(const std::uint8_t* data, std::uint32_t size) override;

private:
    std::uint16_t frameNumber_ = 0;
    std::uint16_t recordCount_ = 0;
    std::uint32_t blockValue_ = 0;
    std::array<ChannelDescriptor, kChannelCount> channels_{};
    std::vector<SampleRecord> records_;
};

}  // namespace jov::motion::host::Messages
