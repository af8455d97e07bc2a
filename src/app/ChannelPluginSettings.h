#pragma once

#include "channel/PluginSettings.h"

class QSettings;

namespace jov::setup::qor {

// The settings the program hands its channel plug-ins, from the section "Channels" of its
// settings (the user's profile, or the machine-wide file where the profile has none):
// "SerialLineMargin" and "UsbTransferMargin" in milliseconds (0 to 60000), "UsbVendorId" and
// "UsbProductId" (1 to 0xFFFF, in decimal or as "0x" and hex digits). A value that is absent,
// unreadable or out of range keeps the plug-ins' default.
motion::fieldbus::PluginSettings ReadChannelPluginSettings(const QSettings& settings);

// Reads them and makes them the settings every channel plug-in is loaded with from now on.
void ApplyChannelPluginSettings(const QSettings& settings);

}  // namespace jov::setup::qor
