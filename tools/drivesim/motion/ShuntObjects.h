#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <mutex>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;
struct SimulationSettings;

// The drive's shunt regulator as its configuration sets it: the turn-on voltage (object 26
// parameter 2, per unit of the board's per-unit voltage) and which shunts are in use (parameter 3:
// bit 0 the power board's internal one, bit 1 an external one of parameter 4's resistance), each
// only where the power board has it (its shunt type). The shunts in use (in parallel) go across the
// motion's DC bus above the turn-on voltage; while they are on, event 14 "Shunt Regulator Active" is
// active in the event status words, and each time they switch on it is latched in the history and
// counted (fault counter 26). The bus voltage is the power bridge's reading (object 7 parameter 0).
// A drive whose power board names no shunt (its data holds none: a drive no factory set up) keeps
// the power stage's own, in use from the factory's turn-on voltage.
class ShuntObjects : public ObjectStoreDecorator {
public:
    static constexpr int kShuntActiveEvent = 14;

    ShuntObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    // The factory's: a power board with an internal shunt (the motor settings' resistance) and
    // terminals for an external one, the internal one in use from 1.15 times the rated bus voltage.
    static void WriteFactorySettings(CatalogueDictionary& dictionary, const SimulationSettings& settings);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    void Update();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    std::mutex lock_;
    long long timesOn_ = 0;
};

}  // namespace jov::motion::drivesim
