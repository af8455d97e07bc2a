#pragma once

#include "drivesim/ObjectStoreDecorator.h"

#include <cstdint>
#include <mutex>
#include <optional>

namespace jov::motion::drivesim {

class CatalogueDictionary;

// The power stage of a drive that follows the CiA 402 device profile: the
// controlword written to the CANopen control object (76, parameter 0) moves
// the drive through the profile's states, and the statusword of the CANopen
// status object (192, parameter 0) shows the state. The drive starts in
// "switch on disabled". A drive without the two objects is passed through.
class Cia402StateMachine : public ObjectStoreDecorator {
public:
    // Statusword values of the states.
    static constexpr std::uint16_t kSwitchOnDisabled = 0x0040;
    static constexpr std::uint16_t kReadyToSwitchOn = 0x0021;
    static constexpr std::uint16_t kSwitchedOn = 0x0023;
    static constexpr std::uint16_t kOperationEnabled = 0x0027;
    static constexpr std::uint16_t kQuickStopActive = 0x0007;
    static constexpr std::uint16_t kFault = 0x0008;

    Cia402StateMachine(IObjectStore& next, CatalogueDictionary& dictionary);

    StoreResult Write(ObjectAddress address, std::span<const std::uint8_t> data) override;

    // Puts the drive into the fault state, as a drive error would.
    void RaiseFault();
    std::uint16_t Statusword();

    // The statusword after a controlword in the state a statusword shows.
    static std::uint16_t Next(std::uint16_t statusword, std::uint16_t controlword, std::uint16_t previousControlword);

private:
    void SetStatusword(std::uint16_t statusword);

    CatalogueDictionary& dictionary_;
    std::optional<ObjectAddress> controlwordAddress_;
    bool hasStatusword_ = false;
    std::mutex lock_;
    std::uint16_t lastControlword_ = 0;
};

}  // namespace jov::motion::drivesim
