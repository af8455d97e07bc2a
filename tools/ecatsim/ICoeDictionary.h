#pragma once

#include <cstdint>
#include <vector>

namespace jov::motion::ecatsim {

// The object dictionary a simulated slave serves over CoE. Answers are SDO
// abort codes: 0 for success.
class ICoeDictionary {
public:
    virtual ~ICoeDictionary() = default;

    // The bytes of object (index, subIndex).
    virtual std::uint32_t Upload(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t>& data) = 0;
    // Stores data as object (index, subIndex).
    virtual std::uint32_t Download(std::uint16_t index, std::uint8_t subIndex,
                                   const std::vector<std::uint8_t>& data) = 0;
};

}  // namespace jov::motion::ecatsim
