#include "tunecore/DebugSettings.h"

#include <atomic>
#include <mutex>

namespace jov::Simulation::DebugSettings {

namespace {

std::atomic<bool> debugMode{false};

std::mutex& directoryLock()
{
    static std::mutex lock;
    return lock;
}

std::filesystem::path& debugDirectory()
{
    static std::filesystem::path directory;
    return directory;
}

}  // namespace

void setMode(bool on)
{
    debugMode = on;
}

bool mode()
{
    return debugMode;
}

void setDirectory(const std::filesystem::path& directory)
{
    const std::lock_guard guard(directoryLock());
    debugDirectory() = directory;
}

std::filesystem::path directory()
{
    const std::lock_guard guard(directoryLock());
    return debugDirectory();
}

}  // namespace jov::Simulation::DebugSettings
