#pragma once

#include "daq/signals/SignalBase.h"
#include "daq/signals/SignalScaling.h"

#include <vector>

// Values the host computes from other signals of the same record: the drive
// never samples them, so they cannot be triggered on.

namespace jov::motion::host::DataAcquisition {

class ManufacturedSignal : public SignalBase {
public:
    // The computed value, shown with the unit's prefix.
    double GetValue() const override;
    bool IsFirmwareSignal() const override { return false; }
    std::int32_t GetSampleSize() const override { return 4; }
    // Throws DataAcquisitionException code 102: there is no drive signal.
    std::int32_t GetFirmwareId() const override;

    std::int64_t PhysicalToRaw(double) const override { return 0; }
    double RawToPhysical(std::int64_t) const override { return 0.0; }
    // The value lives in the signal, not in the buffer.
    std::int64_t ReadRaw(const std::uint8_t*) const override { return GetSampleSize(); }

protected:
    ManufacturedSignal(std::int32_t id, E_UnitType type, const SignalScaling& scaling)
        : SignalBase(id, SignalUnit(type)), scaling_(scaling)
    {}
    const SignalScaling& Scaling() const { return scaling_; }
    void SetComputed(double value) { value_ = value; }

private:
    double value_ = 0.0;
    SignalScaling scaling_;
};

// Output power: the output voltage's share of the bus voltage times the
// measured current times the bus voltage.
class OutputPowerSignal : public SignalOf<OutputPowerSignal, ManufacturedSignal> {
public:
    OutputPowerSignal(std::int32_t id, const SignalScaling& scaling);
    // Computed from a record's Current Measured (38), Voltage Output (40) and
    // Bus Voltage (104); throws DataAcquisitionException code 2 when one is missing.
    OutputPowerSignal(std::int32_t id, const std::vector<const ISignal*>& recordSignals, const SignalScaling& scaling);
    std::vector<std::int32_t> GetRequiredIds() const override { return {40, 104, 38}; }
    double GetMaxPhysical() const override;
    double GetMinPhysical() const override;
};

// Output voltage: the output voltage's share of the bus voltage times the bus voltage.
class OutputVoltageSignal : public SignalOf<OutputVoltageSignal, ManufacturedSignal> {
public:
    OutputVoltageSignal(std::int32_t id, const SignalScaling& scaling);
    // From Voltage Output (40) and Bus Voltage (104) of a record.
    OutputVoltageSignal(std::int32_t id, const std::vector<const ISignal*>& recordSignals,
                        const SignalScaling& scaling);
    std::vector<std::int32_t> GetRequiredIds() const override { return {40, 104}; }
    double GetMaxPhysical() const override;
    double GetMinPhysical() const override;
};

}  // namespace jov::motion::host::DataAcquisition
