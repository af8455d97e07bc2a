#include "config/objects/ProfilerObjects.h"

#include "config/fields/FieldEditor_ControlVector.h"
#include "config/objects/ParameterForms.h"

#include <cmath>

namespace jov::motion::drive::config::config {

using namespace forms;

ProfilerConfig::ProfilerConfig()
    : ConfigObject({.objectId = 55,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x203C,
                    .stored = true})
{
    const FixedPointFormat& change = Unsigned(48, 32);
    const FixedPointFormat& velocity = Signed(64, 32);
    const FixedPointFormat& acceleration = Signed(32, 27);
    // For configuration 0 and then 1: positive target with positive change, positive target with
    // negative change, negative target with negative change, negative target with positive change.
    AddEach<FixedPoint>(0, 7, {0, 43}, change, 0, NotNegative(change));
    for (int first : {8, 11}) {
        // S-curve velocity, acceleration and deceleration limits of one configuration.
        Add<FixedPoint>(first, {0, 43}, velocity, 0, NotNegative(velocity));
        AddEach<FixedPoint>(first + 1, first + 2, {0, 43}, acceleration, 0, MakeFxPtRange(0.0, 2.0, acceleration));
    }
    AddEach<U16>(14, 15, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 15));  // jerk smoothing
}

PVTConfig::PVTConfig()
    : ConfigObject({.objectId = 64,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2048,
                    .stored = true})
{
    Add<U16>(0, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 15));  // minimum points in the buffer
    Add<U16>(1, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 15));  // input mode
    AddFieldEditor<FieldEditor_BitArray<unsigned short>>(1, 0xF);
}

StopConfig::StopConfig()
    : ConfigObject({.objectId = 68,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2062,
                    .stored = true})
{
    const FixedPointFormat& limit = Signed(32, 32);
    AddEach<U16>(0, 1, {0, 43});  // delays after applying and before disengaging the brakes
    // Quick-stop deceleration limits (position and velocity modes) and the stop jerk limit of the
    // torque mode: at least one step of the format.
    AddEach<FixedPoint>(2, 4, {0, 43}, limit, 0, MakeFxPtRange(limit.GetResolution(), limit.GetMaximum(), limit));
}

HomeOffsetConfig::HomeOffsetConfig()
    : ConfigObject({.objectId = 175,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {20, 43},
                    .canOpenIndex = 0x607C,
                    .stored = true})
{
    Add<I32>(0, {0, 43});
}

CommutationCommanderConfig::CommutationCommanderConfig()
    : ConfigObject({.objectId = 133, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20F0})
{
    Add<U16>(0, {6, 43});
    Add<U16>(1, {1, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));
    Add<FixedPoint>(2, {1, 43}, Signed(16, 14), 0, MakeNumericRange(0.0, std::ldexp(1.0, 16) - 1.0));
    Add<FixedPoint>(3, {1, 43}, Signed(32, 16), 0, MakeNumericRange(-std::ldexp(1.0, 31), std::ldexp(1.0, 31)));
    Add<U32>(4, {6, 43});
    Add<I32>(5, {6, 43});
}

PWMAndDirConfig::PWMAndDirConfig()
    : ConfigObject({.objectId = 86,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 17},
                    .canOpenIndex = 0x2042,
                    .stored = true})
{
    const FixedPointFormat& offset = Signed(16, 14);
    Add<U16>(0, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 3));  // configuration
    for (int first : {1, 3}) {
        Add<FixedPoint>(first, {0, 43}, offset, 0, MakeFxPtRange(-1.0, 1.0, offset));  // input offset
        Add<I32>(first + 1, {0, 43});                                                  // input scale factor
    }
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(0, 0x3);
}

}  // namespace jov::motion::drive::config::config
