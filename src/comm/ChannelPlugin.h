#pragma once

#include "channel/PluginSettings.h"
#include "comm/PluginModule.h"

#include <optional>
#include <string>

namespace jov::motion::fieldbus {
class ICommInterface;
class IEnumerateDevices;
}  // namespace jov::motion::fieldbus

namespace jov::motion::host::comm {

// Binding of channel plug-ins. A plug-in is loaded only by absolute path, never
// through the library search path: from the folder the caller names or, when
// it names none, from the executable's own folder and then from the folder in
// the environment variable QOR_PLUGIN_PATH (QorPluginPathVariable).

inline constexpr const char* QorPluginPathVariable = "QOR_PLUGIN_PATH";

// The plug-in's file name for a channel type ("jov.motion.fieldbus.ComLink.so"
// for RS-232 and RS-485, ...); empty for SynqNet and unknown types.
std::string PluginFileName(int channelType);

// The absolute path of the plug-in of channelType: folder/<file> when folder is
// given (it must be absolute), else the first existing file beside the
// executable or in QOR_PLUGIN_PATH. Nothing, with a text that names the file
// and the folders looked in, when there is none.
std::optional<std::string> FindPluginPath(int channelType, const std::string& folder, std::string& error);

// The settings each channel plug-in is handed every time it is loaded, before any object is made
// through it (its optional ApplyPluginSettings export). The program sets them from its own
// settings at start-up; until then they are the plug-ins' defaults.
void SetPluginSettings(const fieldbus::PluginSettings& settings);
fieldbus::PluginSettings CurrentPluginSettings();

// Makes a channel object through the plug-in of channelType. Loads the library
// into module unless module already holds one (a link's channel object and
// device enumerator share one library). True when object was made; otherwise
// object is null and module.GetError() says why.
bool LoadCommInterface(int channelType, fieldbus::ICommInterface*& object, PluginModule& module,
                       const std::string& folder);

// The same for the USB device enumerator. Returns 0 when the library is loaded,
// whether or not it offers an enumerator (enumerator then stays null), else an
// errno code: EINVAL for an unknown type, ENOENT when no plug-in file serves
// it, ELIBBAD when the file could not be loaded.
int LoadDeviceEnumerator(int channelType, fieldbus::IEnumerateDevices*& enumerator, PluginModule& module,
                         const std::string& folder);

// Gives a channel object back to the library that made it (DestroyInstance)
// and unloads the library when nothing else made through it is alive. A null
// object does nothing at all.
void ReleaseCommInterface(fieldbus::ICommInterface*& object, PluginModule& module);

// The same for a device enumerator (DestroyDevInstance).
void ReleaseDeviceEnumerator(fieldbus::IEnumerateDevices*& enumerator, PluginModule& module);

}  // namespace jov::motion::host::comm
