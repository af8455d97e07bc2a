#pragma once

#include <functional>
#include <string_view>

namespace jov::motion::drive::config {

/// Receives diagnostic lines meant for developers, not users.
using DebugSink = std::function<void(std::string_view text)>;

/// Writes `text` as it is (a line carries its own line feed) to the debug sink: stderr unless
/// another sink was set. Safe from any thread.
void debugLog(std::string_view text);

/// Replaces the debug sink (an empty function restores stderr) and returns the one it replaces.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace jov::motion::drive::config
