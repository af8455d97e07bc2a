#pragma once

#include "daq/signals/SignalBase.h"
#include "daq/signals/SignalScaling.h"

// Signals whose kind depends on how the drive is configured: they delegate to
// an inner signal chosen when they are made. Without an inner signal (a
// configuration the drive does not name) they read 0 and hold only 0.

namespace jov::motion::host::DataAcquisition {

class WrapperSignalBase : public SignalBase {
public:
    const SignalUnit& GetUnit() const override;
    std::string GetUnitAbbreviation() const override;
    std::string GetUnitName() const override;
    void SetUnitPrefix(E_UnitPrefix prefix) override;
    double GetValue() const override;
    std::int64_t SetValue(double value) override;
    std::int32_t GetSampleSize() const override { return 4; }
    double GetMax() const override;
    double GetMin() const override;
    std::vector<std::uint8_t> GetRawBytes() const override;
    std::int64_t DecodeRaw(const std::uint8_t* data) override;
    std::int64_t GetRaw() const override;
    void SetRawValue(std::int64_t raw) override;
    bool IsEqual(const ISignal& other) const override;

    double GetMaxPhysical() const override { return 0.0; }
    double GetMinPhysical() const override { return 0.0; }
    std::int64_t PhysicalToRaw(double) const override { return 0; }
    double RawToPhysical(std::int64_t) const override { return 0.0; }
    std::int64_t ReadRaw(const std::uint8_t* data) const override { return ReadSample(data, 4, true); }

    const ISignal* GetInner() const { return inner_.get(); }

protected:
    WrapperSignalBase(std::int32_t id, SignalPtr inner);
    WrapperSignalBase(const WrapperSignalBase& other);
    WrapperSignalBase& operator=(const WrapperSignalBase&) = delete;

private:
    SignalPtr inner_;
};

// A command source: a current, a velocity or a position by the drive's loop mode.
class CommandSourceSignal : public SignalOf<CommandSourceSignal, WrapperSignalBase> {
public:
    CommandSourceSignal(std::int32_t id, const SignalScaling& scaling);
};

// The input of a biquad filter stage (ids 65 to 72 are stages 1 to 8), named
// and scaled by the kind of quantity the stage filters.
class BiQuadSignal : public SignalOf<BiQuadSignal, WrapperSignalBase> {
public:
    BiQuadSignal(std::int32_t id, const SignalScaling& scaling);
    std::string GetName() const override;
    std::int32_t GetStageKind() const { return stageKind_; }

private:
    std::int32_t stageKind_;
};

}  // namespace jov::motion::host::DataAcquisition
