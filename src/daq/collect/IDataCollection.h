#pragma once

#include "comm/DataAcquisitionEnums.h"
#include "daq/collect/IDataCollectionSubscriber.h"
#include "daq/data/IDataFile.h"
#include "daq/signals/SignalScaling.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace jov::motion::host::comm {
class IMessageExecutor;
}

namespace jov::motion::host::DataAcquisition {

class ITriggerConfig;

// Makes a request handle on the link a capture runs on; the collector owns
// the handle for the capture's life.
using RequesterFactory = std::function<std::unique_ptr<comm::IMessageExecutor>()>;

// The acquisition settings that are not about triggers, the collector of the
// running capture, and the switchboard that hands collected files to every
// subscriber on a worker thread of its own.
class IDataCollection {
public:
    static constexpr std::int32_t kSimulated = 0;
    static constexpr std::int32_t kDrive = 1;

    virtual ~IDataCollection() = default;

    virtual std::int32_t GetType() const = 0;
    virtual bool IsCollecting() = 0;
    // Starts a capture with a new collector; true at once, and nothing else,
    // while one is collecting.
    virtual bool Start(const ITriggerConfig* trigger, const RequesterFactory& requesters) = 0;
    virtual void Stop() = 0;
    virtual const SignalScaling& GetSignalScaling() const = 0;
    // Refused (code 3) while collecting.
    virtual void SetSignalScaling(const SignalScaling& scaling) = 0;
    virtual E_DataAqDecimationRate GetDecimationRate() const = 0;
    virtual void SetDecimationRate(E_DataAqDecimationRate rate) = 0;
    virtual E_DataAqOperationalMode GetOperationalMode() const = 0;
    virtual void SetOperationalMode(E_DataAqOperationalMode mode) = 0;
    // Milliseconds a single-trigger capture lasts; 0 for two buffers.
    virtual std::int64_t GetCaptureDuration() const = 0;
    virtual void SetCaptureDuration(std::int64_t milliseconds) = 0;
    virtual void AddSubscriber(IDataCollectionSubscriber* subscriber) = 0;
    virtual void RemoveSubscriber(IDataCollectionSubscriber* subscriber) = 0;
    virtual bool IsSubscribed(IDataCollectionSubscriber* subscriber) = 0;
    virtual std::vector<DataFilePtr> TakeDataFiles(IDataCollectionSubscriber* subscriber) = 0;
    // Operational mode and decimation rate from and to the drive (or, simulated, a snapshot).
    virtual void ReadConfig(comm::IMessageExecutor* requester) = 0;
    virtual void WriteConfig(comm::IMessageExecutor* requester) = 0;
};

}  // namespace jov::motion::host::DataAcquisition
