#include "config/support/DebugLog.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace jov::motion::drive::config {

namespace {
struct SinkState {
    std::mutex mutex;
    DebugSink sink;
};

SinkState& State()
{
    static SinkState state;
    return state;
}
}  // namespace

void debugLog(std::string_view text)
{
    SinkState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.sink) {
        state.sink(text);
    } else {
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
}

DebugSink SetDebugSink(DebugSink sink)
{
    SinkState& state = State();
    std::lock_guard lock(state.mutex);
    return std::exchange(state.sink, std::move(sink));
}

}  // namespace jov::motion::drive::config
