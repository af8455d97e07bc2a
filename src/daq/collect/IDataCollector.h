#pragma once

#include "daq/data/IDataFile.h"

#include <vector>

namespace jov::motion::host::DataAcquisition {

// Empties the drive's acquisition buffers during one capture, on a thread of
// its own, and hands every buffer as a data file to its subscriber.
class IDataCollector {
public:
    virtual ~IDataCollector() = default;
    virtual void Start() = 0;
    // Ends the capture, waits for the collector's thread and hands the files
    // it still held to the subscriber; nothing when it had already ended.
    virtual void Stop() = 0;
    virtual bool IsFinished() = 0;
    // Every queued file, oldest first; the queue is empty afterwards.
    virtual std::vector<DataFilePtr> TakeDataFiles() = 0;
};

}  // namespace jov::motion::host::DataAcquisition
