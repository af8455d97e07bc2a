#pragma once

#include "daq/acquisition/IDataAcquisition.h"
#include "daq/collect/IDataCollectionSubscriber.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace jov::motion::host {
class ChannelResources;
}

namespace jov::motion::host::AutoTune {

// Links a tuning commander to the drive's data acquisition for the length of
// a run: subscribes on construction (unsubscribes on destruction), configures
// one single-trigger record in one call, queues what the acquisition delivers
// and remembers that collection stopped.
class AutoTuneDataCollector : public DataAcquisition::IDataCollectionSubscriber {
public:
    // The blocks of one record: the drive's two acquisition buffers.
    static constexpr std::size_t kRecordBlocks = 2;
    // The drive's trigger conditions the collections use: the signal rising through the level
    // (a step or wave that starts after the record is armed), or standing at or above it.
    static constexpr std::uint8_t kRisingToAndThrough = 2;
    static constexpr std::uint8_t kAtOrAbove = 6;

    AutoTuneDataCollector(DataAcquisition::IDataAcquisition* acquisition, ChannelResources* link);
    virtual ~AutoTuneDataCollector();
    AutoTuneDataCollector(const AutoTuneDataCollector&) = delete;
    AutoTuneDataCollector& operator=(const AutoTuneDataCollector&) = delete;

    // Records `signals` at the sample rate of `rateIndex` once `trigger`
    // (which the call takes over) meets its level as `triggerType` says,
    // and writes the configuration to the drive. A DataAcquisitionException
    // of any step passes to the caller.
    void ConfigureAndWrite(const DataAcquisition::SignalRefs& signals, std::int32_t rateIndex,
                           DataAcquisition::SignalPtr trigger, std::uint8_t triggerType = kRisingToAndThrough);
    // The queued blocks, oldest first; the queue is left empty.
    std::vector<DataAcquisition::DataFilePtr> TakeData();

    bool HasStopped() const { return stopped_.load(); }
    // Samples and blocks delivered since construction (taken ones included).
    // A record is complete once its blocks arrived: the collection ends
    // before its last deliveries reach the collector.
    std::size_t GetSampleCount() const { return samples_.load(); }
    std::size_t GetBlockCount() const { return blockCount_.load(); }
    std::int32_t GetStopCode() const { return stopCode_.load(); }

    void OnDataAvailable() override;
    // The collection's report that it stopped, with its code. Code 105 only
    // says that a block was lost to a full queue: the record goes on.
    void OnErrorCode(std::int32_t code) override;
    void OnDataFiles(const std::vector<DataAcquisition::DataFilePtr>& files) override;
    void OnDebugMessage(const std::string&) override {}

private:
    // Under the lock.
    void Queue(DataAcquisition::DataFilePtr block);

    DataAcquisition::IDataAcquisition* acquisition_;
    ChannelResources* link_;
    std::mutex lock_;
    std::deque<DataAcquisition::DataFilePtr> blocks_;
    std::atomic<std::size_t> samples_{0};
    std::atomic<std::size_t> blockCount_{0};
    std::atomic<bool> stopped_{false};
    std::atomic<std::int32_t> stopCode_{0};
};

}  // namespace jov::motion::host::AutoTune
