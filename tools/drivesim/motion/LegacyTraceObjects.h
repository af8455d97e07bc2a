#pragma once

#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/LegacyTraceRecorder.h"

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// The legacy trace as a host reaches it. Its set-up object 0x20B1 is the dictionary's: every
// write of it re-arms the trace with the set-up as it then stands. The trace object 0x20B0 is
// the drive's: its first sub-index reads the status word, each other one a window of the data
// area with the object's size up to that window, the status, the word count n of the block and
// n data words in whole rows (fewer when less is ready), the rest zero.
class LegacyTraceObjects : public ObjectStoreDecorator {
public:
    LegacyTraceObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);
    ~LegacyTraceObjects() override;

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    LegacyTraceRecorder::Setup ReadSetup();
    // Samples the drive's cycles only while the trace records, so an idle drive catches up at once.
    void FollowRecording();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    LegacyTraceRecorder recorder_;
};

}  // namespace jov::motion::drivesim
