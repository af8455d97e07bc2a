#include "gui/connect/ChannelEditorSet.h"

namespace jov::setup::qor {

namespace channel_type = jov::motion::fieldbus::channel_type;

ChannelEditorSet::ChannelEditorSet(QSettings& profile, const std::string& deviceFolder)
    : rs232_(profile, deviceFolder), rs485_(profile, deviceFolder), usb_(profile), ethernet_(profile)
{
    rs232_.setChannel(&rs232Channel);
    rs485_.setChannel(&rs485Channel);
    usb_.setChannel(&usbChannel);
    ethernet_.setChannel(&ethernetChannel);
}

void ChannelEditorSet::setPluginFolder(const std::string& folder)
{
    for (ChannelEditor* editor : {static_cast<ChannelEditor*>(&rs232_), static_cast<ChannelEditor*>(&rs485_),
                                  static_cast<ChannelEditor*>(&usb_), static_cast<ChannelEditor*>(&ethernet_)})
        editor->setPluginFolder(folder);
}

ChannelEditor* ChannelEditorSet::editorFor(int channelType)
{
    switch (channelType) {
        case channel_type::RS232: return &rs232_;
        case channel_type::RS485: return &rs485_;
        case channel_type::USB: return &usb_;
        case channel_type::Ethernet: return &ethernet_;
        default: return nullptr;
    }
}

}  // namespace jov::setup::qor
