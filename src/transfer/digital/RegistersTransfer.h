#pragma once

#include "transfer/ClassTransfer.h"

namespace jov::motion::drive::model::digital {
class Registers;
}

namespace jov::motion::drive::transfer::digital {

// The four commanded-input registers of drive object 52, unscaled.
class RegistersTransfer : public ClassTransfer {
public:
    RegistersTransfer(DriveController* drive, ITransferHost* host);

    // Stores each changed register; false when a cache write, a read-back or a drive write fails.
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;

private:
    model::digital::Registers& Record(int copy) const;
};

}  // namespace jov::motion::drive::transfer::digital
