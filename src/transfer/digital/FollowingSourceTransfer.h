#pragma once

#include "transfer/SourceTransfer.h"

#include <array>

namespace jov::motion::drive::transfer::digital {

// Encoder following: the auxiliary encoder (feedback port 1) as the command source of a command
// configuration, geared by the configuration's input and output counts of object 61.
class FollowingSourceTransfer : public SourceTransfer {
public:
    FollowingSourceTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool Exchange(bool wait) override;
    // The input counts are at least 1.
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;

    bool NextSource(SourceCursor& source) override;
    void AfterSync() override;
    std::unique_ptr<model::Device> LoadSourceDevice(const SourceCursor& source, int slot, int configuration) override;
    bool StoreSourceDevice(model::Device& device, int slot, const SourceCursor& source, int configuration) override;
    bool ClearSourceDevice(const SourceCursor& source, int configuration) override;
    bool StoreSourceAbsent(int configuration) override;
    bool WriteSources(bool wait) override;

private:
    static constexpr std::array<int, 2> dependencies_{11, 18};

    // The working gearing of the configuration, reduced, into object 61; the drive's command
    // input is switched to the auxiliary encoder.
    bool StoreGearing(int configuration);
    // The configuration's counts back to 1 : 0 (no following).
    bool ResetGearing(int configuration);
};

}  // namespace jov::motion::drive::transfer::digital
