#pragma once

#include "plugins/ecatlink/master/EcatPort.h"
#include "plugins/ecatlink/master/EcatSlave.h"
#include "plugins/ecatlink/master/MasterTimings.h"

#include <cstdint>
#include <vector>

namespace jov::motion::fieldbus::ecatlink {

// Reads a slave's information from its EEPROM through the slave controller's
// EEPROM interface: identity, mailbox settings and the sync manager category.
class SiiReader {
public:
    SiiReader(EcatPort& port, std::uint16_t station, const MasterTimings& timings);

    // Fills identity, mailbox settings and process-data sync managers of slave;
    // false when the EEPROM could not be read.
    bool ReadInto(EcatSlave& slave);
    // count words from wordAddress on; false when a read failed.
    bool ReadWords(std::uint16_t wordAddress, std::size_t count, std::vector<std::uint16_t>& words);

private:
    bool ReadPair(std::uint16_t wordAddress, std::uint32_t& pair);
    bool WaitIdle(std::uint16_t& status);
    // The word address the categories must end before: the EEPROM's size, within a sane limit.
    std::uint32_t CategoryEnd();
    void ReadSyncManagerCategory(EcatSlave& slave);

    EcatPort& port_;
    std::uint16_t station_;
    const MasterTimings& timings_;
};

}  // namespace jov::motion::fieldbus::ecatlink
