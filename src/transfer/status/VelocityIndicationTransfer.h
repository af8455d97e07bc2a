#pragma once

#include "transfer/status/IndicationTransfer.h"

namespace jov::motion::drive::model {
struct VelocityLimits;
}

namespace jov::motion::drive::transfer::status {

// The drive's velocity limits and windows: object 51 below protocol-version index 22 and object
// 180 from 22, the zero-speed and at-speed windows in the CiA 402 window objects (171, 170) from
// 17. Values scale with the calibration of the velocity-feedback source (object 51 also with the
// velocity-loop rate).
class VelocityIndicationTransfer : public IndicationTransfer {
public:
    // The largest velocity the drive's 32-bit limits take.
    static constexpr double kMaxRawVelocity = 268435456.0;

    VelocityIndicationTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void FollowCountSize() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

private:
    model::VelocityLimits& Limits(int copy) const;
    // Limits read before the velocity feedback got or lost its calibration are brought to the
    // feedback's counts now (CountRatio).
    void KeepCounts(model::VelocityLimits& limits);
    // Writes the value into the cache as a whole number of type T, every time, no read-back.
    template <class T>
    void WriteAlways(double value, int objectId, int parameter, double highest);
};

}  // namespace jov::motion::drive::transfer::status
