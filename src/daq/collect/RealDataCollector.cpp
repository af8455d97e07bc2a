/*
 * Runs a drive capture on the worker and links the collection machine to the drive and the
 * subscriber. Run creates the machine for the operational mode, and the machine calls back into
 * this object to send messages, report and deliver files. Request failures are turned into
 * DataAcquisitionException, which unwinds through the machine to Run and is reported there, so one
 * failed request ends the capture.
 */
#include "daq/collect/RealDataCollector.h"

#include "comm/ErrorMessage.h"
#include "comm/IMessageExecutor.h"
#include "config/support/DebugLog.h"
#include "daq/AcquisitionEnums.h"
#include "daq/DataAcquisitionException.h"
#include "daq/collect/CollectionStateMachine.h"
#include "daq/collect/CollectorTiming.h"
#include "daq/collect/IDataCollection.h"
#include "daq/collect/IDataCollectionSubscriber.h"

#include <cmath>
#include <string>

namespace jov::motion::host::DataAcquisition {
namespace {

constexpr std::uint16_t kSingleTriggerMode = 4;

}  // namespace

// Mode and duration are copied here, so later changes to the collection's settings do not affect
// this capture.
RealDataCollectorBase::RealDataCollectorBase(IDataCollectionSubscriber& subscriber, const ITriggerConfig& trigger,
                                             const IDataCollection& collection,
                                             std::unique_ptr<comm::IMessageExecutor> requester)
    : DataCollectorBase(subscriber, trigger, collection), requester_(std::move(requester)),
      operationalMode_(static_cast<std::uint16_t>(collection.GetOperationalMode())),
      captureDuration_(collection.GetCaptureDuration())
{
    if (!requester_)
        throw DataAcquisitionException("A drive collector needs a request handle.", 2);
}

RealDataCollectorBase::~RealDataCollectorBase()
{
    // Stop may call the subscriber, which therefore has to outlive this collector. An exception
    // must not leave a destructor, so it is logged, and StopForDestruction still runs afterwards.
    try {
        Stop();
    } catch (const std::exception& error) {
        drive::config::debugLog(std::string("Stopping the data collector failed: ") + error.what() + "\n");
    }
    StopForDestruction();
}

void RealDataCollectorBase::Execute(Messages::IMessage& message)
{
    if (const auto error = requester_->Execute(&message))
        throw DataAcquisitionException("Received SDO Error: " + error->GetText(), 5);
}

// On failure the executed count is lost: the exception carries only the error text and the code.
std::size_t RealDataCollectorBase::ExecuteBatch(std::span<const comm::BatchMessage> batch)
{
    const comm::BatchOutcome outcome = requester_->ExecuteBatch(batch);
    if (outcome.error != nullptr)
        throw DataAcquisitionException("Received SDO Error: " + outcome.error->GetText(), 5);
    return outcome.executed;
}

// No failure is checked for here; an error of the batch shows only when FinishBatch waits for it.
std::unique_ptr<comm::PendingBatch> RealDataCollectorBase::StartBatch(std::span<const comm::BatchMessage> batch)
{
    return requester_->StartBatch(batch);
}

std::size_t RealDataCollectorBase::FinishBatch(comm::PendingBatch& batch)
{
    const comm::BatchOutcome outcome = batch.Wait();
    if (outcome.error != nullptr)
        throw DataAcquisitionException("Received SDO Error: " + outcome.error->GetText(), 5);
    return outcome.executed;
}

// Only DataAcquisitionException becomes false; other exception types pass on to the caller.
bool RealDataCollectorBase::PushDebugMessage(const std::string& text)
{
    try {
        Subscriber().OnDebugMessage(text);
        return true;
    } catch (const DataAcquisitionException& error) {
        drive::config::debugLog("Failed to push debug message " + text +
                                "\nCaught DataAcquisitionException: " + error.what() + "\n");
        return false;
    }
}

bool RealDataCollectorBase::PushErrorCode(std::int32_t code)
{
    try {
        Subscriber().OnErrorCode(code);
        return true;
    } catch (const DataAcquisitionException& error) {
        drive::config::debugLog("Failed to push data collection error code " + std::to_string(code) +
                                "\nCaught DataAcquisitionException: " + error.what() + "\n");
        return false;
    }
}

void RealDataCollectorBase::DeliverFile(std::unique_ptr<IDataFile> file)
{
    if (operationalMode_ == kSingleTriggerMode && captureDuration_ != 0) {
        // Works out the buffer count before the file is moved away below. For 1000 ms and a file
        // of 300 records at 0.001 s, a file covers 300 ms and 1000 / 300 is rounded up to 4
        // buffers.
        const double period = DecimationToSampleRate(GetDecimationRate()).GetPeriodSeconds();
        const double fileMilliseconds = static_cast<double>(file->GetRecordCount()) * period * 1000.0;
        // A file of zero length would divide by zero; it leaves the previous count, which is 2 at
        // the start.
        if (fileMilliseconds > 0.0)
            buffersWanted_ = static_cast<int>(std::ceil(static_cast<double>(captureDuration_) / fileMilliseconds));
    }
    Publish(std::move(file));
}

void RealDataCollectorBase::ReportFailure(const std::string& text, std::int32_t code)
{
    const std::string shown = text.empty() ? "Unknown exception" : text;
    // The code is sent only once the text got through; if either fails, both go to the debug log
    // together.
    if (!PushDebugMessage(shown) || !PushErrorCode(code))
        drive::config::debugLog("Failed to push debug message: " + shown + ", and debug code " + std::to_string(code) +
                                "\n");
}

void RealDataCollectorBase::Run()
{
    try {
        std::unique_ptr<CollectionMachine> machine = CreateModeMachine(*this, operationalMode_);
        // A mode without a machine is reported to the subscriber with code 2 instead of ending the
        // worker silently.
        if (!machine) {
            ReportFailure("Operational mode " + std::to_string(operationalMode_) + " has no collection machine.", 2);
            return;
        }
        machine->Run();
    } catch (const DataAcquisitionException& error) {
        // This handler stands before the general one so that the exception's own code reaches the
        // subscriber, not the general 5.
        ReportFailure(error.what(), error.code);
    } catch (const std::exception& error) {
        // A reply that cannot be read ends the capture, and the subscriber is told.
        ReportFailure(error.what(), 5);
    }
}

}  // namespace jov::motion::host::DataAcquisition
