#pragma once

#include <filesystem>
#include <string>

namespace jov::motion::fieldbus::ecatlink {

// The program's local data folder, named as Qt's AppLocalDataLocation names it
// on Linux: $XDG_DATA_HOME (when absolute) or ~/.local/share, then the company
// and the program's name (the executable's file name, Qt's default
// application name). Empty when neither base folder is known.
std::filesystem::path ProgramLocalDataFolder(const std::string& company);

// Where a file of the program's local data goes: in folder (created when
// missing), or in the current folder when folder is empty or cannot be made.
std::filesystem::path LocalDataFile(const std::filesystem::path& folder, const std::string& fileName);

}  // namespace jov::motion::fieldbus::ecatlink
