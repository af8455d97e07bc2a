#pragma once

#include "transfer/ClassTransfer.h"

namespace jov::motion::drive::model {
class ServoTiming;
}

namespace jov::motion::drive::transfer::electrical {

// The drive's active PWM and servo periods (read only) and its PWM configuration word, whose
// first field selects the PWM frequency and is the one value stored back.
class ServoTimingTransfer : public ClassTransfer {
public:
    ServoTimingTransfer(DriveController* drive, ITransferHost* host);

    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    double GetScale(int objectId, int parameter) override;

private:
    model::ServoTiming& Timing(int copy) const;
};

}  // namespace jov::motion::drive::transfer::electrical
