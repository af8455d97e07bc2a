#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace jov::motion::uploadbench {

// One request the drive carried out: a read of the object's size, or a write of these bytes.
struct Exchange {
    drivesim::ObjectAddress address;
    bool write = false;
    int size = 0;
    std::vector<std::uint8_t> data;
};

// Sits in front of the simulated drive's dictionary and, while recording, notes
// every read and write the drive carries out, in the order it serves them, so
// that a reference loop can send exactly the same requests again.
class ExchangeRecorder : public drivesim::ObjectStoreDecorator {
public:
    using ObjectStoreDecorator::ObjectStoreDecorator;

    // Forgets what was recorded and records from now on.
    void Start();
    // Stops recording and hands over what was recorded.
    std::vector<Exchange> Stop();

    drivesim::StoreResult Read(drivesim::ObjectAddress address, std::vector<std::uint8_t>& value) override;
    drivesim::StoreResult Write(drivesim::ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    // The server's thread records, the bench's thread starts and stops.
    std::mutex lock_;
    bool recording_ = false;
    std::vector<Exchange> exchanges_;
};

}  // namespace jov::motion::uploadbench
