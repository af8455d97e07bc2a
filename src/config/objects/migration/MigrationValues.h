#pragma once

#include "config/cache/CacheEditor.h"

#include <cstdint>
#include <optional>

namespace jov::motion::drive::config::migration {

/// The value of a parameter (element 0), or nothing when the editor cannot read it (the editor
/// reports that itself).
template <class T>
std::optional<T> Read(const CacheEditor& editor, int objectId, int parameterId)
{
    T value{};
    if (editor.getValue<T>(objectId, parameterId, value)) {
        return value;
    }
    return std::nullopt;
}

/// The value, or the seed when it cannot be read.
template <class T>
T ReadOr(const CacheEditor& editor, int objectId, int parameterId, T seed)
{
    editor.getValue<T>(objectId, parameterId, seed);
    return seed;
}

/// Writes a value; a refused value (validator, range) or a missing parameter is skipped, and the
/// conversion goes on.
template <class T>
void Write(CacheEditor& editor, int objectId, int parameterId, T value)
{
    editor.setValue<T>(objectId, parameterId, value);
}

/// Writes the source's value into the target when it can be read.
template <class T>
void CopyIfRead(const CacheEditor& source, int sourceObject, int sourceParameter, CacheEditor& target, int targetObject,
                int targetParameter)
{
    if (const auto value = Read<T>(source, sourceObject, sourceParameter)) {
        Write<T>(target, targetObject, targetParameter, *value);
    }
}

/// Writes the source's value, or the seed when it cannot be read.
template <class T>
void CopySeeded(const CacheEditor& source, int sourceObject, int sourceParameter, CacheEditor& target, int targetObject,
                int targetParameter, T seed)
{
    Write<T>(target, targetObject, targetParameter, ReadOr<T>(source, sourceObject, sourceParameter, seed));
}

/// Writes the seven values of a biquad stage that passes its input unchanged (gain, B0, B1, B2,
/// A1, A2 and the last value) into a current-parameters object.
void WritePassThroughFilter(CacheEditor& target, int objectId);

/// Rounds to the nearest integer, halves away from zero, and clamps into [lower, upper]: a value
/// that does not fit saturates, it never wraps. NaN gives lower.
double RoundAndClamp(double value, double lower, double upper);
std::uint16_t RoundToU16(double value);
std::int16_t RoundToI16(double value);
std::uint32_t RoundToU32(double value);

/// Volts per unit of the drive's bus-voltage representation: the power board's per-unit voltage
/// (object 25 parameter 45 before protocol index 7, parameter 55 from 7) in tenths of a volt.
/// 0 when it cannot be read or is 0; callers then leave the voltage alone.
double VoltageScale(const CacheEditor& editor, int protocolIndex);

/// The velocity-loop rate in hertz: half the servo rate (object 139 parameter 1, the servo period
/// in nanoseconds), 10 kHz up to protocol index 9 or when the period is 0 or cannot be read.
double VelocityLoopRate(const CacheEditor& editor, int protocolIndex);

}  // namespace jov::motion::drive::config::migration
