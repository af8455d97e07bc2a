/*
 * Keeps one sink pointer for the whole library, atomic so that it can be replaced while other
 * threads write.
 */
#include "channel/PluginDebugLog.h"

#include <atomic>

namespace jov::motion::fieldbus {

namespace {
std::atomic<PluginDebugSink> pluginDebugSink{nullptr};
}  // namespace

void SetPluginDebugSink(PluginDebugSink sink)
{
    pluginDebugSink = sink;
}

void PluginDebugLog(std::string_view text)
{
    // A single load serves both the test and the call, so a concurrent change to null cannot come
    // between them.
    if (const PluginDebugSink sink = pluginDebugSink.load())
        sink(text.data(), text.size());
}

}  // namespace jov::motion::fieldbus
