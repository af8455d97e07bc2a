#pragma once

#include "config/workers/SubscriberWorker.h"
#include "daq/collect/IDataCollectionSubscriber.h"

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace jov::motion::host::DataAcquisition {

class IDataCollection;

// A subscriber that writes a capture to a file.
class IFileDataSubscriber : public IDataCollectionSubscriber {
public:
    virtual ~IFileDataSubscriber() = default;
    // A process-wide running number: 1 for the first file subscriber, then 2, 3 ...
    virtual std::int32_t GetId() const = 0;
    // Why writing the file failed; empty while every batch was written.
    virtual std::string GetWriteError() const = 0;
};

// Writes every batch of files the collection delivers, in delivery order, on
// a worker of its own, so that the collection's delivery thread never waits
// for the disk. Lives for one capture: subscribes itself when made and
// unsubscribes when deleted, after everything queued was written.
class FileDataSubscriberBase : public IFileDataSubscriber, protected JOV_SHARED::PUB_SUB::SubscriberWorker {
public:
    // Opens (truncating) the file; "Failed to open file." (code 2) when it cannot.
    FileDataSubscriberBase(const std::string& path, IDataCollection& collection);
    ~FileDataSubscriberBase() override;

    std::int32_t GetId() const override { return id_; }
    std::string GetWriteError() const override;

    void OnDataAvailable() override;
    void OnErrorCode(std::int32_t) override {}
    // Writes the final batch, then lets the worker end once its queue is written.
    void OnDataFiles(const std::vector<DataFilePtr>& files) override;
    void OnDebugMessage(const std::string&) override {}

protected:
    // Writes one batch in the file's format; throws on a failed write.
    virtual void WriteDataFiles(const std::vector<DataFilePtr>& files, std::ostream& stream) = 0;
    // For the most derived constructor, once the object is whole: subscribes and starts the worker.
    void Begin();
    // For the most derived destructor: unsubscribes and writes what is queued.
    void Finish() noexcept;

private:
    void QueueWrite(std::vector<DataFilePtr> files);

    IDataCollection& collection_;
    std::int32_t id_;
    std::ofstream stream_;
    mutable std::mutex errorMutex_;
    std::string writeError_;
    bool subscribed_ = false;
};

}  // namespace jov::motion::host::DataAcquisition
