/*
 * Fills a data file with sine samples computed from each record's time. Because the phase depends
 * on the absolute time and not on the position in the file, consecutive files join into one
 * continuous wave when the caller advances startTime by the length of the previous file.
 */
#include "daq/collect/MockDataFile.h"

#include "daq/collect/CollectorTiming.h"
#include "daq/signals/SignalFactory.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jov::motion::host::DataAcquisition {

namespace {
constexpr double kSineHertz = 10.0;
constexpr double kSineBound = 10.0;
}  // namespace

std::shared_ptr<DataFile> MakeMockFile(const SignalRefs& templates, std::int32_t decimationRate,
                                       const SignalScaling& scaling, std::int32_t sequenceNumber, double startTime,
                                       std::uint32_t firstRecordId)
{
    const std::int32_t records = RecordsPerBlock(GetSignalListSize(templates));
    std::vector<std::int32_t> ids;
    for (const ISignal* signal : templates)
        ids.push_back(signal->GetId());
    auto file = std::make_shared<DataFile>(sequenceNumber, records, std::move(ids));

    const double period = static_cast<double>(SamplePeriodMicroseconds(decimationRate)) / 1e6;
    std::uint32_t recordId = firstRecordId;
    for (std::int32_t i = 0; i < records; ++i) {
        DataRecord record;
        // Multiplied out from the index instead of summed up, so rounding errors do not accumulate
        // over the records.
        record.time = startTime + i * period;
        record.recordId = recordId++;
        for (const ISignal* source : templates) {
            // Each record owns new signals; the template lends only its id and unit prefix, and
            // the limits below are those of the new signal.
            SignalPtr signal = CreateSignal(source->GetId(), scaling);
            const double hi = std::min(signal->GetMax(), kSineBound);
            const double lo = std::max(signal->GetMin(), -kSineBound);
            const double amplitude = (hi - lo) * 0.5;
            // The sine is shifted to swing exactly between lo and hi. With limits -3 and 100, hi
            // is 10, lo is -3 and amplitude 6.5, so the value starts at 3.5 and runs from -3 to
            // 10.
            signal->SetValue(amplitude * std::sin(2.0 * std::numbers::pi * kSineHertz * record.time) + amplitude + lo);
            signal->SetUnitPrefix(static_cast<E_UnitPrefix>(source->GetUnitPrefix()));
            record.signals.push_back(std::move(signal));
        }
        file->AppendRecord(std::move(record));
    }
    return file;
}

}  // namespace jov::motion::host::DataAcquisition
