#pragma once

#include "daq/data/IDataFile.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jov::motion::host::DataAcquisition {

// A receiver of collected data: the scope view, the tuning and commutation
// procedures, the file writers, and the data collection itself as the face
// its collector reports through. A subscriber is never owned by what it
// subscribes to.
class IDataCollectionSubscriber {
public:
    // Data files wait in this subscriber's queue; take them with TakeDataFiles.
    virtual void OnDataAvailable() = 0;
    // An error code from the collector, or 105 when this subscriber's queue
    // overflowed and lost its oldest file.
    virtual void OnErrorCode(std::int32_t code) = 0;
    // Files handed over directly, when the collector stops.
    virtual void OnDataFiles(const std::vector<DataFilePtr>& files) = 0;
    // Asked just before an OnDataFiles delivery runs; false drops it.
    virtual bool WantsDataFiles() { return true; }
    virtual void OnDebugMessage(const std::string& text) = 0;

protected:
    ~IDataCollectionSubscriber() = default;
};

}  // namespace jov::motion::host::DataAcquisition
