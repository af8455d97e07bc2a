#pragma once

#include "drivesim/ObjectStoreDecorator.h"
#include "drivesim/motion/MotionSimulation.h"

#include <memory>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DigitalInputLevels;
class DriveMotion;

// The drive's digital inputs. Each input's level is what someone puts on it (DigitalInputLevels)
// or, for the axis's own switches, the switch wired to it: input 1 the negative limit, input 2
// the positive limit, input 3 the home switch (where the motor file gives them). A host reads the
// inputs' states after their active level (object 18 parameter 0: a set bit makes the input
// active low) in object 22 parameter 0. The functions a host assigns act on the motion: an active
// input with the home-switch function (object 18 parameter 9) is a home switch to homing, one
// with the user positive or negative limit function (parameters 2 and 3) a limit switch, which
// raises its event (3 "User Positive Limit", 4 "User Negative Limit") and makes the drive take
// the event's action (object 40 parameters 33 and 34): the drive judges the switches every cycle.
class DigitalInputObjects : public ObjectStoreDecorator {
public:
    // Input bits the axis's switches are wired to.
    static constexpr std::uint32_t kNegativeLimitInput = MotionSimulation::kNegativeLimitInput;
    static constexpr std::uint32_t kPositiveLimitInput = MotionSimulation::kPositiveLimitInput;
    static constexpr std::uint32_t kHomeSwitchInput = MotionSimulation::kHomeSwitchInput;

    // levels: none, no input is driven but by the axis's switches.
    DigitalInputObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion,
                        std::shared_ptr<DigitalInputLevels> levels);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    // Takes the levels into the reported states and the switches into the motion.
    void Update();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    std::shared_ptr<DigitalInputLevels> levels_;
};

}  // namespace jov::motion::drivesim
