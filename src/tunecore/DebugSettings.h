#pragma once

#include <filesystem>

// The process-wide debug mode and debug directory of the capture files; safe
// to use from several threads.
namespace jov::Simulation::DebugSettings {

void setMode(bool on);
bool mode();

void setDirectory(const std::filesystem::path& directory);
// Empty until a directory is set.
std::filesystem::path directory();

}  // namespace jov::Simulation::DebugSettings
