/*
 * Decodes the raw records of a block into DataRecords with scaled signals and times in seconds.
 * The second constructor runs the first, then finds the sample size of each id, and only then cuts
 * every record's bytes at those sizes. An exception on the way leaves no file object behind.
 */
#include "daq/data/DataFile.h"

#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalFactory.h"

#include <cmath>
#include <string>

namespace jov::motion::host::DataAcquisition {

DataFile::DataFile(std::int32_t frameNumber, std::int32_t recordCount, std::vector<std::int32_t> signalIds)
    : frameNumber_(frameNumber), recordCount_(recordCount), signalIds_(std::move(signalIds))
{
    // A negative count cast to size_t would ask for a huge reserve.
    if (recordCount_ > 0)
        records_.reserve(static_cast<std::size_t>(recordCount_));
}

DataFile::DataFile(std::int32_t frameNumber, std::int32_t recordCount, std::vector<std::int32_t> signalIds,
                   const std::vector<RawRecord>& rawRecords, const SignalScaling& scaling, double startTime)
    : DataFile(frameNumber, recordCount, std::move(signalIds))
{
    std::vector<std::size_t> sampleSizes;
    std::size_t recordSize = 0;
    // The parameter signalIds was moved from by the delegated constructor; only the member holds
    // the ids now.
    for (std::int32_t id : signalIds_) {
        const SignalPtr signal = CreateSignal(id, scaling);
        if (!signal)
            throw DataAcquisitionException("A data file cannot hold signal id 0.", 2);
        const auto size = static_cast<std::size_t>(signal->GetSampleSize());
        sampleSizes.push_back(size);
        recordSize += size;
    }

    // front() below needs at least one record.
    if (rawRecords.empty())
        return;
    const std::int64_t firstStamp = rawRecords.front().header[1];
    std::int64_t previousStamp = firstStamp;
    for (const RawRecord& raw : rawRecords) {
        // Checked before decoding, so at + sampleSizes[i] stays within raw.data.
        if (raw.data.size() != recordSize)
            throw DataAcquisitionException("Data size mismatch, expected " + std::to_string(recordSize) +
                                               " bytes, but received " + std::to_string(raw.data.size()) + " bytes.",
                                           103);
        DataRecord record;
        record.recordId = raw.header[0];
        record.signals.reserve(signalIds_.size());
        std::size_t at = 0;
        for (std::size_t i = 0; i < signalIds_.size(); ++i) {
            record.signals.push_back(CreateSignalFromData(signalIds_[i], raw.data.data() + at, scaling));
            at += sampleSizes[i];
        }
        // Only one wrap can lie between two records: the drive's buffer holds far
        // less than 65536 ticks between neighbours.
        const std::int64_t stamp = raw.header[1];
        // With stamps 65530, 65535 and 4 the third is below the second, wrapCount_ becomes 1, and
        // 4 + 65536 - 65530 = 10 ticks, 0.0005 s after the first. Equal stamps count as no wrap.
        if (stamp < previousStamp)
            ++wrapCount_;
        previousStamp = stamp;
        // A time is a count of ticks: a start summed block by block is put back on them.
        const double ticks = std::round(startTime * kTicksPerSecond) +
                             static_cast<double>(stamp + wrapCount_ * kTimeStampPeriod - firstStamp);
        record.time = ticks / kTicksPerSecond;
        records_.push_back(std::move(record));
    }
}

}  // namespace jov::motion::host::DataAcquisition
