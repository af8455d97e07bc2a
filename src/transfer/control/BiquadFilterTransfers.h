#pragma once

#include "transfer/control/ControlTransfer.h"

#include <cstdint>
#include <optional>

namespace jov::motion::drive::model {
class BiquadFilters;
class BiquadStage;
}  // namespace jov::motion::drive::model

namespace jov::motion::drive::transfer::control {

// The drive keeps only a stage's coefficients in its configuration objects; the filter type,
// frequency and Q a form designed it from lie in the storage records: from protocol index 16 in
// the user record, from 26 in the private record, which codes the types in another order.
namespace biquad {
inline constexpr int kFirstStoredDesignVersion = 16;
inline constexpr int kFirstPrivateRecordVersion = 26;

// Model types: 0 none, 1 low-pass, 2 notch, 3 custom. Private-record codes: 0 none, 1 custom,
// 2 low-pass, 3 notch.
std::uint16_t ToPrivateRecordType(std::uint32_t modelType);
// Empty for a code the table does not have.
std::optional<std::uint32_t> FromPrivateRecordType(std::uint16_t storedType);
}  // namespace biquad

// The eight general-purpose biquad stages (object 93; six stages below protocol index 10).
class BiquadFilterTransfer : public ControlTransfer {
public:
    BiquadFilterTransfer(DriveController* drive, ITransferHost* host);

    // Loads the designs from the storage records and the coefficients of every designed stage;
    // true when everything it read was read.
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;

private:
    model::BiquadFilters& Filters(int copy) const;
    bool LoadDesigns(model::BiquadFilters& filters);
    bool StoreDesigns(const model::BiquadFilters& filters, int stageCount);
};

// The current-monitor stage (object 176, else 181) and the redundant-current stage (object 190,
// else 188) of the measured current. Only the current-monitor stage's design is stored.
class CurrentBiquadFilterTransfer : public ControlTransfer {
public:
    CurrentBiquadFilterTransfer(DriveController* drive, ITransferHost* host);

    // Reads the drive's objects into the cache first; true unless a storage record did not read.
    bool FromCache(int model) override;
    bool ToCache(bool writeEachParameter, bool wait) override;
    bool Exchange(bool wait) override;
    void Sync() override;
    void GetScaledLimits(int objectId, int parameter, double& step, double& min, double& max) override;
    double GetDisplayValue(int objectId, int parameter, double factor) override;

private:
    model::BiquadStage& MonitorStage(int copy) const;
    model::BiquadStage& RedundantStage(int copy) const;
    // The object ids the drive's version has; 0 for none.
    int MonitorObject() const;
    int RedundantObject() const;
    bool StoreMonitorDesign(const model::BiquadStage& stage);
};

}  // namespace jov::motion::drive::transfer::control
