#pragma once

#include "control/resources/HostResources.h"

namespace jov::motion::persist {
class IniDocument;
}

namespace jov::motion::host {

// The drive version a project file records: its "Config_Version" key (four
// hexadecimal numbers from schema 2, four decimal ones before) and the
// hardware word and feature word of its control board. Throws
// std::runtime_error when the key is missing or names a protocol or
// interface this program does not know.
DriveVersionInfo ReadProjectDriveVersion(const persist::IniDocument& document, int schema,
                                         std::uint16_t hardwareVersion, std::uint32_t hardwareOptions);

}  // namespace jov::motion::host
