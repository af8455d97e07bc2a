/*
 * Moves captured batches from the collection to a file through a worker queue. Begin subscribes
 * and starts the worker, the two data callbacks queue batches, and Finish unsubscribes before
 * draining the queue. The first write error is kept under a mutex and turns later batches into
 * no-ops.
 */
#include "daq/subscribers/FileDataSubscriber.h"

#include "config/support/DebugLog.h"
#include "config/workers/PubSubMessage.h"
#include "daq/DataAcquisitionException.h"
#include "daq/collect/IDataCollection.h"

#include <string>

namespace jov::motion::host::DataAcquisition {
namespace {

std::atomic<std::int32_t> lastSubscriberId{0};

}  // namespace

// The id is taken before the file is opened, so a failed open still uses up a number.
FileDataSubscriberBase::FileDataSubscriberBase(const std::string& path, IDataCollection& collection)
    : collection_(collection), id_(++lastSubscriberId), stream_(path, std::ios::out | std::ios::trunc)
{
    if (!stream_)
        throw DataAcquisitionException("Failed to open file.", 2);
}

void FileDataSubscriberBase::Begin()
{
    collection_.AddSubscriber(this);
    // Set only after AddSubscriber returns; if that throws, Finish has nothing to unsubscribe.
    subscribed_ = true;
    Start();
}

FileDataSubscriberBase::~FileDataSubscriberBase()
{
    Finish();
}

// Runs twice, from the derived destructor and again from the base one; the cleared flag keeps the
// second run from unsubscribing again.
void FileDataSubscriberBase::Finish() noexcept
{
    if (subscribed_) {
        subscribed_ = false;
        try {
            collection_.RemoveSubscriber(this);
        } catch (const DataAcquisitionException& error) {
            drive::config::debugLog(std::string("Failed to unsubscribe a file subscriber: ") + error.what() + "\n");
        }
    }
    StopForDestruction();  // writes every queued batch first
}

std::string FileDataSubscriberBase::GetWriteError() const
{
    std::lock_guard lock(errorMutex_);
    return writeError_;
}

void FileDataSubscriberBase::QueueWrite(std::vector<DataFilePtr> files)
{
    Post(std::make_unique<JOV_SHARED::PUB_SUB::PubSubMessage<>>([this, files = std::move(files)] {
        {
            // Held only for the check, so GetWriteError does not wait while a batch is being
            // written.
            std::lock_guard lock(errorMutex_);
            if (!writeError_.empty())
                return;  // a file that failed once is not written further
        }
        try {
            WriteDataFiles(files, stream_);
            // Flushing pushes buffered text out now, so a failed write shows in the stream state
            // of this batch.
            stream_.flush();
            if (!stream_)
                throw DataAcquisitionException("Failed to write file.", 2);
        } catch (const DataAcquisitionException& error) {
            std::lock_guard lock(errorMutex_);
            writeError_ = error.what();
        }
    }));
}

void FileDataSubscriberBase::OnDataAvailable()
{
    std::vector<DataFilePtr> files = collection_.TakeDataFiles(this);
    if (!files.empty())
        QueueWrite(std::move(files));
}

void FileDataSubscriberBase::OnDataFiles(const std::vector<DataFilePtr>& files)
{
    if (!files.empty())
        QueueWrite(files);
    Stop();
}

}  // namespace jov::motion::host::DataAcquisition
