/*
 * Produces simulated data files at the pace a drive would fill its buffers. The factory checks the
 * collection's stored mode, the constructor checks that it was given simulated objects and copies
 * the stored rate and template signals, and the worker then loops: sleep for one fill time, make a
 * file, publish it through the base class. Time and record ids carry over from file to file, and
 * failures in the loop reach the subscriber as a code.
 */
#include "daq/collect/MockDataCollector.h"

#include "daq/AcquisitionEnums.h"
#include "daq/DataAcquisitionException.h"
#include "daq/collect/CollectorTiming.h"
#include "daq/collect/DataCollection.h"
#include "daq/collect/IDataCollectionSubscriber.h"
#include "daq/collect/MockDataFile.h"
#include "daq/trigger/MockTriggerConfig.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace jov::motion::host::DataAcquisition {
namespace {

constexpr auto kImmediateCapture = E_DataAqOperationalMode{2};

// Returns the caller's own object under its simulated type, without a copy, or throws when it is
// of another type.
const MockTriggerConfig& AsMockTrigger(const ITriggerConfig& trigger)
{
    const auto* mock = dynamic_cast<const MockTriggerConfig*>(&trigger);
    if (mock == nullptr)
        throw DataAcquisitionException(
            "Trying to create mock data collector with real trigger config or data collection objects", 1);
    return *mock;
}

const MockDataCollection& AsMockCollection(const IDataCollection& collection)
{
    const auto* mock = dynamic_cast<const MockDataCollection*>(&collection);
    if (mock == nullptr)
        throw DataAcquisitionException(
            "Trying to create mock data collector with real trigger config or data collection objects", 1);
    return *mock;
}

}  // namespace

MockDataCollectorBase::MockDataCollectorBase(IDataCollectionSubscriber& subscriber, const ITriggerConfig& trigger,
                                             const IDataCollection& collection)
    : DataCollectorBase(subscriber, trigger, collection)
{
    // The base constructor has already run here with the general interfaces, so an exception from
    // it comes before these type checks.
    const MockTriggerConfig& mockTrigger = AsMockTrigger(trigger);
    // Run works from this stored rate and the stored templates, not from the base class's rate and
    // trace signals, so GetBufferFillTime need not match the pace of the files.
    storedRate_ = AsMockCollection(collection).GetStoredDecimationRate();
    templates_ = mockTrigger.GetStoredTraceSignals();
    // MakeMockFile dereferences each template without a check, so a missing one has to be refused
    // before the worker exists.
    for (const SignalPtr& signal : templates_)
        if (!signal)
            throw DataAcquisitionException("Stored Signal == nullptr.", 2);
}

ImmediateMockDataCollector::~ImmediateMockDataCollector()
{
    // Has to happen in this destructor: the worker runs this class's Run and uses nextRecordId_,
    // both gone once the base destructors begin.
    StopForDestruction();
}

void ImmediateMockDataCollector::Run()
{
    try {
        SignalRefs templates;
        for (const SignalPtr& signal : TemplateSignals())
            templates.push_back(signal.get());
        const auto rate = static_cast<std::int32_t>(StoredDecimationRate());
        const std::int64_t fillTime = BufferFillTime(templates, rate);
        // With a fill time of 0 the loop would spin without sleeping and the time axis would stand
        // still.
        if (fillTime == 0) {
            Subscriber().OnErrorCode(101);
            return;
        }
        std::int32_t sequence = 0;
        double start = 0.0;
        // The fill time is in microseconds and record times are in seconds: 250000 gives 0.25, so
        // files start at 0, 0.25, 0.5 and so on.
        const double filePeriod = static_cast<double>(fillTime) / 1e6;
        // The flag is read once per round, so a stop during the sleep still lets that round's file
        // be made and published.
        while (IsRunning()) {
            std::this_thread::sleep_for(std::chrono::microseconds(fillTime));
            auto file = MakeMockFile(templates, rate, GetScaling(), sequence, start, nextRecordId_);
            ++sequence;
            start += filePeriod;
            // An empty file has no last record to step back to and leaves the id as it is. After
            // ids 0 to 99 the next file starts at 100.
            if (file->RecordsBegin() != file->RecordsEnd())
                nextRecordId_ = std::prev(file->RecordsEnd())->recordId + 1;
            // The file was made for this collector alone: hand it on without a copy.
            auto owned = std::make_unique<DataFile>(std::move(*file));
            Publish(std::move(owned));
        }
    } catch (const std::invalid_argument& error) {
        // The text goes out before the code, and either exception ends the capture, since the
        // handlers are outside the loop.
        Subscriber().OnDebugMessage(std::string("Caught std::invalid_argument in ImmediateMockDataCollector: ") +
                                    error.what());
        Subscriber().OnErrorCode(102);
    } catch (const DataAcquisitionException& error) {
        Subscriber().OnDebugMessage(std::string("Caught DataAcquisitionException in ImmediateMockDataCollector: ") +
                                    error.what());
        Subscriber().OnErrorCode(103);
    }
}

std::unique_ptr<IDataCollector> CreateMockDataCollector(IDataCollectionSubscriber& subscriber,
                                                        const ITriggerConfig& trigger,
                                                        const MockDataCollection& collection)
{
    const E_DataAqOperationalMode mode = collection.GetStoredOperationalMode();
    if (mode != kImmediateCapture)
        throw DataAcquisitionException(
            "Mock Operational Mode " + C_DataAqOperationalMode(mode).ToString() + " is not currently supported.", 1);
    return std::make_unique<ImmediateMockDataCollector>(subscriber, trigger, collection);
}

}  // namespace jov::motion::host::DataAcquisition
