/*
 * Takes an EtherCAT master through one whole session on the given link and aborts when the master
 * contradicts itself. A network may refuse nearly everything, so most results are ignored and only
 * the master's own consistency is checked. No slave found ends the run early, whereas a failed
 * mapping does not: the state changes, transfers and exchange are still tried.
 */
#include "EcatMasterScenario.h"

#include "plugins/ecatlink/master/EcatMaster.h"
#include "plugins/ecatlink/master/EcatWire.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace jov::motion::fieldbus::ecatlink::fuzz {

namespace {

using namespace std::chrono_literals;

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "EtherCAT master fuzzer: %s\n", what);
        std::abort();
    }
}

// These cover the waits the master does on its own; calls that take a time-out as an argument get
// 0us at the call.
MasterTimings NoWaiting()
{
    MasterTimings timings;
    timings.replyTimeout = 0us;
    timings.pollInterval = 0us;
    timings.mailboxWriteTimeout = 0us;
    timings.eepromTimeout = 0us;
    timings.configStateTimeout = 0us;
    timings.configSdoTimeout = 0us;
    return timings;
}

}  // namespace

void RunMasterScenario(std::unique_ptr<IFrameLink> link)
{
    EcatMaster master(std::move(link), NoWaiting());
    const int slaves = master.ConfigInit();
    Require(slaves >= 0 && slaves == master.SlaveCount(), "ConfigInit and SlaveCount disagree");
    // The later steps address slave 1 and the last slave, so they need at least one.
    if (slaves == 0) {
        Require(!master.ConfigError().empty(), "a failed set-up does not say why");
        return;
    }
    if (master.ConfigMap()) {
        for (int position = 1; position <= slaves; ++position) {
            const EcatSlave& slave = master.Slave(position);
            // Data ending exactly at kImageSize still fits, hence <= and not <.
            Require(slave.outputOffset + static_cast<std::size_t>(slave.outputBytes) <= EcatMaster::kImageSize &&
                        slave.inputOffset + static_cast<std::size_t>(slave.inputBytes) <= EcatMaster::kImageSize,
                    "a slave's process data lies outside the image");
        }
    } else {
        Require(!master.ConfigError().empty(), "a failed mapping does not say why");
    }
    master.ConfigDc();

    // Up through the states; refusals are read from the slaves.
    for (const std::uint16_t state : {al_state::SafeOp, al_state::Operational}) {
        master.WriteState(0, state);
        // The mask removes the bits beside the state itself, so a slave that reports the right
        // state with an extra flag does not count as refusing.
        if ((master.StateCheck(0, state, 0us) & al_state::Mask) != state)
            master.FileRefusals(0, state);
    }
    master.WriteState(1, al_state::PreOp);
    master.StateCheck(1, al_state::PreOp, 0us);

    // An upload into a buffer smaller than the slave may claim, expedited and segmented downloads.
    std::vector<std::uint8_t> buffer(200, 0);
    // Goes in as the buffer's capacity and is checked afterwards as the length received, but only
    // when the read reports success.
    int size = static_cast<int>(buffer.size());
    if (master.SdoRead(1, 0x2000, 0, size, buffer.data(), 0us) > 0)
        Require(size >= 0 && size <= static_cast<int>(buffer.size()), "an upload overran its buffer");
    // One buffer serves both downloads: 2 bytes are few enough for an expedited transfer, and all
    // 300 go to the last slave as the long one.
    const std::vector<std::uint8_t> data(300, 0x5A);
    master.SdoWrite(1, 0x2001, 0, 2, data.data(), 0us);
    master.SdoWrite(slaves, 0x2001, 1, static_cast<int>(data.size()), data.data(), 0us);

    if (master.SendProcessData())
        master.ReceiveProcessData(0us);
    while (master.PopError()) {}
}

}  // namespace jov::motion::fieldbus::ecatlink::fuzz
