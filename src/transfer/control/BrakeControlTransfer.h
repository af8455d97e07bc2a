#pragma once

#include "transfer/control/ControlTransfer.h"

namespace jov::motion::drive::model {
struct BrakeControl;
}

namespace jov::motion::drive::transfer::control {

// The two brake delays of the drive's stop configuration (object 68): the delay after applying
// the brake and the delay before releasing it, in the drive's unsigned 16-bit words.
class BrakeControlTransfer : public ControlTransfer {
public:
    static constexpr int kStopObject = 68;
    static constexpr int kApplyDelayParameter = 0;
    static constexpr int kReleaseDelayParameter = 1;
    static constexpr int kLargestDelay = 65535;

    BrakeControlTransfer(DriveController* drive, ITransferHost* host);

    // A delay outside 0 to 65535 has no drive word: the store is refused before anything is
    // written, rather than wrapping the value.
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;

private:
    model::BrakeControl& Brake(int copy) const;
};

}  // namespace jov::motion::drive::transfer::control
