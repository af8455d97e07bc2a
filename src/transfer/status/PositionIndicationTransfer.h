#pragma once

#include "transfer/status/IndicationTransfer.h"

namespace jov::motion::drive::model {
struct PositionIndication;
}

namespace jov::motion::drive::transfer::status {

// The drive's position limits and windows (object 60), with the home position in the CiA 402
// home offset (object 175) from protocol-version index 20. Values scale with the calibration of
// the position-feedback source. Paired limits are written so that the upper one stays at or above
// the lower one on the drive after each write.
class PositionIndicationTransfer : public IndicationTransfer {
public:
    PositionIndicationTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void FollowCountSize() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;

private:
    model::PositionIndication& Limits(int copy) const;
    // Limits read before the position feedback got or lost its calibration are brought to the
    // feedback's counts now (CountRatio).
    void KeepCounts(model::PositionIndication& limits);
};

}  // namespace jov::motion::drive::transfer::status
