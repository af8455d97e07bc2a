#pragma once

#include <cstdint>

namespace jov::motion::drive::config {
class ValueCache;
}

namespace jov::motion::drive {

// Told by the scope acquisition what its recording does; every call comes on the acquisition
// thread with the acquisition's locks held, so a listener must not call back into the
// acquisition (the user interface posts a message to its own window instead).
class ITraceSubscriber {
public:
    virtual ~ITraceSubscriber() = default;
    // Changed settings reached the drive; earlier samples are gone.
    virtual void OnTraceRestarted() = 0;
    // New samples were appended to the applied trace (argument always 0). Take them during the
    // call: they are cleared right after it returns.
    virtual void OnTraceData(int reserved) = 0;
    // The drive's trace status could not be read, or a stream reports no streaming status.
    virtual void OnTraceFault() = 0;
    // Single captures only: a new capture starts because running was set.
    virtual void OnTraceRunning() = 0;
    // Single captures only: the acquisition waits for a run command.
    virtual void OnTraceIdle() = 0;
};

// The drive side of the legacy trace as the scope acquisition drives it: the trace status, the
// captured data read in windows of the trace object and handed over block by block, and the
// set-up sent again to re-arm the drive.
class IScopeTransfer {
public:
    virtual ~IScopeTransfer() = default;
    // Words of the drive's trace buffer.
    virtual unsigned GetTraceBufferSize() const = 0;
    // Reads the trace status from the drive into the value cache and waits.
    virtual bool ReadStatus() = 0;
    // The low 16 bits of the cached status: 0 capture complete, 2 streaming, else in progress.
    virtual std::uint16_t GetStatusCode() = 0;
    // While streaming, the data words the drive has ready; 0 otherwise.
    virtual unsigned GetAvailableWords() = 0;
    // Reads the windows that cover totalWords in whole rows of rowWords and queues one block per
    // read. False for a total of 0 or without a link.
    virtual bool RequestBlocks(unsigned totalWords, unsigned rowWords) = 0;
    virtual bool HasPendingBlocks() const = 0;
    // Takes the oldest block into the trace object of the cache; false when its read failed or
    // the block does not fit (it is dropped either way).
    virtual bool TakeBlock(config::ValueCache& cache) = 0;
    // The word count of the block taken last.
    virtual std::uint16_t GetBlockWordCount() const = 0;
    // Drops pending blocks and the applied trace's samples.
    virtual void DiscardBlocks() = 0;
    // Sends the cached set-up to the drive (re-arms it) and waits.
    virtual bool WriteSetup() = 0;
};

// Turns a raw trace value of a signal into the user's units (the signals group provides it).
class ISignalConverter {
public:
    virtual ~ISignalConverter() = default;
    virtual double ConvertToUserUnits(int signalId, double raw) = 0;
};

// The background recording of one drive's legacy trace.
class IScopeAcquisition {
public:
    virtual ~IScopeAcquisition() = default;
    virtual void Start() = 0;
    // True while no stop has been requested (also before Start).
    virtual bool IsActive() const = 0;
    virtual void Pause() = 0;
    virtual bool IsPaused() const = 0;
    virtual void Resume() = 0;
    // Ends the thread and waits for it; the thread leaves any drive exchange within one request.
    virtual void Stop() = 0;
    virtual void SetRunning(bool running) = 0;
    virtual void Run() = 0;
    virtual void Subscribe(ITraceSubscriber* subscriber) = 0;
    virtual void Unsubscribe(ITraceSubscriber* subscriber) = 0;
    // Sends the set-up again and reads the status.
    virtual void Rearm() = 0;
};

}  // namespace jov::motion::drive
