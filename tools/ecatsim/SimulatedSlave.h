#pragma once

#include "ecatsim/CoeSdoServer.h"
#include "ecatsim/ICoeDictionary.h"
#include "plugins/ecatlink/master/EcatWire.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace jov::motion::ecatsim {

// How a simulated slave presents itself.
struct SimulatedSlaveConfig {
    std::uint32_t vendorId = 0x00000A55;
    std::uint32_t productCode = 0x00010001;
    std::uint32_t revision = 1;
    std::uint32_t serialNumber = 1;
    std::uint16_t mailboxOutStart = 0x1000;  // sync manager 0
    std::uint16_t mailboxOutSize = 128;
    std::uint16_t mailboxInStart = 0x1080;  // sync manager 1
    std::uint16_t mailboxInSize = 128;
    std::uint16_t outputsStart = 0x1100;  // sync manager 2
    std::uint16_t inputsStart = 0x1800;   // sync manager 3
    bool distributedClock = true;
    // The slave's local clock runs from this many nanoseconds ahead of the host's steady clock.
    std::int64_t clockBase = 0;

    // Where slaves differ in their CoE.
    // The CoE service an Abort SDO Transfer travels with: an SDO request (2),
    // as ETG.1000.6 has it, or an SDO response (3), as some slaves send it.
    std::uint16_t abortService = fieldbus::ecatlink::coe::ServiceSdoRequest;
    // Download responses repeat the low bits of the request's command byte
    // (0x6B for an expedited 0x2B, 0x61 for 0x21), as some slaves do.
    bool echoRequestBits = false;
    // While a segmented transfer is open, every request but its next segment
    // or an abort is refused with mailbox error 0x0007, until the master
    // aborts the transfer (or the slave goes back to INIT).
    bool blocksUntilAborted = false;
};

// One simulated EtherCAT slave: the slave controller's memory and registers,
// its EEPROM, the AL state machine, a mailbox with a CoE SDO server on an
// object dictionary, sync managers and FMMUs for process data, and a
// distributed clock. Not thread-safe: the network it sits in serialises every
// access.
class SimulatedSlave {
public:
    // Called after the master wrote outputs; fills the inputs. Default: echo
    // the outputs into the inputs, as far as both go.
    using ProcessDataHandler = std::function<void(const std::uint8_t* outputs, std::size_t outputBytes,
                                                  std::uint8_t* inputs, std::size_t inputBytes)>;

    // Throws std::invalid_argument for a configuration no slave could have: a
    // mailbox outside the process memory or too small for an SDO.
    SimulatedSlave(SimulatedSlaveConfig config, std::shared_ptr<ICoeDictionary> dictionary);

    // Passes one datagram through the slave on the frame's way out: the slave
    // acts if addressed, moves the auto-increment address on and counts the
    // working counter.
    void Process(fieldbus::ecatlink::Command command, std::uint32_t& address, std::uint8_t* data, std::uint16_t length,
                 std::uint16_t& workingCounter);
    // The frame passes the slave again on its way back.
    void ReturnPass(bool hasSlaveBehind);

    // Test controls.
    // Requests of this state fail with an error, as a slave refusing it.
    void RefuseState(std::uint16_t state) { refused_.insert(state); }
    // State changes take this long.
    void SetTransitionDelay(std::chrono::microseconds delay) { transitionDelay_ = delay; }
    // The slave takes mailbox requests but never answers them.
    void SetMailboxSilent(bool silent) { mailboxSilent_ = silent; }
    // The slave answers this many more mailbox requests, then loses the answer to the next one.
    void LoseAnswerAfter(int answered) { answersBeforeLoss_ = answered; }
    // Overwrites a word of the EEPROM (beyond its end the EEPROM grows), as a
    // slave with odd slave information would have it.
    void SetEepromWord(std::uint16_t word, std::uint16_t value);
    // Puts a CoE emergency in the mailbox ahead of the next answer.
    void QueueEmergency(std::uint16_t errorCode);
    void SetProcessDataHandler(ProcessDataHandler handler) { processDataHandler_ = std::move(handler); }

    // Inspection.
    std::uint16_t AlStatus() const;
    std::uint16_t StationAddress() const;
    int AlStatusReads() const { return alStatusReads_; }
    int OutputWrites() const { return outputWrites_; }
    // The system time the slave's distributed clock shows now.
    std::int64_t SystemTime() const;

private:
    bool Read(std::uint16_t address, std::uint8_t* out, std::size_t length);
    bool Write(std::uint16_t address, const std::uint8_t* in, std::size_t length);
    void WriteRegisters(std::uint16_t address, const std::uint8_t* in, std::size_t length);
    void Logical(fieldbus::ecatlink::Command command, std::uint32_t address, std::uint8_t* data, std::uint16_t length,
                 std::uint16_t& workingCounter);

    void ApplyPendingState();
    void RequestState(std::uint16_t control);
    std::uint16_t CheckTransition(std::uint16_t from, std::uint16_t to);
    void EnterState(std::uint16_t state);
    void SetAlStatus(std::uint16_t status, std::uint16_t code);
    // Whether an access touches the area the master gave a sync manager.
    bool InSyncManager(int syncManager, std::uint16_t address, std::size_t length) const;
    bool SyncManagerIs(int syncManager, std::uint16_t start, std::uint16_t length) const;
    int AssignedBytes(std::uint16_t assignment);

    void TakeMailbox();
    void QueueMailboxError(std::uint16_t code);
    void QueueMailbox(std::uint8_t type, const std::vector<std::uint8_t>& payload);
    void DeliverMailbox();
    bool MailboxActive() const;
    bool ProcessDataActive() const;

    void ReadEeprom();
    void LatchReceiveTimes();
    std::int64_t LocalTime() const;

    SimulatedSlaveConfig config_;
    std::shared_ptr<ICoeDictionary> dictionary_;
    std::unique_ptr<CoeSdoServer> sdoServer_;
    std::vector<std::uint8_t> memory_;
    // Word 0 on; reads beyond the end give 0xFFFF, as an erased EEPROM does.
    std::vector<std::uint16_t> eeprom_;
    std::uint16_t state_ = fieldbus::ecatlink::al_state::Init;
    std::uint16_t pendingState_ = 0;
    std::chrono::steady_clock::time_point pendingAt_;
    std::chrono::microseconds transitionDelay_{0};
    std::set<std::uint16_t> refused_;
    bool mailboxSilent_ = false;
    int answersBeforeLoss_ = -1;
    bool mailboxInFull_ = false;
    std::uint8_t mailboxCounter_ = 0;
    std::uint8_t lastRequestCounter_ = 0;
    std::deque<std::vector<std::uint8_t>> mailboxQueue_;
    bool latchPending_ = false;
    int outputBytes_ = 0;
    int inputBytes_ = 0;
    int alStatusReads_ = 0;
    int outputWrites_ = 0;
    ProcessDataHandler processDataHandler_;
};

}  // namespace jov::motion::ecatsim
