#pragma once

#include <filesystem>
#include <vector>

namespace jov::motion::host::FWDownload {

// Lists the firmware files at `path`: every regular file (links to files count) with the extension
// ".iff", ".iff2" or ".fcf" in the folder and its subfolders (links to folders are not followed),
// or the path itself when it names such a file. Extensions are compared as written: "A.FCF" is no
// package. Answers whether anything was found; a path that does not exist finds nothing.
// A file-system error empties the list and is thrown on as std::filesystem::filesystem_error.
bool FindFirmwareFiles(const std::filesystem::path& path, std::vector<std::filesystem::path>& files);

}  // namespace jov::motion::host::FWDownload
