#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>

namespace jov::motion::drivesim {

class CatalogueDictionary;
class DriveMotion;

// The commutation supervisor (mode code 15 of the mode configuration): while
// the drive runs it, its commutation commander is started (as its start
// action would, from the initial current and angle) whenever the bridge comes
// on, so a host that selects the supervisor and enables the bridge sets the
// field's current and angle straight away; leaving the supervisor stops the
// commander.
class CommutationSupervisorObjects : public ObjectStoreDecorator {
public:
    static constexpr std::uint16_t kCommutationMode = 15;

    CommutationSupervisorObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion);

    StoreResult Read(ObjectAddress address, std::vector<std::uint8_t>& value) override;
    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

private:
    // Starts the commander when the bridge has come on in the supervisor.
    void Follow();

    CatalogueDictionary& dictionary_;
    DriveMotion& motion_;
    bool commutating_ = false;
    bool bridgeWasOn_ = false;
};

}  // namespace jov::motion::drivesim
