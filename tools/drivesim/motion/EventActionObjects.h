#pragma once

#include "drivesim/ObjectStoreDecorator.h"

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// The drive acts on its events as its event configuration says: after every access it looks at
// the events the drive's objects report active (the event status words, object 13) and takes the
// action each is given (object 40; codes as EventActionCode names them) into the motion, where it
// holds every cycle while the event lasts: the bridge off, a quick stop, a direction the motor is
// not driven. The events are those the simulated drive raises that a host may give an action to:
// 6 "Continuous Current Foldback", 14 "Shunt Regulator Active" and 52 "Motor Over Temp". The limit
// switches' events are judged by the motion itself, every cycle (DigitalInputObjects), and so is
// 55 "Motor Over Speed", whose action goes to the motion from here; the faults' reaction is the
// power state machine's.
class EventActionObjects : public ObjectStoreDecorator {
public:
    EventActionObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    void React();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
};

}  // namespace jov::motion::drivesim
