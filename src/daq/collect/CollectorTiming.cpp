/*
 * Turns the record size and the decimation rate into the time one acquisition block takes to fill.
 * BufferFillTime checks the signal list, adds up its record size, and multiplies the records per
 * block by the sample period; unusable sizes or rates end as 0 rather than as an exception.
 */
#include "daq/collect/CollectorTiming.h"

#include "config/support/DebugLog.h"

#include <array>
#include <stdexcept>

namespace jov::motion::host::DataAcquisition {

namespace {
constexpr std::int32_t kBlockPayload = 4400;
constexpr std::int32_t kRecordHeaderBytes = 12;
constexpr std::int32_t kMaxRecordSize = 32;
constexpr std::array<std::int64_t, 15> kSamplePeriods = {50,    100,   200,    500,    1000,   2000,    5000,   10000,
                                                         20000, 50000, 100000, 200000, 500000, 1000000, 2000000};
}  // namespace

std::int32_t RecordsPerBlock(std::int32_t recordSize)
{
    if (recordSize < 2 || recordSize > kMaxRecordSize || recordSize % 2 != 0) {
        drive::config::debugLog("Invalid size of the record\n");
        return 0;
    }
    // Whole records count, so a remainder is dropped: 8-byte records take 20 bytes each and give
    // 220, 2-byte records take 14 and give 314.
    return kBlockPayload / (recordSize + kRecordHeaderBytes);
}

std::int64_t SamplePeriodMicroseconds(std::int32_t decimationRate)
{
    if (decimationRate < 0 || decimationRate >= static_cast<std::int32_t>(kSamplePeriods.size()))
        return 0;
    return kSamplePeriods[static_cast<std::size_t>(decimationRate)];
}

std::int64_t BufferFillTime(const SignalRefs& signals, std::int32_t decimationRate)
{
    if (signals.empty())
        return 0;
    if (!IsValidSignalConfiguration(signals))
        throw std::invalid_argument("Invalid signal configuration. signals.size() <= 16 and size in bytes of all "
                                    "signals must be less than 32");
    const std::int32_t recordSize = GetSignalListSize(signals);
    if (recordSize == 0)
        return 0;
    const std::int64_t period = SamplePeriodMicroseconds(decimationRate);
    const bool inRecordsTable = recordSize % 2 == 0 && recordSize <= kMaxRecordSize;
    if (period == 0 || !inRecordsTable) {
        drive::config::debugLog("Invalid size/sample rate value.\n");
        return 0;
    }
    // Four 2-byte signals at rate 0 give 220 records * 50 us = 11000 us.
    return RecordsPerBlock(recordSize) * period;
}

}  // namespace jov::motion::host::DataAcquisition
