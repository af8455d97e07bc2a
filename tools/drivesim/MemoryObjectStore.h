#pragma once

#include "drivesim/IObjectStore.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace jov::motion::drivesim {

// A plain object store in memory: each object has a size, access rights, a
// value and, optionally, a time the drive takes to answer a write of it. The
// program and the tests fill it; reads and writes go through the drive's own
// checks, Value and SetValue bypass them.
class MemoryObjectStore : public IObjectStore {
public:
    // Adds an object (or replaces one) with the given value, zero-filled or cut
    // to size. Throws std::invalid_argument for a size that no frame carries.
    void Add(ObjectAddress address, int size, ObjectAccess access, std::vector<std::uint8_t> value = {});
    void SetWriteBusyTime(ObjectAddress address, std::chrono::milliseconds busyFor);
    // The next read of the object is answered only after busyFor (once).
    void DelayNextRead(ObjectAddress address, std::chrono::milliseconds busyFor);

    // Throws std::out_of_range for an object not in the store.
    std::vector<std::uint8_t> Value(ObjectAddress address) const;
    void SetValue(ObjectAddress address, std::vector<std::uint8_t> value);
    // How many writes of the object the drive carried out.
    int AppliedWrites(ObjectAddress address) const;
    std::vector<ObjectAddress> Addresses() const;

    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    struct Entry {
        ObjectInfo info;
        std::vector<std::uint8_t> value;
        std::chrono::milliseconds writeBusyTime{0};
        std::chrono::milliseconds nextReadBusyTime{0};
        int appliedWrites = 0;
    };

    // Whether an object of the index was ever added, read without the lock: most accesses that
    // pass through a store in front of others are for objects it does not hold.
    bool MayHoldIndex(std::uint16_t index) const
    {
        return ((indices_[index / 64].load(std::memory_order_acquire) >> (index % 64)) & 1u) != 0;
    }

    mutable std::mutex lock_;
    std::map<ObjectAddress, Entry> objects_;
    // A bit for each index that has objects; set under the lock once an object of it is in.
    std::array<std::atomic<std::uint64_t>, 65536 / 64> indices_{};
};

}  // namespace jov::motion::drivesim
