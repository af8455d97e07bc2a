#pragma once

#include "daq/signals/ISignal.h"

namespace jov::motion::host::DataAcquisition {

// What every signal shares: the id, the unit and the raw value, the prefix
// scaling and the range test. A class supplies its physical range, its
// conversions and how it reads a sample.
class SignalBase : public ISignal {
public:
    std::string GetName() const override;
    const SignalUnit& GetUnit() const override { return unit_; }
    std::string GetUnitAbbreviation() const override;
    std::string GetUnitName() const override;
    std::int32_t GetId() const override { return id_; }
    std::int32_t GetFirmwareId() const override { return id_; }
    std::vector<std::int32_t> GetRequiredIds() const override { return {GetFirmwareId()}; }
    bool IsFirmwareSignal() const override { return true; }
    int GetUnitPrefix() const override { return unit_.prefix.Get(); }
    void SetUnitPrefix(E_UnitPrefix prefix) override;
    double GetValue() const override;
    std::int64_t SetValue(double value) override;
    double GetMax() const override;
    double GetMin() const override;
    bool IsInRange(double value) const override;
    std::vector<std::uint8_t> GetRawBytes() const override;
    std::int64_t DecodeRaw(const std::uint8_t* data) override;
    void Print(std::ostream& stream) const override;
    std::int64_t GetRaw() const override { return raw_; }
    std::int64_t GetTriggerThreshold() const override { return GetRaw(); }
    void SetRawValue(std::int64_t raw) override;
    bool IsEqual(const ISignal& other) const override;

    // The physical range in base units.
    virtual double GetMaxPhysical() const = 0;
    virtual double GetMinPhysical() const = 0;
    virtual std::int64_t PhysicalToRaw(double value) const = 0;
    virtual double RawToPhysical(std::int64_t raw) const = 0;
    // One sample from buffer bytes, least significant first.
    virtual std::int64_t ReadRaw(const std::uint8_t* data) const = 0;

    // Reads size bytes, least significant first, sign- or zero-extended.
    static std::int64_t ReadSample(const std::uint8_t* data, int size, bool isSigned);

protected:
    SignalBase(std::int32_t id, SignalUnit unit) : id_(id), unit_(std::move(unit)) {}

    void StoreRaw(std::int64_t raw) { raw_ = raw; }
    SignalUnit& MutableUnit() { return unit_; }

private:
    std::int32_t id_;
    SignalUnit unit_;
    std::int64_t raw_ = 0;
};

// The clone of a concrete class: a copy of all its fields.
template <typename Derived, typename Base>
class SignalOf : public Base {
public:
    using Base::Base;
    std::unique_ptr<ISignal> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

}  // namespace jov::motion::host::DataAcquisition
