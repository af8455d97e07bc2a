#pragma once

#include "drivesim/DictionaryLayout.h"
#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// The drive's phase detection, which finds the electrical angle of a motor
// whose feedback does not tell it. Setting the request bit (bit 2 of the
// amplifier control's parameter 0) with the bridge on starts it: the drive
// pulls the rotor to electrical angle 0 with its commutation commander
// (a fifth of full-scale current) and, once the rotor has settled (for the
// settling time the motor encoder's record holds), takes the
// encoder's angle there as its commutation offset. It reports through its
// status events: 11 "Phase Detect Active" while it runs, 15 "Phase Detect
// Done" and 53 "Phase Detect Error" (no bridge, a brushed motor, or the
// bridge lost during the run) while the request stays set, each latched in
// the event history as well. Clearing the request bit ends or abandons it.
// Writing an event-history reset word clears the history bits it names.
class PhaseDetectionObjects : public ObjectStoreDecorator {
public:
    // Current (fraction of full scale) the rotor is pulled with.
    static constexpr double kAlignCurrent = 0.2;

    PhaseDetectionObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    enum class Event { Active, Done, Error };

    void Request(bool on);
    // Ends a run whose rotor has settled, or that lost its bridge.
    void Update();
    void SetEvent(Event event, bool active);
    void ResetHistory(const EntryTarget& written);

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    bool requested_ = false;
    bool running_ = false;
    double startTime_ = 0;
    double settleSeconds_ = 0;
};

}  // namespace jov::motion::drivesim
