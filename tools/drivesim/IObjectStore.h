#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace jov::motion::drivesim {

// Where an object lives in the drive's dictionary.
struct ObjectAddress {
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;

    friend auto operator<=>(const ObjectAddress&, const ObjectAddress&) = default;
};

// "0x2047/1": how objects are named in logs and messages.
inline std::string FormatAddress(ObjectAddress address)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%04x/%u", static_cast<unsigned>(address.index),
                  static_cast<unsigned>(address.subIndex));
    return text;
}

enum class ObjectAccess { ReadOnly, WriteOnly, ReadWrite };

// What the drive tells a host about an object: its size in bytes and who may
// read or write it.
struct ObjectInfo {
    int size = 0;
    ObjectAccess access = ObjectAccess::ReadWrite;
};

// The answer to a look-up: whether the index exists at all (an unknown
// sub-index of a known index is a different refusal) and, when the sub-index
// exists too, the object's description.
struct ObjectLookup {
    bool indexKnown = false;
    std::optional<ObjectInfo> info;
};

enum class StoreStatus { Done, UnknownIndex, UnknownSubIndex, WrongSize, NotReadable, NotWritable, Refused };

// The outcome of one access.
struct StoreResult {
    StoreStatus status = StoreStatus::Done;
    // With Refused: the drive's application error code (a failed verification,
    // a busy process, a failed non-volatile memory access).
    std::uint8_t applicationError = 0;
    // How long the drive works on the access before it answers (a store to
    // non-volatile memory, a firmware block).
    std::chrono::milliseconds busyFor{0};
};

// The simulated drive's object dictionary, addressed by (index, sub-index).
// The packet server checks sizes and access rights against Lookup before it
// reads or writes; a store may still refuse an access it cannot carry out.
// Implementations are called from the server's thread and, in tests, from the
// test's thread: they guard their own state.
class IObjectStore {
public:
    virtual ~IObjectStore() = default;

    // false while the drive restarts: it answers no request at all.
    virtual bool Answering() const { return true; }
    // The node address the drive answers to when it took one up itself; none: the packet server's
    // own setting applies.
    virtual std::optional<int> StationAddress() const { return std::nullopt; }
    // The IPv4 address the drive took up itself; none: the UDP server's own setting applies.
    virtual std::optional<std::uint32_t> StationIpAddress() const { return std::nullopt; }
    // The IPv4 address the drive is served on: a drive that stores no address of its own reports
    // this one, as a drive reports the address it acts on.
    virtual void ServedOn(std::uint32_t) {}
    virtual ObjectLookup Lookup(ObjectAddress address) const = 0;
    // Fills value with the object's bytes (exactly its size) when Done.
    virtual StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) = 0;
    virtual StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) = 0;
};

}  // namespace jov::motion::drivesim
