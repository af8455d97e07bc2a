#pragma once

#include <QColor>

namespace jov::setup::qor {

// The colour of a scope channel (1 to 16) in the chart and in the channel list; channel 1 is
// white, for the chart's dark background. Out of range: the colour of channel 1.
QColor ChannelColour(int channel);
constexpr int kScopeChannels = 16;

}  // namespace jov::setup::qor
