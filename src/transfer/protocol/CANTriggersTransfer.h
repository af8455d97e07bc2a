#pragma once

#include "transfer/ISignalUnits.h"

#include "transfer/ClassTransfer.h"

#include <array>
#include <cstdint>

namespace jov::motion::drive::model::protocol {
class CANTriggers;
class TPDOTrigger;
}  // namespace jov::motion::drive::model::protocol

namespace jov::motion::drive::transfer {}

namespace jov::motion::drive::transfer::protocol {

// The six transmit-PDO triggers of a CANopen drive: two cyclic timers (object 72), two bit-change
// watches, a value-change watch and a value-reached watch (object 74), each with the set of
// transmit PDOs it fires. A watched object is cached as its CANopen index × 256 + sub-index and
// held in the model as a mappable-object id; the delta and the threshold are in the user units of
// the watched signal.
class CANTriggersTransfer : public ClassTransfer, public ISignalUnitsUser {
public:
    CANTriggersTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    double GetScale(int objectId, int parameter) override;

    // The signal units of the drive's signals group; without them a watched value is in counts.
    void SetSignalUnits(ISignalUnits* signals) override { signals_ = signals; }

    // The mask of a trigger's assigned transmit PDOs (bit i: entry i of 1, 3, 4, 5, 21-26; other
    // PDO numbers have no bit), and the list a mask gives.
    static std::uint32_t AssignedMask(const model::protocol::TPDOTrigger& trigger);
    static void SetAssigned(model::protocol::TPDOTrigger& trigger, std::uint32_t mask);
    // The signal a watched mappable object shows; 0 for one outside the trigger signal table.
    static int WatchedSignal(int mappableId);

private:
    static constexpr std::array<int, 3> dependencies_{31, 40, 45};

    model::protocol::CANTriggers& Record(int copy) const;
    bool WriteObjectCode(int trigger, int parameter);
    bool WriteAssigned(int trigger, int parameter);

    ISignalUnits* signals_ = nullptr;
};

}  // namespace jov::motion::drive::transfer::protocol
