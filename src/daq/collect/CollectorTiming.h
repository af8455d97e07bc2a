#pragma once

#include "daq/trigger/ITriggerConfig.h"

#include <cstdint>

// How fast the drive fills its acquisition buffers: what a collector waits
// between two blocks and how many records each block carries.

namespace jov::motion::host::DataAcquisition {

// Records of the given byte size one 4444-byte acquisition block holds
// (a 44-byte block header, 12 header bytes per record). Only the even sizes 2
// to 32 can be recorded; any other size gives 0.
std::int32_t RecordsPerBlock(std::int32_t recordSize);

// The drive samples on its 20 kHz interrupt: decimation rates 0..14 give
// 50 us to 2 s; any other rate gives 0.
std::int64_t SamplePeriodMicroseconds(std::int32_t decimationRate);

// Microseconds the drive needs to fill one buffer with records of these
// signals; 0 for no signals or a record size or rate outside the tables. A
// list the drive cannot record (more than 16 signals, a null signal, more than
// 32 bytes, an id it does not offer) throws std::invalid_argument.
std::int64_t BufferFillTime(const SignalRefs& signals, std::int32_t decimationRate);

}  // namespace jov::motion::host::DataAcquisition
