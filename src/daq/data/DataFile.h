#pragma once

#include "comm/DataAcquisitionFile.h"
#include "daq/data/IDataFile.h"
#include "daq/signals/SignalScaling.h"

#include <cstdint>
#include <vector>

namespace jov::motion::host::DataAcquisition {

// A data file built by a collector: empty and then filled record by record,
// or decoded at once from the raw records of one drive block.
class DataFile : public IDataFile {
public:
    using RawRecord = Messages::RO_DataAcquisitionFile::SampleRecord;

    // Drive time stamps count ticks of 50 us in 16 bits.
    static constexpr double kTicksPerSecond = 20000.0;
    static constexpr std::int64_t kTimeStampPeriod = 65536;

    DataFile(std::int32_t frameNumber, std::int32_t recordCount, std::vector<std::int32_t> signalIds);

    // Decodes every raw record: header word 0 is the record id, word 1 the
    // time stamp; the data bytes hold the signals' samples in order. The first
    // record lies at startTime, later ones keep their distance in drive time,
    // a time stamp below its predecessor's counting as one wrap of 65536
    // ticks. A record whose data length is not the signals' sample sizes
    // throws DataAcquisitionException code 103.
    DataFile(std::int32_t frameNumber, std::int32_t recordCount, std::vector<std::int32_t> signalIds,
             const std::vector<RawRecord>& rawRecords, const SignalScaling& scaling, double startTime);

    void AppendRecord(DataRecord record) { records_.push_back(std::move(record)); }

    std::int32_t GetFrameNumber() const override { return frameNumber_; }
    std::int32_t GetRecordCount() const override { return recordCount_; }
    std::int32_t GetSignalCount() const override { return static_cast<std::int32_t>(signalIds_.size()); }
    const std::vector<std::int32_t>& GetSignalIds() const override { return signalIds_; }
    RecordIterator RecordsBegin() const override { return records_.begin(); }
    RecordIterator RecordsEnd() const override { return records_.end(); }
    std::int32_t GetWrapCount() const { return wrapCount_; }

private:
    std::int32_t frameNumber_;
    std::int32_t recordCount_;
    std::vector<std::int32_t> signalIds_;
    std::int32_t wrapCount_ = 0;
    std::vector<DataRecord> records_;
};

}  // namespace jov::motion::host::DataAcquisition
