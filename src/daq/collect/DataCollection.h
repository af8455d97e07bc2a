#pragma once

#include "daq/collect/IDataCollection.h"
#include "daq/collect/IDataCollector.h"
#include "daq/collect/TimedLock.h"

#include <deque>
#include <map>
#include <memory>

namespace JOV_SHARED::PUB_SUB {
class SubscriberWorker;
}

namespace jov::motion::host::DataAcquisition {

// What both kinds of collection share: the settings, the collector of the
// running capture, and per subscriber a queue of files (at most 21) and a
// worker thread on which the subscriber's notifications run, so that no
// subscriber ever runs on the collector's thread.
//
// Locks: publishing holds the queue lock and takes the worker lock inside
// it; the fan-out of OnDataFiles holds the worker lock and takes the queue
// lock inside it. Both are TimedLocks, so when the two meet the second gives
// up after 100 ms (code 106) instead of blocking.
class DataCollectionBase : public IDataCollection, public IDataCollectionSubscriber {
public:
    static constexpr std::size_t kQueueLimit = 21;

    explicit DataCollectionBase(std::int32_t type);
    ~DataCollectionBase() override;
    DataCollectionBase(const DataCollectionBase&) = delete;
    DataCollectionBase& operator=(const DataCollectionBase&) = delete;

    std::int32_t GetType() const override { return type_; }
    bool IsCollecting() override;
    bool Start(const ITriggerConfig* trigger, const RequesterFactory& requesters) override;
    void Stop() override;
    const SignalScaling& GetSignalScaling() const override { return scaling_; }
    void SetSignalScaling(const SignalScaling& scaling) override;
    E_DataAqDecimationRate GetDecimationRate() const override { return decimationRate_; }
    void SetDecimationRate(E_DataAqDecimationRate rate) override { decimationRate_ = rate; }
    E_DataAqOperationalMode GetOperationalMode() const override { return operationalMode_; }
    void SetOperationalMode(E_DataAqOperationalMode mode) override { operationalMode_ = mode; }
    std::int64_t GetCaptureDuration() const override { return captureDuration_; }
    void SetCaptureDuration(std::int64_t milliseconds) override { captureDuration_ = milliseconds; }
    void AddSubscriber(IDataCollectionSubscriber* subscriber) override;
    void RemoveSubscriber(IDataCollectionSubscriber* subscriber) override;
    bool IsSubscribed(IDataCollectionSubscriber* subscriber) override;
    std::vector<DataFilePtr> TakeDataFiles(IDataCollectionSubscriber* subscriber) override;

    // The face the collector reports through.
    void OnDataAvailable() override;
    void OnErrorCode(std::int32_t code) override;
    void OnDataFiles(const std::vector<DataFilePtr>& files) override;
    void OnDebugMessage(const std::string& text) override;

protected:
    // For the most derived destructor: ends a capture while the collector may still call this
    // object as a whole.
    void StopForDestruction() noexcept;
    // The collector of a capture: a drive collector or a simulated one.
    virtual std::unique_ptr<IDataCollector> CreateCollector(const ITriggerConfig& trigger,
                                                            const RequesterFactory& requesters) = 0;

private:
    using Worker = JOV_SHARED::PUB_SUB::SubscriberWorker;

    // Under the worker lock: a call of the subscriber on its worker.
    template <class Call>
    void PostTo(IDataCollectionSubscriber* subscriber, Call call);
    // `wakeNow` false: the subscribers take the call at their workers' next turn (a debug text),
    // still in order with the calls posted before and after it.
    template <class Call>
    void PostToAll(Call call, bool wakeNow = true);

    std::int32_t type_;
    E_DataAqOperationalMode operationalMode_{};
    E_DataAqDecimationRate decimationRate_{};
    std::int64_t captureDuration_ = 0;
    SignalScaling scaling_;
    TimedLock queueLock_;
    TimedLock workerLock_;
    std::map<IDataCollectionSubscriber*, std::unique_ptr<Worker>> workers_;
    std::map<IDataCollectionSubscriber*, std::deque<DataFilePtr>> queues_;
    std::unique_ptr<IDataCollector> collector_;
};

// The collection of a connected drive: mode and decimation live in the drive
// (object 0x2100 sub-index 2).
class RealDataCollection : public DataCollectionBase {
public:
    RealDataCollection() : DataCollectionBase(kDrive) {}
    ~RealDataCollection() override { StopForDestruction(); }
    void ReadConfig(comm::IMessageExecutor* requester) override;
    void WriteConfig(comm::IMessageExecutor* requester) override;

protected:
    std::unique_ptr<IDataCollector> CreateCollector(const ITriggerConfig& trigger,
                                                    const RequesterFactory& requesters) override;
};

// A collection without a drive: mode and decimation live in a host-side
// snapshot, and a capture is simulated (immediate capture only).
class MockDataCollection : public DataCollectionBase {
public:
    MockDataCollection() : DataCollectionBase(kSimulated) {}
    ~MockDataCollection() override { StopForDestruction(); }
    void ReadConfig(comm::IMessageExecutor* requester) override;
    // Refused (code 3) while collecting.
    void WriteConfig(comm::IMessageExecutor* requester) override;

    E_DataAqDecimationRate GetStoredDecimationRate() const { return storedRate_; }
    E_DataAqOperationalMode GetStoredOperationalMode() const { return storedMode_; }

protected:
    std::unique_ptr<IDataCollector> CreateCollector(const ITriggerConfig& trigger,
                                                    const RequesterFactory& requesters) override;

private:
    E_DataAqDecimationRate storedRate_{};
    E_DataAqOperationalMode storedMode_{};
};

}  // namespace jov::motion::host::DataAcquisition
