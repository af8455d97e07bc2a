#pragma once

#include "transfer/ClassTransfer.h"

#include <array>
#include <cstdint>
#include <functional>

namespace jov::motion::drive::model {
class ProgLimitSwitch;
}

namespace jov::motion::drive::transfer::digital {

// The programmable limit switch (drive object 121): the switch's source and rollover setting and
// its two pulse generators, each with its configuration word, position window, repeat delta and
// pulse width. Positions are scaled by the position feedback, pulse widths by the position-loop
// period.
class ProgLimitSwitchTransfer : public ClassTransfer {
public:
    ProgLimitSwitchTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // Stores each changed value; false when a cache write, a read-back or a drive write fails.
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    double GetScale(int objectId, int parameter) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    // The format's range, then the pulse window's own bounds: a lower edge below the upper one,
    // a repeat delta wider than the window, and in rollover mode everything within the rollover.
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;

private:
    static constexpr std::array<int, 2> dependencies_{18, 59};

    model::ProgLimitSwitch& Record(int copy) const;
    // The working copy's value of a scaled parameter; false for the others.
    bool ScaledValue(int parameter, double& value) const;

    void LoadField(int parameter, unsigned field, const std::function<void(model::ProgLimitSwitch&, int)>& apply);
    template <class T>
    void LoadScaled(int parameter, const std::function<void(model::ProgLimitSwitch&, double)>& apply);
    bool StoreField(int parameter, unsigned field, const std::function<int(const model::ProgLimitSwitch&)>& get,
                    const std::function<void(model::ProgLimitSwitch&, int)>& apply);
    template <class T>
    bool StoreScaled(int parameter, const std::function<double(const model::ProgLimitSwitch&)>& get,
                     const std::function<void(model::ProgLimitSwitch&, double)>& apply);
};

}  // namespace jov::motion::drive::transfer::digital
