#pragma once

#include <cstdint>
#include <vector>

namespace jov::motion::host::Messages {

// The bytes of one drive object's data. It always travels under a single
// owner (std::unique_ptr): Serialize hands a new one to its caller, Deserialize
// takes one over.
class MessageBuffer {
public:
    // size bytes, all 0.
    explicit MessageBuffer(std::uint32_t size) : bytes_(size, 0) {}

    std::uint8_t* GetData() { return bytes_.data(); }
    const std::uint8_t* GetData() const { return bytes_.data(); }
    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(bytes_.size()); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace jov::motion::host::Messages
