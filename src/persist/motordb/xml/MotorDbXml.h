#pragma once

#include "persist/motordb/xml/MotorRecords.h"

#include <string>
#include <string_view>
#include <vector>

// The XML layout of a motor database file (docs/motordb-format.md).
namespace jov::persist::motordb::motordbio {

/// Parses a whole motor database file. A document that is not well-formed XML, that carries a
/// document type declaration (and with it entity definitions), or whose structure or values
/// break the layout, is refused with a MotorDbFileError (reason Damaged) that names the line
/// and what is wrong there; nothing of it is returned. `fileName` only goes into the message.
std::vector<MotorManufacturer> ParseMotorDatabase(std::string_view xml, const std::string& fileName);

/// The document for a list of manufacturers. Throws std::invalid_argument when a text holds a
/// character that an XML file cannot carry (a control character other than tab, line feed and
/// carriage return), so that no file is written that could not be read back.
std::string FormatMotorDatabase(const std::vector<MotorManufacturer>& manufacturers);

}  // namespace jov::persist::motordb::motordbio
