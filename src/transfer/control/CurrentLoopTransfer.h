#pragma once

#include "transfer/control/ControlTransfer.h"

#include <array>
#include <utility>

namespace jov::motion::drive::model {
struct CurrentLoop;
}

namespace jov::motion::drive::transfer::control {

// The current loop's torque and flux gains (object 3 before protocol-version index 22, then
// object 178) and the field-weakening speed (object 131, before version 5 object 3). The drive's
// d-axis loop (object 3 from version 17) and its second torque loop (object 178) always get the
// torque loop's gains.
class CurrentLoopTransfer : public ControlTransfer {
public:
    CurrentLoopTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // True when the two copies' records differ afterwards.
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    // The base limits; gains are never negative and the field-weakening speed stays below the
    // induction motor's rated no-load speed (0 for other motors).
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;

private:
    static constexpr std::array<int, 2> dependencies_{30, 56};

    model::CurrentLoop& Loop(int copy) const;
    int GainObject() const;
    // Where the field-weakening speed is kept: object 131, before version 5 object 3.
    std::pair<int, int> FieldWeakeningParameter() const;
    bool StoreFieldWeakening();
    // Writes a torque gain into the torque loop's parameter and its twin; both copies then hold
    // what the cache holds.
    bool StoreTorqueGain(double model::CurrentLoop::*field, int objectId, int parameter, int twin);
    // The model value that the parameter holds; null for none.
    const double* ValueOf(const model::CurrentLoop& loop, int objectId, int parameter) const;
};

}  // namespace jov::motion::drive::transfer::control
