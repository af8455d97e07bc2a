#pragma once

#include "ecatsim/ICoeDictionary.h"

#include <map>
#include <mutex>
#include <utility>

namespace jov::motion::ecatsim {

// An object dictionary held in memory: (index, sub-index) -> bytes. A
// download replaces an entry's bytes, whatever their length; entries that were
// never set do not exist. Safe to use from several threads.
class MapCoeDictionary : public ICoeDictionary {
public:
    std::uint32_t Upload(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t>& data) override;
    std::uint32_t Download(std::uint16_t index, std::uint8_t subIndex, const std::vector<std::uint8_t>& data) override;

    void Set(std::uint16_t index, std::uint8_t subIndex, std::vector<std::uint8_t> data);
    // The bytes of an entry; empty when it does not exist.
    std::vector<std::uint8_t> Get(std::uint16_t index, std::uint8_t subIndex) const;

    // Assigns receive PDOs (from 0x1600, outputs of the slave) and transmit
    // PDOs (from 0x1A00, inputs) of the given sizes, mapped in 32-bit entries
    // and a shorter one for any rest, to sync managers 2 and 3 (0x1C12, 0x1C13).
    void DefineProcessData(int outputBytes, int inputBytes);

private:
    // The abort code for an entry that does not exist; call under the lock.
    std::uint32_t MissingEntryCode(std::uint16_t index) const;
    void DefinePdo(std::uint16_t assignment, std::uint16_t firstPdo, std::uint16_t mappedObject, int bytes);

    mutable std::mutex lock_;
    std::map<std::pair<std::uint16_t, std::uint8_t>, std::vector<std::uint8_t>> entries_;
};

}  // namespace jov::motion::ecatsim
