#pragma once

#include "channel/PluginSettings.h"
#include "plugins/packet/JOVPacketInterface_Serial.h"

#include <chrono>

namespace jov::motion::fieldbus::comlink {

// The channel object of a drive on a serial port, RS-232 or RS-485: the drive
// packet protocol over the port's transport. The drives of one RS-485 line
// each have a channel object of their own with their own node address; they
// share the port.
class ComLink : public JOVPacketInterface_Serial {
public:
    ComLink();
    // Closes while PrepareClose is still this class's own.
    ~ComLink() override;

    // The margin each transfer gets beyond the time its bytes take on the line
    // (2 s); tests shorten it, as they shorten the packet timings.
    void SetLineMargin(std::chrono::milliseconds margin);
    std::chrono::milliseconds LineMargin();

protected:
    // A drive streaming PVT points is told to let go before its line closes.
    void PrepareClose() override;
};

// Takes the program's settings for the links made from now on: the line margin.
void ApplyPluginSettings(const PluginSettings& settings);

}  // namespace jov::motion::fieldbus::comlink
