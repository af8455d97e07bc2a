#pragma once

#include "transfer/ClassTransfer.h"

namespace jov::motion::drive::model::electrical {
class PowerBoard;
}

namespace jov::motion::drive::transfer::electrical {

// The power board's identity, ratings, protection levels, PWM periods, shunt and thermal limits,
// read into the model's power board. Read-only: nothing goes back to the cache or the drive.
class PowerBoardTransfer : public ClassTransfer {
public:
    PowerBoardTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool, bool) override { return false; }
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    double GetScale(int objectId, int parameter) override;
    // The working copy's value of a board parameter as a form shows it, rounded to the precision
    // one step of the parameter needs; 0 for a parameter the board has no field for.
    double GetDisplayValue(int objectId, int parameter, double factor) override;

private:
    model::electrical::PowerBoard& Board(int copy) const;
    void LoadGrouped(model::electrical::PowerBoard& board);
    void LoadLegacy(model::electrical::PowerBoard& board);
    // The cached 16-bit value times its scale; false when it does not read.
    bool Read(int parameter, double& value);
};

}  // namespace jov::motion::drive::transfer::electrical
