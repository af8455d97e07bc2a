#pragma once

#include "transfer/status/IndicationTransfer.h"

namespace jov::motion::drive::model {
struct CurrentLimits;
}

namespace jov::motion::drive::transfer::status {

// The drive's current limits: peak and continuous limit, peak hold and foldback time and the
// current-limiting control word, in the current-loop object up to protocol-version index 16 and
// in the current-limit object from 17. Currents scale with the power board's rated peak current.
class CurrentIndicationTransfer : public IndicationTransfer {
public:
    CurrentIndicationTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

private:
    model::CurrentLimits& Limits(int copy) const;
    double RatedPeak() const;
};

}  // namespace jov::motion::drive::transfer::status
