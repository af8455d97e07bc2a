#include "gui/scope/ScopeColours.h"

#include <array>

namespace jov::setup::qor {

QColor ChannelColour(int channel)
{
    // Eleven colours of the first scopes, then five more so that every channel has its own.
    static const std::array<QColor, kScopeChannels> colours = {
        QColor(255, 255, 255), QColor(255, 255, 0),   QColor(255, 0, 0),     QColor(0, 255, 0),
        QColor(255, 0, 255),   QColor(192, 192, 192), QColor(0, 0, 255),     QColor(255, 153, 51),
        QColor(126, 230, 226), QColor(230, 157, 180), QColor(133, 201, 152), QColor(0, 128, 128),
        QColor(160, 82, 45),   QColor(128, 0, 255),   QColor(128, 128, 0),   QColor(0, 160, 0),
    };
    if (channel < 1 || channel > kScopeChannels)
        channel = 1;
    return colours[static_cast<std::size_t>(channel - 1)];
}

}  // namespace jov::setup::qor
