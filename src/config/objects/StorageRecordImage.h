#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace jov::motion::drive::config::data {

/// The byte image of a storage record that the drive keeps in its file storage, as the value
/// cache carries it: whole, byte for byte. What the bytes mean belongs to the drive-storage layer,
/// which converts its records to and from these images.
template <std::size_t ByteCount>
struct StorageRecordImage {
    static constexpr std::size_t kByteCount = ByteCount;
    std::array<std::uint8_t, ByteCount> bytes{};

    friend bool operator==(const StorageRecordImage&, const StorageRecordImage&) = default;
};

/// The user record (protocol indexes 15 to 25).
using UserStorageRecordImage = StorageRecordImage<2664>;
/// The private record (from protocol index 26 on).
using PrivateStorageRecordImage = StorageRecordImage<2424>;
/// The shared record (from protocol index 26 on).
using SharedStorageRecordImage = StorageRecordImage<644>;

}  // namespace jov::motion::drive::config::data
