#pragma once

#include "transfer/status/IndicationTransfer.h"

namespace jov::motion::drive::model {
struct VoltageLimits;
namespace electrical {
struct Shunt;
}
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::status {

inline constexpr int kVoltageIndicationGroup = 56;

// The drive's bus-voltage protection (object 26): over- and under-voltage limits, the shunt
// regulator's enable threshold and configuration, the external shunt's resistance, power and
// inductance (only on boards with an external shunt), and the nominal bus voltage. Voltages scale
// with the power board's per-unit voltage.
class VoltageIndicationTransfer : public IndicationTransfer {
public:
    VoltageIndicationTransfer(DriveController* drive, ITransferHost* host);

    std::span<const int> GetDependencies() const override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool FromCache(int model) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    bool GetRange(int valueId, int parameter, double& step, double& min, double& max) override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetModelValue(int valueId, int parameter, double factor) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;
    double GetScale(int objectId, int parameter) override;
    double GetScale2(int objectId, int parameter) override;

    // The value id of the nominal bus voltage among the group's values.
    static constexpr int kNominalVoltageValue = 1076;

private:
    model::VoltageLimits& Limits(int copy) const;
    model::electrical::Shunt* ExternalShunt(int copy) const;
};

}  // namespace jov::motion::drive::transfer::status
