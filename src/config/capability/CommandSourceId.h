#pragma once

namespace jov::motion::drive::config {

/// A command source of the drive model, as (source type, index): for example (0, 0) no command,
/// (4, n) feedback input n, (6, 0) the first network-interface input. The drive model keeps one
/// constant source object per pair; this layer names them by the pair.
struct CommandSourceId {
    int sourceType = 0;
    int index = 0;

    friend bool operator==(const CommandSourceId&, const CommandSourceId&) = default;
};

constexpr int kSourceNone = 0;
constexpr int kSourceAnalogInput = 1;
constexpr int kSourceHalls = 2;
constexpr int kSourceFeedbackInput = 4;
constexpr int kSourceNetworkInterface = 6;

}  // namespace jov::motion::drive::config
