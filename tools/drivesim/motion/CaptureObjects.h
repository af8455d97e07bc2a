#pragma once

#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/CaptureUnits.h"

#include <array>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// The high-speed capture units of the drives whose capture configuration is its own object
// (0x2043, object 78, to protocol index 16): its four words a unit (edge, trigger, the captured
// signal's low and high drive signal codes) set each unit up and arm it; the capture input is the
// one the control board's capture group names (object 77, consumed hardware inputs), the inputs
// with the "Set/Reset Capture" functions (object 18 parameters 11 to 13) arm a unit again. After
// every access the captured values are in 0x2019 (object 79) and events 40 to 42 report a unit that
// has latched since it was armed (latched in the history each time).
class CaptureObjects : public ObjectStoreDecorator {
public:
    CaptureObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);
    // The motion outlives the units: it stops calling them first.
    ~CaptureObjects() override;
    CaptureObjects(const CaptureObjects&) = delete;
    CaptureObjects& operator=(const CaptureObjects&) = delete;

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    // The control board's capture units on its last three digital inputs ("HSC:A" to "C" to a host),
    // where the board has three inputs or more: part of the board, written at every start as its
    // identity is.
    void WriteBoardCaptureUnits();
    // The units' set-up from the dictionary; arm: a written configuration arms them.
    void LoadSetup(bool arm);
    void Report();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    bool present_ = false;  // the version has the capture configuration
    CaptureUnits units_;
};

}  // namespace jov::motion::drivesim
