#pragma once

#include <string>

namespace jov::motion::fieldbus {
class Channel;
}

namespace jov::motion::drive {

// Connects one link of a drive: holds the drive's node address and the link's
// channel description, binds and opens the link's channel object and, on
// connecting, reads the drive's identity so that the drive's configuration
// version can be built. The drive controller keeps one per link.
class IDriveConnector {
public:
    virtual ~IDriveConnector() = default;

    virtual int GetNodeAddress() const = 0;
    // Stores the node and hands it to the link's channel object (loaded when
    // needed); false when no channel object can be had.
    virtual bool SetNodeAddress(int node) = 0;
    // The link's description; not owned.
    virtual fieldbus::Channel* GetChannel() const = 0;
    virtual void SetChannel(fieldbus::Channel* channel) = 0;
    // Loads the link's channel object from folder (empty: the usual places)
    // and starts the link's request queue; false when the object cannot be loaded.
    virtual bool PrepareLink(const std::string& folder) = 0;
    // Opens the link and reads the drive's identity. False when the link does
    // not open; std::runtime_error when the identity cannot be read.
    virtual bool Connect() = 0;
    virtual bool IsConnected() = 0;
    virtual bool Disconnect() = 0;
    // 1: the link addresses the drive with CANopen (CAN, EtherCAT); 0: with
    // the native packet protocol; 2: no description yet.
    virtual int UsesCANopen() const = 0;
    // Opens the link afresh for the node address.
    virtual bool Reopen() = 0;
};

}  // namespace jov::motion::drive
