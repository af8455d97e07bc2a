#pragma once

#include <cstdint>
#include <memory>

namespace jov::motion::host::DataAcquisition {

class RealDataCollectorBase;

// One capture of a drive collector: resets the drive's file-transfer system,
// then waits for full buffers, reads and delivers them, until the capture is
// complete, the collector is stopped or something fails (told to the
// collector's subscriber as a text and a code).
class CollectionMachine {
public:
    virtual ~CollectionMachine() = default;
    // Runs the whole capture. A file-transfer system that does not come back
    // to idle throws DataAcquisitionException code 104.
    virtual void Run() = 0;
};

// The machine of an operational mode: 1 auto capture, 2 immediate capture,
// 3 normal trigger, 4 single trigger; null for any other mode.
std::unique_ptr<CollectionMachine> CreateModeMachine(RealDataCollectorBase& collector, std::uint16_t mode);

}  // namespace jov::motion::host::DataAcquisition
