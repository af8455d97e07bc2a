#pragma once

#include "config/workers/WorkerBase.h"
#include "daq/collect/IDataCollector.h"
#include "daq/signals/SignalScaling.h"
#include "daq/trigger/ITriggerConfig.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace jov::motion::host::DataAcquisition {

class IDataCollection;
class IDataCollectionSubscriber;

// What every collector shares: the signals and settings of its capture,
// copied when it is made, and the queue of finished files it publishes to
// its one subscriber. The work runs on the collector's own worker task.
class DataCollectorBase : public IDataCollector, protected JOV_SHARED::PUB_SUB::WorkerBase {
public:
    // Clones the trigger configuration's trace and selected signals and copies
    // the collection's scaling and decimation rate; a trace list the drive
    // cannot record throws std::invalid_argument.
    DataCollectorBase(IDataCollectionSubscriber& subscriber, const ITriggerConfig& trigger,
                      const IDataCollection& collection);
    ~DataCollectorBase() override;

    void Start() override;
    void Stop() override;
    bool IsFinished() override;
    std::vector<DataFilePtr> TakeDataFiles() override;

    // The worker's running flag: false once Stop was asked for.
    bool IsRunning() const override { return WorkerBase::IsRunning(); }

    E_DataAqDecimationRate GetDecimationRate() const { return decimationRate_; }
    const SignalList& GetTraceSignals() const { return traceSignals_; }
    const SignalList& GetSelectedSignals() const { return selectedSignals_; }
    const SignalScaling& GetScaling() const { return scaling_; }
    std::int64_t GetBufferFillTime() const { return bufferFillTime_; }

protected:
    // Queues a finished file, rebuilt from the selected signals when one of
    // them is derived on the host, and tells the subscriber.
    void Publish(std::unique_ptr<IDataFile> file);
    IDataCollectionSubscriber& Subscriber() { return subscriber_; }

private:
    std::unique_ptr<IDataFile> DeriveSelectedSignals(const IDataFile& file) const;

    E_DataAqDecimationRate decimationRate_;
    SignalList traceSignals_;
    SignalList selectedSignals_;
    SignalScaling scaling_;
    std::int64_t bufferFillTime_ = 0;
    IDataCollectionSubscriber& subscriber_;
    std::mutex queueMutex_;
    std::deque<std::unique_ptr<IDataFile>> queue_;
};

}  // namespace jov::motion::host::DataAcquisition
