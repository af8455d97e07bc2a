#pragma once

#include "transfer/control/ControlTransfer.h"

#include <array>

namespace jov::motion::drive::model {
struct PositionLoop;
}

namespace jov::motion::drive::transfer::control {

// From this protocol index the position loop keeps its gains in a second object.
inline constexpr int kSecondPositionLoopVersion = 24;

// The position-loop settings outside the gain sets: the integrator decay rate (object 1 before
// protocol-version index 24, then object 187) and the quick-stop deceleration of the position
// modes.
class PositionLoopTransfer : public ControlTransfer {
public:
    PositionLoopTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // True when the two copies' records differ afterwards.
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    // The base limits; the quick-stop deceleration is at least one step.
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

private:
    static constexpr std::array<int, 2> dependencies_{18, 59};

    model::PositionLoop& Loop(int copy) const;
    int LoopObject() const;
};

}  // namespace jov::motion::drive::transfer::control
