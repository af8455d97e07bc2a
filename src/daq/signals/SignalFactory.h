#pragma once

#include "daq/signals/ISignal.h"
#include "daq/signals/SignalScaling.h"

#include <cstdint>
#include <vector>

// The only way to make a signal: the class is picked by the id and scaled for
// the connected drive through the scaling record.

namespace jov::motion::host::DataAcquisition {

// Empty for id 0. An id the scope does not offer throws
// DataAcquisitionException code 1 ("Signal: <name> is not supported.").
SignalPtr CreateSignal(std::int32_t id, const SignalScaling& scaling);

// A signal holding a raw value (a trigger level); fails as SetRawValue does
// for a raw value out of the signal's range. Empty for id 0.
SignalPtr CreateSelectedSignal(std::int32_t id, std::int64_t raw, const SignalScaling& scaling);

// A signal decoded from its sample in a record of the drive's buffer. Empty for id 0.
SignalPtr CreateSignalFromData(std::int32_t id, const std::uint8_t* data, const SignalScaling& scaling);

// The signal of a selected id from the signals of one sampled record: a drive
// signal the record carries, a bit of a status word it carries, or a value
// computed from it. Anything else throws DataAcquisitionException code 2.
SignalPtr DeriveSignal(std::int32_t id, const std::vector<const ISignal*>& recordSignals, const SignalScaling& scaling);

}  // namespace jov::motion::host::DataAcquisition
