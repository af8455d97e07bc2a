#pragma once

#include <functional>
#include <string_view>

namespace jov::motion::drive::config {

/// Receives diagnostic lines meant for developers, not users.
using DebugSink = std::function<void(std::string_view text)>;

/// Hands `text` as it is (a line carries its own line feed) to the debug sink; without one the text
/// is dropped, never written to the standard streams. Safe from any thread; one text at a time.
void debugLog(std::string_view text);

/// Replaces the debug sink (an empty function drops the texts) and returns the one it replaces.
DebugSink SetDebugSink(DebugSink sink);

}  // namespace jov::motion::drive::config
