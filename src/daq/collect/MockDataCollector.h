#pragma once

#include "daq/collect/DataCollectorBase.h"

#include <cstdint>
#include <memory>

namespace jov::motion::host::DataAcquisition {

class MockDataCollection;
class MockTriggerConfig;

// A collector without a drive: one file of simulated samples per buffer fill
// time, published as a drive collector publishes its buffers.
class MockDataCollectorBase : public DataCollectorBase {
public:
    // Refuses (code 1) a trigger configuration or collection that is not
    // simulated, and (code 2) a stored trace signal that is missing.
    MockDataCollectorBase(IDataCollectionSubscriber& subscriber, const ITriggerConfig& trigger,
                          const IDataCollection& collection);

protected:
    E_DataAqDecimationRate StoredDecimationRate() const { return storedRate_; }
    const SignalList& TemplateSignals() const { return templates_; }

private:
    E_DataAqDecimationRate storedRate_{};
    SignalList templates_;
};

// Immediate capture: files one after the other on one time axis from 0,
// record ids counting up from 0, until stopped.
class ImmediateMockDataCollector : public MockDataCollectorBase {
public:
    using MockDataCollectorBase::MockDataCollectorBase;
    ~ImmediateMockDataCollector() override;

protected:
    void Run() override;

private:
    std::uint32_t nextRecordId_ = 0;
};

// The simulated collector of the collection's stored mode; only immediate
// capture is simulated, any other mode is refused with code 1.
std::unique_ptr<IDataCollector> CreateMockDataCollector(IDataCollectionSubscriber& subscriber,
                                                        const ITriggerConfig& trigger,
                                                        const MockDataCollection& collection);

}  // namespace jov::motion::host::DataAcquisition
