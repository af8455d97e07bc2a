#pragma once

#include "daq/collect/DataCollectorBase.h"

#include <cstdint>
#include <cstddef>
#include <memory>
#include <span>
#include <string>

namespace jov::motion::host::comm {
class IMessageExecutor;
class PendingBatch;
struct BatchMessage;
}  // namespace jov::motion::host::comm
namespace jov::motion::host::Messages {
class IMessage;
}

namespace jov::motion::host::DataAcquisition {

// The collector of a connected drive: its worker runs the collection machine
// of the capture's operational mode, which polls the drive's acquisition
// module, reads every full buffer and delivers it as a data file.
class RealDataCollectorBase : public DataCollectorBase {
public:
    // The request handle is the collector's own for the capture's life.
    RealDataCollectorBase(IDataCollectionSubscriber& subscriber, const ITriggerConfig& trigger,
                          const IDataCollection& collection, std::unique_ptr<comm::IMessageExecutor> requester);
    // Stops the capture first (handing over what it still held).
    ~RealDataCollectorBase() override;

    // Sends one message and waits for it; a failure throws
    // DataAcquisitionException "Received SDO Error: <text>", code 5.
    void Execute(Messages::IMessage& message);
    // Hands the messages to the link together (IMessageExecutor::ExecuteBatch)
    // and returns how many were executed; a failure throws as Execute does.
    std::size_t ExecuteBatch(std::span<const comm::BatchMessage> batch);
    // ExecuteBatch in two halves (IMessageExecutor::StartBatch); FinishBatch
    // waits and throws as Execute does.
    std::unique_ptr<comm::PendingBatch> StartBatch(std::span<const comm::BatchMessage> batch);
    std::size_t FinishBatch(comm::PendingBatch& batch);
    // Tell the subscriber; false, written to the error stream, when it throws.
    bool PushDebugMessage(const std::string& text);
    bool PushErrorCode(std::int32_t code);
    // Publishes a file the machine built; in single-trigger mode with a
    // capture duration, first works out how many buffers the duration needs.
    void DeliverFile(std::unique_ptr<IDataFile> file);

    std::uint16_t GetOperationalMode() const { return operationalMode_; }
    int GetBuffersWanted() const { return buffersWanted_; }
    std::int64_t GetCaptureDuration() const { return captureDuration_; }

protected:
    void Run() override;

private:
    void ReportFailure(const std::string& text, std::int32_t code);

    std::unique_ptr<comm::IMessageExecutor> requester_;
    std::uint16_t operationalMode_;
    int buffersWanted_ = 2;
    std::int64_t captureDuration_;
};

}  // namespace jov::motion::host::DataAcquisition
