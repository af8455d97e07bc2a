#pragma once

#include "channel/Channel_Serial_USB.h"
#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "gui/connect/ChannelEditors.h"

#include <QSettings>

#include <string>

namespace jov::setup::qor {

// The channel descriptions and their editors, one of each kind for the whole run of the program:
// a choice made in one connect dialog is still there in the next, and the description a connect
// used stays the one the drive's link holds.
class ChannelEditorSet {
public:
    explicit ChannelEditorSet(QSettings& profile, const std::string& deviceFolder = "/dev");
    ChannelEditorSet(const ChannelEditorSet&) = delete;
    ChannelEditorSet& operator=(const ChannelEditorSet&) = delete;

    // The editor of a channel type; null for a type without one.
    ChannelEditor* editorFor(int channelType);
    // Where the editors load the channel plug-ins they probe with; empty: beside the program.
    void setPluginFolder(const std::string& folder);

    jov::motion::fieldbus::RS232Channel rs232Channel;
    jov::motion::fieldbus::RS485Channel rs485Channel;
    jov::motion::fieldbus::Channel_Serial_USB usbChannel;
    jov::motion::fieldbus::EthernetChannel ethernetChannel;

private:
    ChannelEditor_Serial_RS_232 rs232_;
    ChannelEditor_Serial_RS_485 rs485_;
    ChannelEditor_USB usb_;
    ChannelEditor_Ethernet ethernet_;
};

}  // namespace jov::setup::qor
