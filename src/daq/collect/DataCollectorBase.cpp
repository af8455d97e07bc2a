/*
 * Collects finished data files in a queue behind a mutex and tells the one subscriber about them.
 * The worker side enters through Publish, which may rebuild a file before queueing it; the
 * subscriber then pulls with TakeDataFiles, or receives what is left when Stop ends the worker.
 * The signal lists and scaling are set at construction and only read here afterwards, so queue_ is
 * the state the mutex has to guard.
 */
#include "daq/collect/DataCollectorBase.h"

#include "daq/collect/CollectorTiming.h"
#include "daq/collect/IDataCollection.h"
#include "daq/collect/IDataCollectionSubscriber.h"
#include "daq/data/DataFile.h"
#include "daq/signals/SignalFactory.h"

#include <algorithm>

namespace jov::motion::host::DataAcquisition {
namespace {

// Ids from here on name signals the host derives from the recorded ones.
constexpr std::int32_t kFirstDerivedSignalId = 1024;

// The pointers are borrowed and keep the list's order; they are valid only while the list and its
// signals live.
SignalRefs RefsOf(const SignalList& signals)
{
    SignalRefs refs;
    refs.reserve(signals.size());
    for (const auto& signal : signals)
        refs.push_back(signal.get());
    return refs;
}

}  // namespace

// Members are initialised in the order the class declares them, so decimationRate_ and
// traceSignals_ must stay declared ahead of bufferFillTime_, which is computed from both.
DataCollectorBase::DataCollectorBase(IDataCollectionSubscriber& subscriber, const ITriggerConfig& trigger,
                                     const IDataCollection& collection)
    : decimationRate_(collection.GetDecimationRate()), traceSignals_(trigger.GetTraceSignals()),
      selectedSignals_(trigger.GetSelectedSignals()), scaling_(collection.GetSignalScaling()),
      bufferFillTime_(BufferFillTime(RefsOf(traceSignals_), static_cast<std::int32_t>(decimationRate_))),
      subscriber_(subscriber)
{}

DataCollectorBase::~DataCollectorBase() = default;

void DataCollectorBase::Start()
{
    WorkerBase::Start();
}

void DataCollectorBase::Stop()
{
    if (!WorkerBase::Poll())
        return;  // never started, or ended by itself: its files were published already
    // The worker ends before the queue is emptied, so a file it publishes while stopping is still
    // part of this last delivery.
    WorkerBase::Stop();
    subscriber_.OnDataFiles(TakeDataFiles());
}

bool DataCollectorBase::IsFinished()
{
    return !WorkerBase::Poll();
}

std::vector<DataFilePtr> DataCollectorBase::TakeDataFiles()
{
    std::lock_guard lock(queueMutex_);
    std::vector<DataFilePtr> files;
    files.reserve(queue_.size());
    for (auto& file : queue_)
        files.emplace_back(std::move(file));
    queue_.clear();
    return files;
}

void DataCollectorBase::Publish(std::unique_ptr<IDataFile> file)
{
    // One derived id is enough to rebuild the whole file: selected ids 3 and 1024 give a file with
    // just those two, while 3 alone passes the recorded file on unchanged.
    const bool derived = std::any_of(selectedSignals_.begin(), selectedSignals_.end(),
                                     [](const SignalPtr& signal) { return signal->GetId() >= kFirstDerivedSignalId; });
    if (derived)
        file = DeriveSelectedSignals(*file);
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(file));
    }
    // Called after the lock is released, because a subscriber may call TakeDataFiles from inside
    // this callback and queueMutex_ is not recursive.
    subscriber_.OnDataAvailable();
}

std::unique_ptr<IDataFile> DataCollectorBase::DeriveSelectedSignals(const IDataFile& file) const
{
    // A selected slot of id 0 is empty: it has neither an id nor a value in the new file.
    std::vector<std::int32_t> ids;
    // Selected ids 7, 0, 1030 become 7, 1030; each rebuilt record appends its signals in this same
    // order, so position and id stay matched.
    for (const auto& signal : selectedSignals_)
        if (signal->GetId() != 0)
            ids.push_back(signal->GetId());
    auto derived = std::make_unique<DataFile>(file.GetFrameNumber(), file.GetRecordCount(), ids);
    for (auto record = file.RecordsBegin(); record != file.RecordsEnd(); ++record) {
        std::vector<const ISignal*> recorded;
        recorded.reserve(record->signals.size());
        for (const auto& signal : record->signals)
            recorded.push_back(signal.get());
        DataRecord rebuilt;
        rebuilt.time = record->time;
        rebuilt.recordId = record->recordId;
        // Each signal is derived from the complete recorded set of its record, and recorded ids in
        // the selection take the same path as derived ones.
        for (const std::int32_t id : ids)
            rebuilt.signals.push_back(DeriveSignal(id, recorded, scaling_));
        derived->AppendRecord(std::move(rebuilt));
    }
    return derived;
}

}  // namespace jov::motion::host::DataAcquisition
