#pragma once

namespace jov::motion::drive::transfer {

// What the groups that put drive signals out or watch them need of the drive's signals group:
// how a raw count of a signal becomes user units. The signals group implements it; the transfer
// set hands it to the groups that need it.
class ISignalUnits {
public:
    virtual ~ISignalUnits() = default;
    // A raw sample of the signal in user units.
    virtual double ConvertToUserUnits(int signalId, double raw) = 0;
    // The signal's own factor of that conversion.
    virtual double GetExtraFactor(int signalId) = 0;
};

// A group that converts signal samples through the drive's signals group; the transfer set hands
// it that group when it creates the group.
class ISignalUnitsUser {
public:
    virtual ~ISignalUnitsUser() = default;
    virtual void SetSignalUnits(ISignalUnits* signals) = 0;
};

}  // namespace jov::motion::drive::transfer
