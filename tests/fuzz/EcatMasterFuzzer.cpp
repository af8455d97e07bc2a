// Feeds the EtherCAT master the answers of a network that says whatever the
// fuzzer makes it say: register values, EEPROM contents, mailboxes, SDO
// answers, working counters, lost, repeated and garbled frames.

#include "EcatMasterScenario.h"

#include "ecatsim/ScriptedFrameLink.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    jov::motion::fieldbus::ecatlink::fuzz::RunMasterScenario(
        std::make_unique<jov::motion::ecatsim::ScriptedFrameLink>(data, size));
    return 0;
}
