/*
 * Finds, loads and sets up the channel plug-ins and makes objects through their exports. A load
 * request passes through EnsureLoaded, which locates the file, loads it and hands over settings
 * and debug sink, and then CreateThrough, which counts the new object on the module. The release
 * functions go through DestroyThrough, which undoes that count. An object must be released with
 * the module it came from. Failures leave their text in the module.
 */
#include "comm/ChannelPlugin.h"

#include "channel/Channel.h"
#include "channel/PluginExports.h"
#include "config/support/DebugLog.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <utility>

namespace jov::motion::host::comm {

namespace fs = std::filesystem;
using fieldbus::ICommInterface;
using fieldbus::IEnumerateDevices;

namespace {

// Guards the record returned by Settings(); code that touches the record must hold it.
std::mutex settingsLock;

fieldbus::PluginSettings& Settings()
{
    static fieldbus::PluginSettings settings;
    return settings;
}

// Hands a freshly loaded library the program's settings, when it takes any.
void ApplySettings(PluginModule& module)
{
    const auto apply = reinterpret_cast<fieldbus::ApplyPluginSettingsFunction>(
        module.FindExport(fieldbus::kApplyPluginSettingsExport));
    if (apply == nullptr)
        return;
    // Works on a copy, so the lock is not held while the plug-in's code runs. The pointer is good
    // only during the call, and the plug-in has to copy what it wants to keep.
    const fieldbus::PluginSettings settings = CurrentPluginSettings();
    apply(&settings);
}

// A plug-in's diagnostic text goes into the program's debug log.
void WriteToDebugLog(const char* text, std::size_t length)
{
    jov::motion::drive::config::debugLog(std::string_view(text, length));
}

void ApplyDebugSink(PluginModule& module)
{
    const auto apply = reinterpret_cast<fieldbus::ApplyPluginDebugSinkFunction>(
        module.FindExport(fieldbus::kApplyPluginDebugSinkExport));
    if (apply != nullptr)
        apply(&WriteToDebugLog);
}

// Checks the number range only; FindPluginPath separately refuses a type that has no plug-in file.
bool IsKnownChannelType(int channelType)
{
    return channelType >= 0 && channelType <= fieldbus::channel_type::EtherCAT;
}

// Reads the Linux link to the running program. If that fails the path is empty, and the search
// skips this folder.
fs::path ExecutableFolder()
{
    std::error_code failed;
    const fs::path executable = fs::read_symlink("/proc/self/exe", failed);
    return failed ? fs::path() : executable.parent_path();
}

bool IsFile(const fs::path& path)
{
    // The error_code form does not throw for a file-system error; a path that cannot be examined
    // counts as no file.
    std::error_code failed;
    return fs::is_regular_file(path, failed);
}

// Loads the plug-in of channelType into an empty module; result as LoadDeviceEnumerator.
int EnsureLoaded(int channelType, PluginModule& module, const std::string& folder)
{
    // A loaded module is used as it is: type and folder are not looked at again and the settings
    // are not handed over again. One module therefore belongs to one plug-in.
    if (module.IsLoaded())
        return 0;
    if (!IsKnownChannelType(channelType)) {
        module.SetError("Channel type " + std::to_string(channelType) + " is not known.");
        return EINVAL;
    }
    std::string error;
    const std::optional<std::string> path = FindPluginPath(channelType, folder, error);
    if (!path) {
        module.SetError(error);
        return ENOENT;
    }
    if (!module.Load(*path))
        return ELIBBAD;
    // Both must come before the first object is made, because the plug-in applies the settings to
    // objects made afterwards.
    ApplySettings(module);
    ApplyDebugSink(module);
    return 0;
}

// Creates an object through the create export of a loaded module.
template <typename Object>
Object* CreateThrough(PluginModule& module, const char* exportName)
{
    using CreateFunction = Object* (*)();
    const auto create = reinterpret_cast<CreateFunction>(module.FindExport(exportName));
    if (create == nullptr) {
        module.SetError("Channel plug-in " + module.GetPath() + " has no export " + exportName);
        return nullptr;
    }
    Object* object = create();
    if (object == nullptr) {
        module.SetError("Channel plug-in " + module.GetPath() + " made no object through " + exportName);
        return nullptr;
    }
    // Counted only once an object exists, so a failed creation leaves nothing to release.
    // DestroyThrough gives this count back.
    module.Retain();
    return object;
}

// Gives an object back through the destroy export. Without that export the
// object is left to the library, which then stays loaded for it.
template <typename Object>
void DestroyThrough(Object*& object, PluginModule& module, const char* exportName)
{
    if (object == nullptr)
        return;
    // The caller's pointer is cleared first, so a second release finds null and does nothing.
    Object* const doomed = std::exchange(object, nullptr);
    using DestroyFunction = void (*)(Object*);
    const auto destroy = reinterpret_cast<DestroyFunction>(module.FindExport(exportName));
    // Returning here skips Release, so the count taken at creation stays and keeps the library for
    // the object.
    if (destroy == nullptr)
        return;
    destroy(doomed);
    // Must follow destroy, whose code lies in the library that this count keeps loaded.
    module.Release();
}

}  // namespace

void SetPluginSettings(const fieldbus::PluginSettings& settings)
{
    std::lock_guard guard(settingsLock);
    Settings() = settings;
    // The size is set again whatever the caller put there, because plug-ins read only the fields
    // that lie within it.
    Settings().size = sizeof(fieldbus::PluginSettings);
}

fieldbus::PluginSettings CurrentPluginSettings()
{
    std::lock_guard guard(settingsLock);
    return Settings();
}

// Both serial types share one library. An empty name means that no plug-in serves the type.
std::string PluginFileName(int channelType)
{
    switch (channelType) {
        case fieldbus::channel_type::RS232:
        case fieldbus::channel_type::RS485: return "jov.motion.fieldbus.ComLink.so";
        case fieldbus::channel_type::USB: return "jov.motion.fieldbus.UsbLink.so";
        case fieldbus::channel_type::CAN: return "jov.motion.fieldbus.KvaserLink.so";
        case fieldbus::channel_type::Ethernet: return "jov.motion.fieldbus.UdpLink.so";
        case fieldbus::channel_type::EtherCAT: return "jov.motion.fieldbus.EcatLink.so";
        default: return {};
    }
}

std::optional<std::string> FindPluginPath(int channelType, const std::string& folder, std::string& error)
{
    const std::string fileName = PluginFileName(channelType);
    if (fileName.empty()) {
        error = "No channel plug-in serves channel type " + std::to_string(channelType) + ".";
        return std::nullopt;
    }
    // A given folder is the only place searched: a missing file there is an error, without falling
    // back to the places below.
    if (!folder.empty()) {
        const fs::path folderPath(folder);
        // A relative path would make the library that gets loaded depend on the current directory.
        if (!folderPath.is_absolute()) {
            error = "Channel plug-in folder is not an absolute path: " + folder;
            return std::nullopt;
        }
        const fs::path path = folderPath / fileName;
        if (IsFile(path))
            return path.string();
        error = "Channel plug-in " + fileName + " not found in " + folderPath.string();
        return std::nullopt;
    }

    std::string lookedIn;
    const fs::path executableFolder = ExecutableFolder();
    if (!executableFolder.empty()) {
        // The program's own folder comes before the environment variable, so a plug-in found
        // beside the program wins.
        if (IsFile(executableFolder / fileName))
            return (executableFolder / fileName).string();
        lookedIn = executableFolder.string();
    }
    const char* pluginPath = std::getenv(QorPluginPathVariable);
    if (pluginPath != nullptr && *pluginPath != '\0') {
        const fs::path pluginFolder(pluginPath);
        if (pluginFolder.is_absolute() && IsFile(pluginFolder / fileName))
            return (pluginFolder / fileName).string();
        // Collects the places tried for the final message, with a comma only when the program's
        // folder is already listed. A relative path is not searched, and the text says so.
        lookedIn += std::string(lookedIn.empty() ? "" : ", ") + QorPluginPathVariable + "=" + pluginPath +
                    (pluginFolder.is_absolute() ? "" : " (ignored: not an absolute path)");
    } else {
        lookedIn += std::string(lookedIn.empty() ? "" : ", ") + QorPluginPathVariable + " (not set)";
    }
    error = "Channel plug-in " + fileName + " not found in " + lookedIn;
    return std::nullopt;
}

bool LoadCommInterface(int channelType, ICommInterface*& object, PluginModule& module, const std::string& folder)
{
    // Cleared before anything can fail, so the caller sees null after every failure; an object
    // still held there must be released beforehand.
    object = nullptr;
    if (EnsureLoaded(channelType, module, folder) != 0)
        return false;
    object = CreateThrough<ICommInterface>(module, fieldbus::kCreateInstanceExport);
    return object != nullptr;
}

int LoadDeviceEnumerator(int channelType, IEnumerateDevices*& enumerator, PluginModule& module,
                         const std::string& folder)
{
    enumerator = nullptr;
    if (const int failure = EnsureLoaded(channelType, module, folder); failure != 0)
        return failure;
    enumerator = CreateThrough<IEnumerateDevices>(module, fieldbus::kCreateDevInstanceExport);
    // The result covers loading only. If the export is missing or makes nothing, this still
    // returns 0 with a null enumerator and the reason in the module, so callers have to test the
    // pointer as well.
    return 0;
}

void ReleaseCommInterface(ICommInterface*& object, PluginModule& module)
{
    DestroyThrough(object, module, fieldbus::kDestroyInstanceExport);
}

void ReleaseDeviceEnumerator(IEnumerateDevices*& enumerator, PluginModule& module)
{
    DestroyThrough(enumerator, module, fieldbus::kDestroyDevInstanceExport);
}

}  // namespace jov::motion::host::comm
