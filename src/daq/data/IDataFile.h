#pragma once

#include "daq/signals/ISignal.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::host::DataAcquisition {

// One record of a capture: its time on the capture's time axis, the drive's
// record id and one signal per recorded signal, each holding one sample.
struct DataRecord {
    double time = 0.0;  // s
    std::uint32_t recordId = 0;
    std::vector<SignalPtr> signals;
};

// The contents of one acquisition buffer. Built completely before it is
// published, then shared and only read.
class IDataFile {
public:
    using RecordIterator = std::vector<DataRecord>::const_iterator;

    virtual ~IDataFile() = default;
    virtual std::int32_t GetFrameNumber() const = 0;
    // The number of records the block announced.
    virtual std::int32_t GetRecordCount() const = 0;
    virtual std::int32_t GetSignalCount() const = 0;
    virtual const std::vector<std::int32_t>& GetSignalIds() const = 0;
    virtual RecordIterator RecordsBegin() const = 0;
    virtual RecordIterator RecordsEnd() const = 0;
};

using DataFilePtr = std::shared_ptr<const IDataFile>;

}  // namespace jov::motion::host::DataAcquisition
