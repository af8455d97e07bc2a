#pragma once

#include "tunecore/AutoTuneDLL.h"

#include <ctime>
#include <filesystem>
#include <string>

// Capture files: the inputs of one call in a Boost.Serialization binary
// archive, so that a failed or suspicious tuning can be replayed offline.
namespace jov::Simulation::CaptureFile {

// The name a capture of `type` starts with; empty for an unknown type.
std::string typeName(std::uint16_t type);

// "<type name><dd-mm-yyyy-HH-MM-SS>.bin" for the given local time.
std::string fileName(std::uint16_t type, const std::tm& localTime);

// Writes the capture into `directory` under the name for the current local
// time, replacing a file of that name. Raises std::invalid_argument "Output
// directory is not a directory." when `directory` is not an existing
// directory, std::runtime_error when the file cannot be written.
void write(const std::filesystem::path& directory, const AutoTuneDLL_InputData& capture);

// Reads a capture file into a new record that owns all it holds. Every count
// is checked against the file's length before anything is allocated; a
// damaged file raises an exception and leaves nothing allocated.
AutoTuneDLL_InputData* read(const std::filesystem::path& file);

// Frees the records a read-back capture holds (by its type), then the record.
void destroy(AutoTuneDLL_InputData* capture);

}  // namespace jov::Simulation::CaptureFile
