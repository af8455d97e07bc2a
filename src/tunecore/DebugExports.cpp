// Exported debug switches and the reading of capture files.
#include "tunecore/AutoTuneDLL.h"
#include "tunecore/CaptureFile.h"
#include "tunecore/DebugSettings.h"
#include "tunecore/LastError.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

using namespace jov::Simulation;

namespace {

// The path the caller's bytes name; none for bytes that cannot be a path.
std::optional<std::filesystem::path> pathOf(const char* bytes, int32_t length)
{
    const std::string text(bytes, static_cast<std::size_t>(length));
    if (text.find('\0') != std::string::npos)
        return std::nullopt;
    return std::filesystem::path(text);
}

bool isDirectory(const std::optional<std::filesystem::path>& path)
{
    std::error_code error;
    return path && std::filesystem::is_directory(*path, error);
}

bool isRegularFile(const std::optional<std::filesystem::path>& path)
{
    std::error_code error;
    return path && std::filesystem::is_regular_file(*path, error);
}

}  // namespace

extern "C" {

int32_t AutoTuneDLL_SetDebugMode(int32_t mode)
{
    DebugSettings::setMode(mode == 1);
    return 0;
}

int32_t AutoTuneDLL_SetDebugDirectory(const char* path, int32_t length)
{
    if (path == nullptr || length <= 0)
        return 2;
    try {
        const std::optional<std::filesystem::path> directory = pathOf(path, length);
        if (!isDirectory(directory)) {
            LastError::set(std::string(path, static_cast<std::size_t>(length)) + " is not a valid directory.");
            return 1;
        }
        DebugSettings::setDirectory(*directory);
        return 0;
    } catch (const std::exception& error) {
        LastError::set(error.what());
        return 1;
    }
}

int32_t AutoTuneDLL_CreateInputData(AutoTuneDLL_InputData** record, const char* path, int32_t length)
{
    if (record == nullptr || *record != nullptr || path == nullptr || length <= 0)
        return 2;
    try {
        const std::optional<std::filesystem::path> file = pathOf(path, length);
        if (!isRegularFile(file))
            return 2;
        *record = CaptureFile::read(*file);
        return 0;
    } catch (const std::exception& error) {
        std::cout << error.what() << std::endl;
        LastError::set(error.what());
    } catch (...) {
        // An exported C function: nothing thrown inside may reach its caller.
        LastError::set("Unknown failure.");
    }
    return 1;
}

void AutoTuneDLL_DestroyAutoTuneDLL_InputData(AutoTuneDLL_InputData* record)
{
    CaptureFile::destroy(record);
}

}  // extern "C"
