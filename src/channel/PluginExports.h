#pragma once

// The exports of a channel plug-in. A plug-in includes this header and defines
// the functions it offers, so that the compiler checks their signatures; the
// program looks them up by these plain names.

#include "channel/ICommInterface.h"
#include "channel/IEnumerateDevices.h"
#include "channel/PluginDebugLog.h"
#include "channel/PluginSettings.h"

#define QOR_PLUGIN_EXPORT __attribute__((visibility("default")))

extern "C" {
// Allocates the plug-in's channel object inside the library.
QOR_PLUGIN_EXPORT jov::motion::fieldbus::ICommInterface* CreateInstance();
// Closes and deletes a channel object made by CreateInstance; null is ignored.
QOR_PLUGIN_EXPORT void DestroyInstance(jov::motion::fieldbus::ICommInterface* instance);
// USB plug-in only: a new device enumerator.
QOR_PLUGIN_EXPORT jov::motion::fieldbus::IEnumerateDevices* CreateDevInstance();
// USB plug-in only: deletes an enumerator made by CreateDevInstance; null is ignored.
QOR_PLUGIN_EXPORT void DestroyDevInstance(jov::motion::fieldbus::IEnumerateDevices* enumerator);
// Optional: the program's settings, handed over each time the program loads the library, before
// it makes any object through it. Objects made afterwards work with them; null is ignored.
QOR_PLUGIN_EXPORT void ApplyPluginSettings(const jov::motion::fieldbus::PluginSettings* settings);
// Optional: where the plug-in writes its diagnostic text, handed over each time the program loads
// the library, like the settings; null drops the text.
QOR_PLUGIN_EXPORT void ApplyPluginDebugSink(jov::motion::fieldbus::PluginDebugSink sink);
}

namespace jov::motion::fieldbus {

using CreateInstanceFunction = ICommInterface* (*)();
using DestroyInstanceFunction = void (*)(ICommInterface*);
using CreateDevInstanceFunction = IEnumerateDevices* (*)();
using DestroyDevInstanceFunction = void (*)(IEnumerateDevices*);
using ApplyPluginSettingsFunction = void (*)(const PluginSettings*);
using ApplyPluginDebugSinkFunction = void (*)(PluginDebugSink);

inline constexpr const char* kCreateInstanceExport = "CreateInstance";
inline constexpr const char* kDestroyInstanceExport = "DestroyInstance";
inline constexpr const char* kCreateDevInstanceExport = "CreateDevInstance";
inline constexpr const char* kDestroyDevInstanceExport = "DestroyDevInstance";
inline constexpr const char* kApplyPluginSettingsExport = "ApplyPluginSettings";
inline constexpr const char* kApplyPluginDebugSinkExport = "ApplyPluginDebugSink";

}  // namespace jov::motion::fieldbus
