#pragma once

#include "transfer/ClassTransfer.h"

#include <array>

namespace jov::motion::drive::model {
class Homing;
}

namespace jov::motion::drive::transfer::motion {

// The homing method, its speeds, acceleration and back-off distance (object 63) and the home
// position (object 60 below protocol-version index 20, object 175 from then on). Speeds and the
// acceleration are in the units of the position-feedback source, per second and per second
// squared at the position-loop rate.
class HomingTransfer : public ClassTransfer {
public:
    HomingTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

private:
    static constexpr std::array<int, 2> dependencies_{59, 18};

    model::Homing& Record(int copy) const;
    // The object and parameter that hold the home position at the drive's version.
    int HomePositionObject() const;
    int HomePositionParameter() const;
};

}  // namespace jov::motion::drive::transfer::motion
