#pragma once

// A packet interface opened on a simulated drive in the same process, with
// waits short enough for tests, and a logger that records what the link
// reports.

#include "channel/EthernetChannel.h"
#include "channel/IProcessSource.h"
#include "channel/ICommLogger.h"
#include "drivesim/InProcessTransport.h"
#include "drivesim/MemoryObjectStore.h"
#include "drivesim/SimulatedDrive.h"
#include "drivesim/SimulatorLog.h"
#include "plugins/packet/JOVPacketInterface_Serial.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace jov::motion::fieldbus::testing {

// Keeps every block and error line a channel object hands it. Like the
// program's log it takes a block when verbose or forced.
class RecordingLogger : public ICommLogger {
public:
    struct Block {
        bool sent;
        bool forced;
        std::vector<std::uint8_t> bytes;
    };
    struct Error {
        int statusClass;
        int detail;
    };

    bool Open(const std::string&) override { return true; }
    bool LogBlock(bool sent, std::int32_t, std::int32_t, const std::uint8_t* bytes, std::uint32_t length,
                  bool force) override
    {
        std::lock_guard lock(lock_);
        if (!verbose_ && !force)
            return false;
        blocks_.push_back({sent, force, std::vector<std::uint8_t>(bytes, bytes + length)});
        return true;
    }
    void LogError(std::int32_t, std::int32_t, std::int32_t code, std::int32_t detail) override
    {
        std::lock_guard lock(lock_);
        errors_.push_back({code, detail});
    }
    void SetVerbose(bool verbose) override
    {
        std::lock_guard lock(lock_);
        verbose_ = verbose;
    }
    void SetErrorDetail(bool errorDetail) override
    {
        std::lock_guard lock(lock_);
        errorDetail_ = errorDetail;
    }
    bool GetErrorDetail() override
    {
        std::lock_guard lock(lock_);
        return errorDetail_;
    }

    std::vector<Block> Blocks()
    {
        std::lock_guard lock(lock_);
        return blocks_;
    }
    std::vector<Error> Errors()
    {
        std::lock_guard lock(lock_);
        return errors_;
    }
    std::size_t ErrorCount()
    {
        std::lock_guard lock(lock_);
        return errors_.size();
    }

private:
    std::mutex lock_;
    bool verbose_ = false;
    bool errorDetail_ = false;
    std::vector<Block> blocks_;
    std::vector<Error> errors_;
};

inline PacketTimings FastTimings()
{
    using std::chrono::milliseconds;
    PacketTimings timings;
    timings.readTimeout = milliseconds(250);
    timings.writeTimeout = milliseconds(250);
    timings.retryPause = milliseconds(5);
    timings.encoderMemoryRetryPause = milliseconds(7);
    timings.commutationRetryPause = milliseconds(60);
    timings.longWriteWindow = milliseconds(400);
    timings.longWritePollPause = milliseconds(10);
    return timings;
}

// A process source that only names the drive's protocol generation and whether its stream runs.
class ProtocolSource : public IProcessSource {
public:
    explicit ProtocolSource(bool olderDrive) : olderDrive_(olderDrive) {}
    int GetDataSize(int) override { return 16; }
    bool ConsumeInputs(int, const std::uint8_t*, int, int*) override { return true; }
    void BeginOutputs() override {}
    bool HasOutput() override { return false; }
    bool FillOutput(void*, int, std::uint8_t*, int, int*) override { return false; }
    void EndOutputs() override {}
    bool IsActive() override { return active; }
    double GetBufferedTime() override { return 0.05; }
    bool IsProtocolBefore(int versionIndex) override { return olderDrive_ && versionIndex == 22; }

    bool active = false;

private:
    bool olderDrive_;
};

// The drive's object store holds what the link reads on opening; tests add their own objects.
class SimulatedLink {
public:
    static constexpr drivesim::ObjectAddress kModeControl{0x2081, 0};

    explicit SimulatedLink(const drivesim::FaultSettings& faults = {}) : drive(store, simulatorLog, faults)
    {
        store.Add(kModeControl, 2, drivesim::ObjectAccess::ReadOnly, {2, 0});
        auto inProcess = std::make_unique<drivesim::InProcessTransport>(drive);
        transport = inProcess.get();
        link = std::make_unique<JOVPacketInterface_Serial>(std::move(inProcess));
        link->SetTimings(FastTimings());
        link->SetLogger(&logger, false);
        link->SetNodeAddress(1);
    }

    int Open() { return link->Open(&channel); }

    std::vector<std::string> simulatorLines;
    drivesim::SimulatorLog simulatorLog{[this](const std::string& line) {
        std::lock_guard lock(linesLock);
        simulatorLines.push_back(line);
    }};
    std::mutex linesLock;
    drivesim::MemoryObjectStore store;
    drivesim::SimulatedDrive drive;
    drivesim::InProcessTransport* transport = nullptr;
    RecordingLogger logger;
    EthernetChannel channel;
    std::unique_ptr<JOVPacketInterface_Serial> link;
};

}  // namespace jov::motion::fieldbus::testing
