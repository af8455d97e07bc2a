#pragma once

#include "drivesim/IObjectStore.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace jov::motion::drivesim {

// The boot loader's firmware session (0x2210): a host opens a session with its ids (sub-index 2:
// start id 16 bits, inter id 32 bits, end id 16 bits, little-endian), writes the image in blocks of
// 4096 bytes (sub-index 5 boot-loader updaters, 6 main firmware of core 1, 7 core 2), and closes
// the session with its end id (sub-index 3). Only a closed session counts as a received image;
// a session that is never closed leaves nothing behind.
class FirmwareSession {
public:
    static constexpr std::uint16_t kIndex = 0x2210;
    static constexpr std::uint8_t kOpenSubIndex = 2;
    static constexpr std::uint8_t kCloseSubIndex = 3;
    static constexpr std::size_t kBlockSize = 4096;

    static bool Serves(ObjectAddress address);
    static ObjectLookup Lookup(ObjectAddress address);

    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data);

    // The images received in closed sessions, by the sub-index they were written to.
    const std::map<std::uint8_t, std::vector<std::uint8_t>>& ReceivedImages() const { return received_; }
    // The sub-index an open session writes to, once its first block came.
    std::optional<std::uint8_t> Receiving() const { return open_ ? open_->subIndex : std::nullopt; }
    // A restart or a power loss ends an open session; what it received is lost.
    void Abandon() { open_.reset(); }

private:
    struct OpenSession {
        std::uint16_t endId = 0;
        std::optional<std::uint8_t> subIndex;  // set by the first block
        std::vector<std::uint8_t> bytes;
    };

    std::optional<OpenSession> open_;
    std::map<std::uint8_t, std::vector<std::uint8_t>> received_;
};

}  // namespace jov::motion::drivesim
