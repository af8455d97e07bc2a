#pragma once

#include "transfer/control/GainSetTransfer.h"

namespace jov::motion::drive::transfer::control {

// One gain set's values moved between the cache and the model: two direction flags and nine
// gains, in the objects the drive's version keeps them in (GainSetLayout).
class GainSetValuesTransfer : public GainSetTransfer {
public:
    // Loads the set into the copy only when every value reads, so that a half-read set never
    // mixes with the old one. True when the two copies' sets then differ.
    bool FromCache(int model) override;
    // Stores the changed values; a changed direction flag goes to the drive at once. Without
    // writeEachParameter the set's three objects follow as a whole.
    bool ToCache(bool writeEachParameter, bool wait) override;

protected:
    using GainSetTransfer::GainSetTransfer;

private:
    // Writes the working copy's flag when it differs from copy 0's, which then follows.
    bool StoreFlag(std::int32_t model::GainSet::*field, int objectId, int parameter, unsigned flagField);
};

// Gain set 0 (group 62).
class GainSet0Transfer final : public GainSetValuesTransfer {
public:
    GainSet0Transfer(DriveController* drive, ITransferHost* host) : GainSetValuesTransfer(drive, 0, host) {}
};

// Gain set 1 (group 63).
class GainSet1Transfer final : public GainSetValuesTransfer {
public:
    GainSet1Transfer(DriveController* drive, ITransferHost* host) : GainSetValuesTransfer(drive, 1, host) {}
};

}  // namespace jov::motion::drive::transfer::control
