#pragma once

#include "drivesim/FaultInjector.h"
#include "drivesim/PacketServer.h"

#include <optional>
#include <span>
#include <vector>

namespace jov::motion::drivesim {

class IObjectStore;
class SimulatorLog;

// A simulated drive as its transports see it: frames come in over a line that
// may lose, damage or hold back frames, the packet server answers them from
// the object store, and the reply goes back over the same line.
class SimulatedDrive {
public:
    SimulatedDrive(IObjectStore& store, SimulatorLog& log, const FaultSettings& faults = {});

    // A request as it left the host; the reply as it reaches the host, and
    // when, or none when either frame was lost or the drive kept silent.
    std::optional<ServerReply> Receive(std::vector<std::uint8_t> request);
    // The same for a request in the transport's own buffer, which a fault may garble in place: a
    // transport that receives into one buffer hands each frame over without a copy. It may give
    // back the frame of a reply it has sent (PacketServer::Handle).
    std::optional<ServerReply> ReceiveInPlace(std::span<std::uint8_t> request, std::vector<std::uint8_t> spent = {});

    PacketServer& Server() { return server_; }
    FaultInjector& Faults() { return faults_; }
    IObjectStore& Store() { return store_; }

private:
    IObjectStore& store_;
    PacketServer server_;
    FaultInjector faults_;
};

}  // namespace jov::motion::drivesim
