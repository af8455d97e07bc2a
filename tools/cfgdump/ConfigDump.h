#pragma once

#include "config/cache/ConfigVersion.h"
#include "config/version/TargetVariant.h"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

namespace jov::motion::drive::config::dump {

/// A drive as the dump sees it: its protocol-version index and the target variants it reports.
struct DriveVersion {
    int protocolIndex = 0;
    TargetVariantList variants;
};

/// The object's class as the catalogue names it: its namespace below the configuration's and its
/// name ("config::AnalogInputConfig").
std::string ClassName(const ConfigObject& object);

/// Writes every object and parameter a drive of that version gets from the catalogue, in
/// catalogue order: object id, class, CANopen index, access, and per parameter its id, sub-index
/// group, word offset in the object and word count.
void WriteConfigDump(std::ostream& out, const DriveVersion& drive, ObjectCatalogue catalogue);

/// "t,v" as a target-variant pair; false for anything else.
bool ParseTargetVariant(std::string_view text, TargetVariant& pair);

/// Golden dumps are named after the drive they describe, "protocol<index>_<t>.<v>[_<t>.<v>...].dump",
/// so that a golden file can be rewritten from its name alone.
std::string GoldenFileName(const DriveVersion& drive);
/// False when the name is not a golden dump's name.
bool ParseGoldenFileName(std::string_view name, DriveVersion& drive);

/// Writes the golden dump of that drive into the folder; false when it cannot be written.
bool WriteGoldenFile(const std::filesystem::path& folder, const DriveVersion& drive, ObjectCatalogue catalogue);

}  // namespace jov::motion::drive::config::dump
