#pragma once

// Short names for the parameter forms, so that a configuration-object constructor reads like the
// object's parameter table: one line per parameter (or run of ids), value type first.
// Included by the catalogue's source files only.
//
// Every object class is declared the same way: a default-constructible ConfigObject subclass
// without members (in the header of its group), whose constructor, in this order,
//   1. passes the object's declaration (id, access, versions, CANopen index, stored, data object);
//   2. adds the object's own target-variant rules (AddTargetVariant);
//   3. adds the parameters in list order (Add, AddEach), each with its versions, then its form's
//      arguments (format, group key, validator); list order decides the word layout;
//   4. adds the parameters' target-variant rules (AddParameterTargetVariant,
//      AddTargetVariantToEachParameter);
//   5. adds the field editors (AddFieldEditor).
// Then the class takes its place in ConfigObjectCatalogue.cpp.

#include "config/values/CachedParameter_Block.h"
#include "config/values/CachedParameter_FixedPoint.h"
#include "config/values/CachedParameter_Native.h"
#include "config/values/CachedParameter_Text.h"
#include "config/values/FixedPointFormat.h"
#include "config/values/ParamValidator.h"

#include <cstdint>

namespace jov::motion::drive::config::forms {

// Native values: the cache words are the value's own bytes.
using U16 = CachedParameter_Native<std::uint16_t>;
using I16 = CachedParameter_Native<std::int16_t>;
using U32 = CachedParameter_Native<std::uint32_t>;
using I32 = CachedParameter_Native<std::int32_t>;
using U64 = CachedParameter_Native<std::uint64_t>;
using Float = CachedParameter_Native<float>;
using Double = CachedParameter_Native<double>;

/// A real value held as a fixed-point integer of the format given.
using FixedPoint = CachedParameter_FixedPoint<double>;
/// The same with a single-precision value.
using FloatFixedPoint = CachedParameter_FixedPoint<float>;
/// A fixed-point real whose format the caller replaces at run time.
using DynamicFixedPoint = CachedParameter_FixedPoint_Dynamic;
/// Arguments: id, versions, word count[, group key].
using Text = CachedParameter_Text;
using Block = CachedParameter_Block;

inline const FixedPointFormat& Signed(int totalBits, int fractionBits)
{
    return FixedPointFormat::Get(true, totalBits, fractionBits);
}
inline const FixedPointFormat& Unsigned(int totalBits, int fractionBits)
{
    return FixedPointFormat::Get(false, totalBits, fractionBits);
}

/// 0 up to the format's largest value: a fixed-point value that must not be negative.
inline std::unique_ptr<ParamValidator<double>> NotNegative(const FixedPointFormat& format)
{
    return MakeFxPtRange(0.0, format.GetMaximum(), format);
}

}  // namespace jov::motion::drive::config::forms
