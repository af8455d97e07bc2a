#pragma once

#include "comm/LittleEndian.h"
#include "comm/MessageBases.h"

#include <cstdint>

// The readings the commutation procedures take while the commander turns the
// field: the latched encoder position and the rotor angle, the cumulative
// commutation count (0x200E) and the measured current of the commander's axis
// (0x2010). All four can only be read.

namespace jov::motion::host::Messages {

// One little-endian word of 2 or 4 bytes, kept as it came.
template <std::uint16_t Index, std::uint8_t SubIndex, std::uint32_t Size>
class RO_CommutationReading : public AddressedMessage<RO_MessageBase, Index, SubIndex, Size> {
public:
    std::uint32_t GetRaw() const { return raw_; }

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t) override
    {
        raw_ = Size == 2 ? GetU16(data) : GetU32(data);
    }

private:
    std::uint32_t raw_ = 0;
};

// Signed 32-bit encoder position latched by action 6 of the commander.
class RO_LatchedEncoderPosition : public RO_CommutationReading<0x200E, 2, 4> {
public:
    std::int32_t GetPosition() const { return static_cast<std::int32_t>(GetRaw()); }
};

// The electrical angle the drive works with, 1/65536 of a turn.
class RO_RotorAngle : public RO_CommutationReading<0x200E, 6, 2> {
public:
    double GetDegrees() const { return GetRaw() * 360.0 / 65536.0; }
};

class RO_CumulativeCommutationCounts : public RO_CommutationReading<0x200E, 9, 4> {
public:
    std::int32_t GetCounts() const { return static_cast<std::int32_t>(GetRaw()); }
};

// Signed fraction of the full-scale current, 14 fraction bits.
class RO_CurrentMeasuredLoop1 : public RO_CommutationReading<0x2010, 7, 2> {
public:
    double GetFraction() const { return static_cast<std::int16_t>(GetRaw()) / 16384.0; }
};

}  // namespace jov::motion::host::Messages
