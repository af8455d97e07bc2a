#pragma once

namespace jov::motion::drivesim {

// The action a drive's event configuration gives an event, by the code a host writes (object 40).
enum EventActionCode : int {
    kNoAction = 0,
    kDisablePowerBridge = 1,
    kDisablePositiveDirection = 2,
    kDisableNegativeDirection = 3,
    kDynamicBrake = 4,
    kPositiveStop = 5,
    kNegativeStop = 6,
    kStopAction = 7,
    kBrakeThenDisableBridge = 8,
    kBrakeThenDynamicBrake = 9,
    kBrakeAndDisableBridge = 10,
    kBrakeAndDynamicBrake = 11,
};

// What the drive does about the events active now: the sum of their actions. The bridge goes off
// for a disable and for a dynamic brake (the simulated power stage has no braking resistor of its
// own: its windings are left open), a stop is a quick stop, and a direction disabled or stopped
// keeps the drive from driving the motor that way. The other actions (phase detection, setting
// the position, homing) belong to inputs and do nothing here.
struct EventReaction {
    bool disableBridge = false;
    bool stop = false;
    bool inhibitPositive = false;
    bool inhibitNegative = false;

    void Add(int action)
    {
        switch (action) {
            case kDisablePowerBridge:
            case kDynamicBrake:
            case kBrakeThenDisableBridge:
            case kBrakeThenDynamicBrake:
            case kBrakeAndDisableBridge:
            case kBrakeAndDynamicBrake: disableBridge = true; break;
            case kDisablePositiveDirection:
            case kPositiveStop: inhibitPositive = true; break;
            case kDisableNegativeDirection:
            case kNegativeStop: inhibitNegative = true; break;
            case kStopAction: stop = true; break;
            default: break;
        }
    }
    EventReaction operator|(const EventReaction& other) const
    {
        return {disableBridge || other.disableBridge, stop || other.stop, inhibitPositive || other.inhibitPositive,
                inhibitNegative || other.inhibitNegative};
    }
};

}  // namespace jov::motion::drivesim
