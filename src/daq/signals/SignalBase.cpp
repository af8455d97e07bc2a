/*
 * Moves one value between three forms: sample bytes, the raw integer in raw_ and the physical
 * value in the unit's prefix. DecodeRaw and SetValue write raw_, while GetValue, GetRawBytes and
 * IsEqual read it back; the derived class supplies the conversions and the physical range. Range
 * tests are made in prefixed units, before the prefix is taken off for the conversion.
 */
#include "daq/signals/SignalBase.h"

#include "daq/DataAcquisitionException.h"
#include "daq/signals/SignalCatalogue.h"

#include <sstream>

namespace jov::motion::host::DataAcquisition {

std::string SignalBase::GetName() const
{
    return HiResSignalText(id_);
}

std::string SignalBase::GetUnitAbbreviation() const
{
    // Works on a copy, so the flags set for this text leave the signal's own unit alone.
    SignalUnit unit = GetUnit();
    unit.prefix.abbreviate = unit.type.abbreviate = true;
    return unit.ToString();
}

std::string SignalBase::GetUnitName() const
{
    SignalUnit unit = GetUnit();
    unit.prefix.abbreviate = unit.type.abbreviate = false;
    return unit.ToString();
}

void SignalBase::SetUnitPrefix(E_UnitPrefix prefix)
{
    unit_.prefix.Set(prefix);
    unit_.prefix.abbreviate = true;
}

double SignalBase::GetValue() const
{
    return Prefixed(RawToPhysical(GetRaw()), GetUnitPrefix());
}

std::int64_t SignalBase::SetValue(double value)
{
    if (!IsInRange(value)) {
        std::ostringstream text;
        text << value << " is out of range. Value must be between " << GetMin() << " and " << GetMax();
        throw DataAcquisitionException(text.str(), 2);
    }
    const std::int64_t raw = PhysicalToRaw(Unprefixed(value, GetUnitPrefix()));
    // Stored only after the conversion has returned, so a throw from it leaves the old raw value.
    raw_ = raw;
    return raw;
}

double SignalBase::GetMax() const
{
    return Prefixed(GetMaxPhysical(), GetUnitPrefix());
}

double SignalBase::GetMin() const
{
    return Prefixed(GetMinPhysical(), GetUnitPrefix());
}

bool SignalBase::IsInRange(double value) const
{
    // Both ends count as inside; NaN fails the comparisons and is rejected.
    return value >= GetMin() && value <= GetMax();
}

std::vector<std::uint8_t> SignalBase::GetRawBytes() const
{
    // Going through unsigned keeps the two's complement pattern: raw -2 in 2 bytes gives FE FF.
    const auto raw = static_cast<std::uint64_t>(GetRaw());
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(GetSampleSize()));
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(raw >> (8 * i));
    return bytes;
}

std::int64_t SignalBase::DecodeRaw(const std::uint8_t* data)
{
    raw_ = ReadRaw(data);
    return raw_;
}

void SignalBase::Print(std::ostream& stream) const
{
    stream << "{Signal: " << HiResSignalText(id_) << ", UserValue: " << GetValue()
           << ", Units: " << GetUnitAbbreviation() << "}";
}

// The value is the raw one as shown with the signal's prefix, so that a prefix
// does not scale the stored level.
void SignalBase::SetRawValue(std::int64_t raw)
{
    SetValue(Prefixed(RawToPhysical(raw), GetUnitPrefix()));
}

bool SignalBase::IsEqual(const ISignal& other) const
{
    const auto* base = dynamic_cast<const SignalBase*>(&other);
    return base != nullptr && id_ == base->id_ && raw_ == base->raw_ && unit_ == base->unit_;
}

std::int64_t SignalBase::ReadSample(const std::uint8_t* data, int size, bool isSigned)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | data[i];
    // Copies the sign bit upward: FE FF reads as 0xFFFE, bit 15 is set, and the result is -2.
    // Eight bytes need no extension, and a shift by 64 would be undefined.
    if (isSigned && size < 8 && (value >> (8 * size - 1)) != 0)
        value |= ~std::uint64_t{0} << (8 * size);
    return static_cast<std::int64_t>(value);
}

}  // namespace jov::motion::host::DataAcquisition
