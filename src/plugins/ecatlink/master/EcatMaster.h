#pragma once

#include "plugins/ecatlink/master/EcatErrorList.h"
#include "plugins/ecatlink/master/EcatPort.h"
#include "plugins/ecatlink/master/EcatSlave.h"
#include "plugins/ecatlink/master/IFrameLink.h"
#include "plugins/ecatlink/master/MasterTimings.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace jov::motion::fieldbus::ecatlink {

// A small EtherCAT master for one line of slaves on one frame link. It finds
// and configures the slaves (station addresses, mailboxes, process image,
// distributed clocks), changes their AL states, transfers CoE SDOs and
// exchanges the process image with LRW.
//
// Slave positions run from 1 to SlaveCount(); position 0 stands for the whole
// network where a state is written or checked. Configure the network (ConfigInit,
// ConfigMap, ConfigDc) before anything else; afterwards SDO transfers, state
// changes and the process-data exchange may run on different threads.
class EcatMaster {
public:
    static constexpr std::size_t kImageSize = 4096;
    // Slave p gets station address kStationAddressBase + p.
    static constexpr std::uint16_t kStationAddressBase = 0x1000;

    EcatMaster(std::unique_ptr<IFrameLink> link, MasterTimings timings = {});
    ~EcatMaster();

    EcatMaster(const EcatMaster&) = delete;
    EcatMaster& operator=(const EcatMaster&) = delete;

    // Finds the slaves, resets them to INIT, gives them station addresses,
    // reads their EEPROM, sets up their mailboxes and asks them into PRE-OP.
    // Returns the number of slaves found, 0 when there is none or it failed.
    int ConfigInit();
    // Sizes every slave's process data from its PDO assignment (CoE) and maps
    // outputs, then inputs, into the process image; false when it does not fit
    // or a slave cannot be set up.
    bool ConfigMap();
    // Aligns the system time of the slaves with distributed clocks to the
    // master's clock and writes their propagation delays; false when none has one.
    bool ConfigDc();
    // Why the last ConfigInit or ConfigMap failed, naming the slave; empty after success.
    const std::string& ConfigError() const { return configError_; }

    int SlaveCount() const { return static_cast<int>(slaves_.size()) - 1; }
    const EcatSlave& Slave(int position) const { return slaves_.at(static_cast<std::size_t>(position)); }
    // The position of the slave with a station address; 0 when none has it.
    int FindSlave(std::uint16_t station) const;

    // The AL state last requested of or read from a position.
    std::uint16_t State(int position) const;
    // Records state for a position and writes it (with the error acknowledge);
    // returns the working counter.
    int WriteState(int position, std::uint16_t state);
    // Reads the AL status of a position until it shows state or timeout has
    // passed (one read for a zero timeout); records and returns what was read
    // (error flag included), None when nothing answered.
    std::uint16_t StateCheck(int position, std::uint16_t state, std::chrono::microseconds timeout);
    // After a state change failed: reads the AL status of position (0: of every
    // slave) and files each slave that flags an error with its AL status code
    // and the state requested. Returns how many it filed.
    int FileRefusals(int position, std::uint16_t requested);

    // SDO upload into data of size bytes; size becomes the bytes read. Returns
    // the working counter: above 0 on success.
    int SdoRead(int position, std::uint16_t index, std::uint8_t subIndex, int& size, void* data,
                std::chrono::microseconds timeout);
    // SDO download; working counter as SdoRead.
    int SdoWrite(int position, std::uint16_t index, std::uint8_t subIndex, int size, const void* data,
                 std::chrono::microseconds timeout);

    // Sends the process image (and the distributed-clock time read); false
    // when nothing could be sent.
    bool SendProcessData();
    // Waits for what SendProcessData sent, takes the inputs into the image and
    // returns the summed working counter, or EcatPort::kNoFrame.
    int ReceiveProcessData(std::chrono::microseconds timeout);
    // The working counter a full exchange gives: per frame of the image, 2 for
    // each slave whose outputs it carries and 1 for each whose inputs.
    int ExpectedWorkingCounter() const;
    // The process image; the slaves' images lie at their offsets. Used by the
    // thread that exchanges process data.
    std::uint8_t* Image() { return image_.data(); }
    std::uint8_t* Outputs(int position) { return image_.data() + Slave(position).outputOffset; }
    std::uint8_t* Inputs(int position) { return image_.data() + Slave(position).inputOffset; }
    // The reference clock's system time at the last exchange (ns since 2000).
    std::int64_t DcTime() const { return dcTime_.load(); }

    // Failures met in SDO transfers, oldest first.
    std::optional<EcatError> PopError() { return errors_.Pop(); }
    bool HasErrors() const { return !errors_.IsEmpty(); }

private:
    struct PendingFrame {
        std::uint8_t index;
        std::size_t imageOffset;
        std::uint16_t length;
        bool carriesDcTime;
    };

    bool AssignStation(int position);
    // The slave's EEPROM names mailboxes this master can use; else sets the configuration error.
    bool CheckMailboxes(const EcatSlave& slave);
    bool SetUpMailbox(const EcatSlave& slave);
    // The bytes of process data an assignment object (0x1C12, 0x1C13) gives;
    // false with the configuration error set when a read fails.
    bool ReadAssignedBytes(int position, std::uint16_t assignment, int& bytes);
    // Sets the configuration error: "slave <position>: <what>".
    bool ConfigFailure(int position, const std::string& what);
    bool SetUpProcessData(const EcatSlave& slave);
    void ReleasePending();
    // How the image is cut into frames: the length each frame carries.
    std::vector<std::size_t> FrameLengths() const;

    EcatPort port_;
    MasterTimings timings_;
    EcatErrorList errors_;
    std::string configError_;
    // Index 0 is the whole network's record.
    std::vector<EcatSlave> slaves_;
    mutable std::mutex stateLock_;
    std::vector<std::uint16_t> states_;
    // One SDO transfer at a time; mailbox counters per slave.
    std::mutex mailboxLock_;
    std::vector<std::uint8_t> mailboxCounters_;
    std::array<std::uint8_t, kImageSize> image_{};
    std::size_t mappedBytes_ = 0;
    std::size_t inputsStart_ = 0;
    int referenceClock_ = 0;
    std::atomic<std::int64_t> dcTime_{0};
    std::vector<PendingFrame> pending_;
};

}  // namespace jov::motion::fieldbus::ecatlink
