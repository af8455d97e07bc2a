#pragma once

#include "transfer/status/IndicationTransfer.h"

namespace jov::motion::drive::model {
struct VoltageLimits;
namespace electrical {
struct Shunt;
}
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::status {

// The drive's bus-voltage protection (object 26): over- and under-voltage limits, the shunt
// regulator's enable threshold and configuration, the external shunt's resistance, power and
// inductance (only on boards with an external shunt), and the nominal bus voltage. Voltages scale
// with the power board's per-unit voltage. The nominal voltage is also kept in the group's record
// of the drive's storage area, the only place drives of protocol index 15 and 16 have for it.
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
    // The record holds the nominal voltage as one 4-byte float; without one it lies midway
    // between the board's under- and over-voltage.
    void CollectStoredData(int key, int index, int version, StoredBlocks& blocks) override;
    void ApplyStoredData(int key, int index, int version, StoredBlocks& blocks) override;
    void NoStoredData(int key, int index) override;

    // The value id of the nominal bus voltage among the group's values.
    static constexpr int kNominalVoltageValue = 1076;

private:
    model::VoltageLimits& Limits(int copy) const;
    model::electrical::Shunt* ExternalShunt(int copy) const;
    // The object that holds the nominal voltage at the drive's version (0 when none does).
    int NominalVoltageObject() const;
    void LoadNominalVoltage(model::VoltageLimits& limits);
    void StoreNominalVoltage(double volts, bool wait);
};

}  // namespace jov::motion::drive::transfer::status
