#pragma once

// A simulated drive served on a pseudo-terminal or a UDP port by a thread of
// its own, for tests and tools that reach it through a real transport.

#include "drivesim/DriveIdentity.h"
#include "drivesim/MemoryObjectStore.h"
#include "drivesim/PtyDriveServer.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/UdpDriveServer.h"

#include <thread>
#include <utility>

namespace jov::motion::drivesim {

template <typename Server>
class RunningDrive {
public:
    // Serves the objects a host reads on opening and connecting, in a store of
    // its own (store); its user adds further objects to it.
    template <typename... ServerArguments>
    explicit RunningDrive(const DriveIdentity& identity, ServerArguments&&... arguments)
        : drive(store, log), server(drive, log, std::forward<ServerArguments>(arguments)...)
    {
        AddIdentityObjects(store, identity);
        thread = std::thread([this] { server.Run(); });
    }
    // Serves a store its user keeps alive (a catalogue drive's, say); store stays empty.
    template <typename... ServerArguments>
    explicit RunningDrive(IObjectStore& served, ServerArguments&&... arguments)
        : drive(served, log), server(drive, log, std::forward<ServerArguments>(arguments)...)
    {
        thread = std::thread([this] { server.Run(); });
    }
    ~RunningDrive()
    {
        server.Stop();
        thread.join();
    }

    RunningDrive(const RunningDrive&) = delete;
    RunningDrive& operator=(const RunningDrive&) = delete;

    MemoryObjectStore store;
    SimulatorLog log;
    SimulatedDrive drive;
    Server server;
    std::thread thread;
};

// A drive on a pseudo-terminal: RunningPtyDrive drive(identity or store, baudRate); open drive.server.DevicePath().
using RunningPtyDrive = RunningDrive<PtyDriveServer>;
// A drive on UDP: RunningUdpDrive drive(identity or store, "127.0.0.1", 0); its port is drive.server.Port().
using RunningUdpDrive = RunningDrive<UdpDriveServer>;

}  // namespace jov::motion::drivesim
