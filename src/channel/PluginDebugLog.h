#pragma once

#include <cstddef>
#include <string_view>

namespace jov::motion::fieldbus {

// Where a channel plug-in writes text meant for developers (a transfer's failure before a logger
// can tell): the program's debug log, which the plug-in cannot reach from its layer. The program
// hands it over as a plain function when it loads the library (the plug-in's ApplyPluginDebugSink
// export); `text` holds `length` bytes with their own line feeds.
using PluginDebugSink = void (*)(const char* text, std::size_t length);

// Replaces the sink of this library (null drops the texts).
void SetPluginDebugSink(PluginDebugSink sink);

// Hands `text` to the sink; without one it goes nowhere, never to the standard streams. Any thread.
void PluginDebugLog(std::string_view text);

}  // namespace jov::motion::fieldbus
