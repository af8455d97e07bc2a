/*
 * Keeps one process-wide copy of the link settings behind a mutex. Readers get a copy and writers
 * replace the whole, so a settings object already handed out does not change.
 */
#include "plugins/ecatlink/EcatLinkSettings.h"

#include <cstddef>
#include <mutex>

namespace jov::motion::fieldbus::ecatlink {

namespace {

std::mutex settingsLock;

// Call with settingsLock held: the reference leads straight to the shared object, which is
// constructed on first use.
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

void ApplyPluginSettings(const PluginSettings& settings)
{
    if (!PluginSettingsHold(settings, offsetof(PluginSettings, ethercatFrameTimeoutUs),
                            sizeof settings.ethercatFrameTimeoutUs) ||
        !IsEtherCatFrameTimeout(settings.ethercatFrameTimeoutUs))
        return;
    std::lock_guard<std::mutex> guard(settingsLock);
    Settings().master.replyTimeout = std::chrono::microseconds(settings.ethercatFrameTimeoutUs);
}

}  // namespace jov::motion::fieldbus::ecatlink
