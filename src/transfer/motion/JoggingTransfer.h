#pragma once

#include "transfer/ClassTransfer.h"

#include <array>

namespace jov::motion::drive::model {
struct Jogging;
}

namespace jov::motion::drive::transfer::motion {

// The jog settings (object 115): maximum acceleration and deceleration and two or four jog speeds,
// in the units of the position-feedback source at the position-loop rate.
class JoggingTransfer : public ClassTransfer {
public:
    JoggingTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override { return dependencies_; }
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;

private:
    static constexpr std::array<int, 2> dependencies_{59, 18};

    model::Jogging& Record(int copy) const;
    // Four jog speeds when the drive's version has the third, else two.
    int SpeedCount() const;
    // The record's value that parameter 0-5 holds; null for any other parameter.
    static double* Value(model::Jogging& record, int parameter);
};

}  // namespace jov::motion::drive::transfer::motion
