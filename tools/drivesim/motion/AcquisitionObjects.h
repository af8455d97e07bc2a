#pragma once

#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/ClockFollower.h"
#include "drivesim/motion/ScopeRecorder.h"
#include "drivesim/motion/ScopeSignals.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// The drive's acquisition module as a host reaches it: its status and set-up
// in 0x2100 (1 status, 2 operational mode and decimation, 3 event trigger,
// 4 and 5 the two triggers, 6 the table of recorded signals) and its full
// buffers through the file-transfer object 0x2200 (a read command for the
// data-acquisition file in sub-index 2, the status in 1, the 4444-byte
// block in 11). The module samples the moving drive's own signals every
// cycle it records. File transfers of other files pass on to the store
// behind.
//
// The drive's status words (its event words, its processed digital inputs and outputs) are
// recorded as the drive's status objects report them, taken again after every request a host
// makes while a capture needs them; the fault events in them follow the power state machine cycle
// by cycle.
//
// While a capture runs on a real-time clock, the module's buffers fill in wall
// time, as a real drive's do: a thread keeps the motion up with the clock
// between the host's requests.
class AcquisitionObjects : public ObjectStoreDecorator {
public:
    AcquisitionObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);
    ~AcquisitionObjects() override;
    AcquisitionObjects(const AcquisitionObjects&) = delete;
    AcquisitionObjects& operator=(const AcquisitionObjects&) = delete;

    ObjectLookup Lookup(ObjectAddress address) const override;
    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    static std::optional<int> SizeOf(ObjectAddress address);
    StoreResult WriteModule(std::uint8_t subIndex, std::span<const std::uint8_t> data);
    StoreResult ReadModule(std::uint8_t subIndex, std::vector<std::uint8_t>& value);
    StoreResult WriteCommand(std::span<const std::uint8_t> data);
    StoreResult ReadHere(ObjectAddress address, std::vector<std::uint8_t>& value);
    StoreResult WriteHere(ObjectAddress address, std::span<const std::uint8_t> data);
    // Takes the status words as the drive's objects report them now, when the set-up needs them.
    void TakeStatusWords();
    // Samples the drive's cycles only while a capture runs, so an idle drive
    // catches up at once; keeps up with the clock while it runs.
    void FollowCapture();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    ScopeSignals signals_;
    ScopeRecorder recorder_;
    std::array<std::array<std::uint8_t, 2>, 2> triggerCounts_{};
    // The file transfer of the acquisition file: whether the last command was
    // one, its word, its status and the block it made ready.
    bool transferring_ = false;
    std::uint32_t command_ = 0;
    std::uint8_t status_ = 0;
    std::optional<std::vector<std::uint8_t>> block_;
    ClockFollower follower_;
};

}  // namespace jov::motion::drivesim
