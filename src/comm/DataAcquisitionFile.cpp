#include "comm/DataAcquisitionFile.h"

#include "comm/LittleEndian.h"

#include <string>

namespace jov::motion::host::Messages {

RO_DataAcquisitionFile::RO_DataAcquisitionFile()
    : RW_FileTransferBase(true, E_FileTransferAction::ReadFromExternalFile, E_FileTransferFileType::DataAcquisitionFile,
                          E_FileTransferTransferType::ScopeDeepTraceData, 0)
{}

std::unique_ptr<MessageBuffer> RO_DataAcquisitionFile::Serialize()
{
    throw ParseException("Data Acquisition File Does Not Support Writing.", 0);
}

int RO_DataAcquisitionFile::GetRecordDataLength() const
{
    int length = 0;
    for (const ChannelDescriptor& channel : channels_)
        length += channel.sampleSize;
    return length;
}

void RO_DataAcquisitionFile::ParsePayload(const std::uint8_t* data, std::uint32_t size)
{
    records_.clear();
    RW_FileTransferBase::ParsePayload(data, size);
    frameNumber_ = GetU16(data + 4);
    recordCount_ = GetU16(data + 6);
    blockValue_ = GetU32(data + 8);

    for (std::size_t i = 0; i < kChannelCount; ++i) {
        const std::uint16_t descriptor = GetU16(data + 12 + 2 * i);
        ChannelDescriptor& channel = channels_[i];
        ParseGuarded([&] { channel.signal.Set((descriptor >> 6) & 0xFF); });
        const bool used = channel.signal.Get() != 0;
        channel.sampleSize = used ? 2 * ((descriptor >> 2) & 0x0F) : 0;
        channel.flag = used && (descriptor & 0x02) != 0;
    }

    const std::uint32_t dataLength = static_cast<std::uint32_t>(GetRecordDataLength());
    const std::uint32_t recordBytes = kRecordHeaderBytes + dataLength;
    const std::uint64_t needed = kRecordsStart + std::uint64_t{recordCount_} * recordBytes;
    if (needed > size)
        throw ParseException("Data Acquisition File holds " + std::to_string(recordCount_) + " records of " +
                                 std::to_string(recordBytes) + " bytes, which need " + std::to_string(needed) +
                                 " bytes; the block has " + std::to_string(size) + ".",
                             0);

    records_.reserve(recordCount_);
    for (std::uint32_t j = 0; j < recordCount_; ++j) {
        const std::uint8_t* record = data + kRecordsStart + j * recordBytes;
        SampleRecord& sample = records_.emplace_back();
        for (std::size_t w = 0; w < sample.header.size(); ++w)
            sample.header[w] = GetU16(record + 2 * w);
        sample.data.assign(record + kRecordHeaderBytes, record + recordBytes);
    }
}

}  // namespace jov::motion::host::Messages
