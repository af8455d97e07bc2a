#pragma once

#include "daq/data/DataFile.h"
#include "daq/signals/SignalScaling.h"
#include "daq/trigger/ITriggerConfig.h"

#include <cstdint>
#include <memory>

namespace jov::motion::host::DataAcquisition {

// One buffer of simulated samples, as a drive would fill it: as many records
// as a block of these signals holds, one sample period apart from startTime,
// record ids counting up from firstRecordId. Every signal follows a 10 Hz sine
// between the larger of its minimum and -10 and the smaller of its maximum and
// 10, in the template signal's unit prefix. Signals whose record size is not in
// the records table give a file without records.
std::shared_ptr<DataFile> MakeMockFile(const SignalRefs& templates, std::int32_t decimationRate,
                                       const SignalScaling& scaling, std::int32_t sequenceNumber, double startTime,
                                       std::uint32_t firstRecordId);

}  // namespace jov::motion::host::DataAcquisition
