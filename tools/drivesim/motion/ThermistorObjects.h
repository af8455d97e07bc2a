#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <memory>
#include <mutex>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class ControlledNumber;

// The motor's thermistor or thermal switch on the drive's thermistor input. The resistance on the
// input is what someone puts there (the motor's temperature, as a test or a control file gives it
// in ohms); the drive reports it in object 38 parameter 1 and judges it as its configuration says
// (object 185 from protocol index 23, before that object 27): option 1 a thermistor, over
// temperature from its active level (the disable resistance) until it has fallen to its inactive
// level (the enable resistance), the offset resistance added to the reading; options 2 and 3 a
// switch, closed below kSwitchClosedBelow ohms, over temperature while closed (2) or open (3);
// option 0 no sensor. Over temperature is event 52 "Motor Over Temp": active in the event status
// words, latched in the history and counted (fault counter 12) each time it comes.
class ThermistorObjects : public ObjectStoreDecorator {
public:
    static constexpr int kMotorOverTemperatureEvent = 52;
    static constexpr unsigned kSwitchClosedBelow = 1000;

    // resistance: none, the input reads no sensor (open).
    ThermistorObjects(IObjectStore& next, CatalogueDictionary& dictionary,
                      std::shared_ptr<ControlledNumber> resistance);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;

private:
    void Update();

    CatalogueDictionary& dictionary_;
    std::shared_ptr<ControlledNumber> resistance_;
    std::mutex lock_;
    bool overTemperature_ = false;
};

}  // namespace jov::motion::drivesim
