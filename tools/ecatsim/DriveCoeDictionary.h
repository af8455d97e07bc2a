#pragma once

#include "ecatsim/ICoeDictionary.h"

namespace jov::motion::drivesim {
class IObjectStore;
}

namespace jov::motion::ecatsim {

// The object dictionary of a simulated drive served over CoE: every object of
// the drive's store at its own index and sub-index, so that a slave with it
// is the same drive a host reaches over the packet protocol (the moving
// drive's CiA 402 objects included). Sizes and access rights are checked as
// the drive checks them, and refusals carry the SDO abort codes of CiA 301.
// A store that keeps the drive busy (a store to non-volatile memory) is
// answered at once: the simulated network has no way to hold one slave's
// mailbox back without holding back every frame.
class DriveCoeDictionary : public ICoeDictionary {
public:
    // store must outlive the dictionary.
    explicit DriveCoeDictionary(drivesim::IObjectStore& store) : store_(store) {}

    std::uint32_t Upload(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t>& data) override;
    std::uint32_t Download(std::uint16_t index, std::uint8_t subIndex, const std::vector<std::uint8_t>& data) override;

private:
    drivesim::IObjectStore& store_;
};

}  // namespace jov::motion::ecatsim
