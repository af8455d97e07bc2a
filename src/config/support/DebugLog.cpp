#include "config/support/DebugLog.h"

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
    // Without a sink the text goes nowhere: the program's streams are for its users.
    if (state.sink) {
        state.sink(text);
    }
}

DebugSink SetDebugSink(DebugSink sink)
{
    SinkState& state = State();
    std::lock_guard lock(state.mutex);
    return std::exchange(state.sink, std::move(sink));
}

}  // namespace jov::motion::drive::config
