#pragma once

#include "model/devices/Device.h"

#include <cstdint>
#include <memory>

namespace jov::motion::drive::config {
class ConfigVersion;
}

namespace jov::motion::drive::model {

class SignalSet;

// A new device of a type (1-6, 8, 9, 11-17), owned by the caller until a device set takes it.
// `subtype` is used by types 1 (analog feedback 101-103) and 11 (feedback 1 incremental,
// 2 absolute); `version`, the drive's configuration, by the same types (protocol version,
// communication type and, for type 11, the encoder interface the drive reports; defaults when
// null). With a signal set the device is bound to its signals of the given number; signals the
// set lacks stay unbound. Throws std::runtime_error "Cannot create Device instance for unknown
// type: <type>" for any other type, and the analog and feedback factories' errors for an unknown
// subtype.
std::unique_ptr<Device> CreateDevice(std::int32_t type, std::int32_t subtype, std::int32_t number,
                                     const SignalSet* signals, const config::ConfigVersion* version);

}  // namespace jov::motion::drive::model
