#include "plugins/ecatlink/EcatLinkSettings.h"

#include <mutex>

namespace jov::motion::fieldbus::ecatlink {

namespace {

std::mutex settingsLock;

EcatLinkSettings& Settings()
{
    static EcatLinkSettings settings;
    return settings;
}

}  // namespace

EcatLinkSettings CurrentEcatLinkSettings()
{
    std::lock_guard<std::mutex> guard(settingsLock);
    return Settings();
}

void SetEcatLinkSettings(EcatLinkSettings settings)
{
    std::lock_guard<std::mutex> guard(settingsLock);
    Settings() = std::move(settings);
}

}  // namespace jov::motion::fieldbus::ecatlink
