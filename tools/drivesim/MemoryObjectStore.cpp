#include "drivesim/MemoryObjectStore.h"

#include "plugins/packet/PacketFrame.h"

#include <iterator>
#include <stdexcept>
#include <utility>

namespace jov::motion::drivesim {

void MemoryObjectStore::Add(ObjectAddress address, int size, ObjectAccess access, std::vector<std::uint8_t> value)
{
    if (size < 0 || size > fieldbus::packet_frame::kMaxPayloadLength)
        throw std::invalid_argument("object " + FormatAddress(address) + ": size " + std::to_string(size) +
                                    " is not between 0 and " +
                                    std::to_string(fieldbus::packet_frame::kMaxPayloadLength));
    value.resize(static_cast<std::size_t>(size), 0);
    std::lock_guard lock(lock_);
    objects_[address] = Entry{ObjectInfo{size, access}, std::move(value), {}, {}, 0};
    indices_[address.index / 64].fetch_or(std::uint64_t{1} << (address.index % 64), std::memory_order_release);
}

namespace {

// The entry of an object the caller expects to be there.
template <typename Objects>
auto& ExistingEntry(Objects& objects, ObjectAddress address)
{
    const auto found = objects.find(address);
    if (found == objects.end())
        throw std::out_of_range("object " + FormatAddress(address) + " is not in the store");
    return found->second;
}

}  // namespace

void MemoryObjectStore::SetWriteBusyTime(ObjectAddress address, std::chrono::milliseconds busyFor)
{
    std::lock_guard lock(lock_);
    ExistingEntry(objects_, address).writeBusyTime = busyFor;
}

void MemoryObjectStore::DelayNextRead(ObjectAddress address, std::chrono::milliseconds busyFor)
{
    std::lock_guard lock(lock_);
    ExistingEntry(objects_, address).nextReadBusyTime = busyFor;
}

std::vector<std::uint8_t> MemoryObjectStore::Value(ObjectAddress address) const
{
    std::lock_guard lock(lock_);
    return ExistingEntry(objects_, address).value;
}

void MemoryObjectStore::SetValue(ObjectAddress address, std::vector<std::uint8_t> value)
{
    std::lock_guard lock(lock_);
    Entry& entry = ExistingEntry(objects_, address);
    value.resize(static_cast<std::size_t>(entry.info.size), 0);
    entry.value = std::move(value);
}

int MemoryObjectStore::AppliedWrites(ObjectAddress address) const
{
    std::lock_guard lock(lock_);
    return ExistingEntry(objects_, address).appliedWrites;
}

std::vector<ObjectAddress> MemoryObjectStore::Addresses() const
{
    std::lock_guard lock(lock_);
    std::vector<ObjectAddress> addresses;
    addresses.reserve(objects_.size());
    for (const auto& [address, entry] : objects_)
        addresses.push_back(address);
    return addresses;
}

ObjectLookup MemoryObjectStore::Lookup(ObjectAddress address) const
{
    ObjectLookup lookup;
    if (!MayHoldIndex(address.index))
        return lookup;
    std::lock_guard lock(lock_);
    // One search: the first entry at or after the address is the object itself, or another
    // sub-index of its index lies right after it or right before it.
    const auto found = objects_.lower_bound(address);
    if (found != objects_.end() && found->first.index == address.index) {
        lookup.indexKnown = true;
        if (found->first.subIndex == address.subIndex)
            lookup.info = found->second.info;
    } else if (found != objects_.begin()) {
        lookup.indexKnown = std::prev(found)->first.index == address.index;
    }
    return lookup;
}

StoreResult MemoryObjectStore::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (!MayHoldIndex(address.index))
        return {StoreStatus::UnknownSubIndex};
    std::lock_guard lock(lock_);
    const auto found = objects_.find(address);
    if (found == objects_.end())
        return {StoreStatus::UnknownSubIndex};
    if (found->second.info.access == ObjectAccess::WriteOnly)
        return {StoreStatus::NotReadable};
    value = found->second.value;
    return {StoreStatus::Done, 0, std::exchange(found->second.nextReadBusyTime, std::chrono::milliseconds(0))};
}

StoreResult MemoryObjectStore::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    if (!MayHoldIndex(address.index))
        return {StoreStatus::UnknownSubIndex};
    std::lock_guard lock(lock_);
    const auto found = objects_.find(address);
    if (found == objects_.end())
        return {StoreStatus::UnknownSubIndex};
    Entry& entry = found->second;
    if (entry.info.access == ObjectAccess::ReadOnly)
        return {StoreStatus::NotWritable};
    if (static_cast<int>(data.size()) != entry.info.size)
        return {StoreStatus::WrongSize};
    entry.value.assign(data.begin(), data.end());
    ++entry.appliedWrites;
    return {StoreStatus::Done, 0, entry.writeBusyTime};
}

}  // namespace jov::motion::drivesim
