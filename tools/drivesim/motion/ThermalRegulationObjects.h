#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <mutex>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;
struct SimulationSettings;

// The drive's thermal regulation as its configuration sets it (from protocol index 23): the
// option in the high byte of the thermal regulator's word (object 185 parameter 0) and the user's
// levels (parameter 5 the start-limiting temperature, 4 the cutoff, 6 the hysteresis below the
// cutoff at which the current is re-enabled, 7 the time constant in tenths of a second above
// 0.1 s), the board's from its thermal limit data (object 25 parameters 85 start limiting, 83
// cutoff and 84 re-enable in hundredths of a degree, 86 the time constant in tenths of a second).
// The motion regulates with them every cycle (ThermalRegulator). The drive reports the motor's
// temperature, as its external temperature input measures it, in object 38 parameter 0 (degrees
// Celsius) and the power stage's in parameter 2, and event 42 "Thermal Regulator Active" while
// the regulation lowers the current limit (event words and history; the drive counts it nowhere).
class ThermalRegulationObjects : public ObjectStoreDecorator {
public:
    static constexpr int kThermalRegulatorActiveEvent = 42;

    ThermalRegulationObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    // The factory's board data: the power stage's limits of the motor settings.
    static void WriteFactorySettings(CatalogueDictionary& dictionary, const SimulationSettings& settings);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    void Update();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    std::mutex lock_;
    bool active_ = false;
};

}  // namespace jov::motion::drivesim
