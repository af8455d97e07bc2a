#pragma once

#include "daq/signals/SignalUnit.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace jov::motion::host::DataAcquisition {

// One quantity the drive's scope records or triggers on. It holds one raw
// value: a decoded sample when a record is read, the level when it is a
// trigger. Values are physical, in the unit's prefix; raw values are the
// integers of the drive's sample buffer. Made only by the signal factory.
class ISignal {
public:
    virtual ~ISignal() = default;

    virtual std::string GetName() const = 0;
    virtual const SignalUnit& GetUnit() const = 0;
    virtual std::string GetUnitAbbreviation() const = 0;
    virtual std::string GetUnitName() const = 0;
    // The catalogue id.
    virtual std::int32_t GetId() const = 0;
    // The drive signal that must be sampled to obtain this one.
    virtual std::int32_t GetFirmwareId() const = 0;
    // Every drive signal that must be sampled for this one.
    virtual std::vector<std::int32_t> GetRequiredIds() const = 0;
    // False for the values the host computes from other signals.
    virtual bool IsFirmwareSignal() const = 0;
    virtual int GetUnitPrefix() const = 0;
    virtual void SetUnitPrefix(E_UnitPrefix prefix) = 0;
    virtual double GetValue() const = 0;
    // Stores the raw value of a physical value and returns it; a value out of
    // range throws DataAcquisitionException code 2 and changes nothing.
    virtual std::int64_t SetValue(double value) = 0;
    // Bytes per sample in the drive's buffer, 2 or 4.
    virtual std::int32_t GetSampleSize() const = 0;
    virtual double GetMax() const = 0;
    virtual double GetMin() const = 0;
    virtual bool IsInRange(double value) const = 0;
    // The raw value as sample bytes, least significant first.
    virtual std::vector<std::uint8_t> GetRawBytes() const = 0;
    // Reads one sample (no alignment needed), stores and returns it.
    virtual std::int64_t DecodeRaw(const std::uint8_t* data) = 0;
    virtual void Print(std::ostream& stream) const = 0;
    virtual std::int64_t GetRaw() const = 0;
    // What the drive is sent as the trigger threshold for this signal.
    virtual std::int64_t GetTriggerThreshold() const = 0;
    // Stores a raw value through the physical conversion and its range test.
    virtual void SetRawValue(std::int64_t raw) = 0;
    virtual std::unique_ptr<ISignal> Clone() const = 0;
    virtual bool IsEqual(const ISignal& other) const = 0;
};

using SignalPtr = std::unique_ptr<ISignal>;

inline std::ostream& operator<<(std::ostream& stream, const ISignal& signal)
{
    signal.Print(stream);
    return stream;
}

}  // namespace jov::motion::host::DataAcquisition
