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

// The drive answers the objects a host reads on opening and connecting; its
// user adds further objects to the store.
template <typename Server>
class RunningDrive {
public:
    template <typename... ServerArguments>
    explicit RunningDrive(const DriveIdentity& identity, ServerArguments&&... arguments)
        : server(drive, log, std::forward<ServerArguments>(arguments)...)
    {
        AddIdentityObjects(store, identity);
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
    SimulatedDrive drive{store, log};
    Server server;
    std::thread thread;
};

// A drive on a pseudo-terminal: RunningPtyDrive drive(identity, baudRate); open drive.server.DevicePath().
using RunningPtyDrive = RunningDrive<PtyDriveServer>;
// A drive on UDP: RunningUdpDrive drive(identity, "127.0.0.1", 0); its port is drive.server.Port().
using RunningUdpDrive = RunningDrive<UdpDriveServer>;

}  // namespace jov::motion::drivesim
