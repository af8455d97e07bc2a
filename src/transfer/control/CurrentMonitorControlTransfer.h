#pragma once

#include "transfer/control/ControlTransfer.h"

#include <array>

namespace jov::motion::drive::model {
struct CurrentMonitor;
}

namespace jov::motion::drive::transfer::control {

// The current monitor of object 186 (protocol-version index 23 on): its configuration word, its
// warning delay (milliseconds in the drive, seconds in the model) and its fault and warning
// levels (fractions of the rated peak current in the drive, amperes in the model).
class CurrentMonitorControlTransfer : public ControlTransfer {
public:
    CurrentMonitorControlTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    // True when the two copies' records differ afterwards.
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetParameterRange(int objectId, int parameter, unsigned short& min, unsigned short& max) override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetScale(int objectId, int parameter) override;

private:
    static constexpr std::array<int, 1> dependencies_{38};

    model::CurrentMonitor& Monitor(int copy) const;
    // Writes the changed values into the cache; with sendEach each one also goes to the drive.
    bool WriteChanged(bool sendEach, bool wait);
};

}  // namespace jov::motion::drive::transfer::control
