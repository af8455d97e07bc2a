#include "config/objects/LoopObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/fields/FieldEditor_ControlVector.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::config {

using namespace forms;

VelocityLoopConfig::VelocityLoopConfig()
    : ConfigObject({.objectId = 31,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 22},
                    .canOpenIndex = 0x2036,
                    .stored = true})
{
    Add<U16>(0, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 3));               // feedback direction
    Add<FixedPoint>(1, {0, 43}, Signed(32, 30), 0, NotNegative(Signed(32, 30)));  // feedback filter coefficient
    // Gain set 0: proportional, integral, derivative, acceleration feed-forward; the decay rate.
    Add<FixedPoint>(2, {0, 43}, Signed(32, 16), 0, NotNegative(Signed(32, 16)));
    Add<FixedPoint>(3, {0, 43}, Signed(32, 32), 0, NotNegative(Signed(32, 32)));
    AddEach<FixedPoint>(4, 6, {0, 43}, Signed(32, 16), 0, NotNegative(Signed(32, 16)));
    // Gain set 1.
    Add<FixedPoint>(7, {0, 43}, Signed(32, 16), 0, NotNegative(Signed(32, 16)));
    Add<FixedPoint>(8, {0, 43}, Signed(32, 32), 0, NotNegative(Signed(32, 32)));
    AddEach<FixedPoint>(9, 10, {0, 43}, Signed(32, 16), 0, NotNegative(Signed(32, 16)));
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(0, 0x3);
}

VelocityLimitsConfig::VelocityLimitsConfig()
    : ConfigObject({.objectId = 51,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 22},
                    .canOpenIndex = 0x2037,
                    .stored = true})
{
    const FixedPointFormat& velocity = Signed(32, 16);
    Add<FixedPoint>(0, {0, 43}, velocity, 0, NotNegative(velocity));         // motor over-speed limit
    AddEach<FixedPoint>(1, 2, {0, 17}, velocity, 0, NotNegative(velocity));  // zero-speed, at-speed limits
    AddEach<FixedPoint>(3, 4, {0, 43}, velocity, 0, NotNegative(velocity));  // following-error, positive limits
    Add<FixedPoint>(5, {0, 43}, velocity, 0, MakeFxPtRange(velocity.GetMinimum(), 0.0, velocity));  // negative limit
    Add<FixedPoint>(6, {0, 43}, velocity, 0, NotNegative(velocity));  // integrator decay window
}

VelocityLoopConfig2::VelocityLoopConfig2()
    : ConfigObject({.objectId = 179,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {22, 43},
                    .canOpenIndex = 0x2235,
                    .stored = true})
{
    for (int first : {0, 5}) {
        Add<FixedPoint>(first, {0, 43}, Signed(32, 16));       // gain
        Add<FixedPoint>(first + 1, {0, 43}, Signed(32, 32));   // cutoff
        Add<FixedPoint>(first + 2, {22, 24}, Signed(32, 16));  // derivative gain
        Add<FixedPoint>(first + 3, {24, 43}, Signed(32, 16));  // derivative cutoff
        Add<FixedPoint>(first + 4, {0, 43}, Signed(32, 16));   // acceleration feed-forward
    }
}

VelocityLimitsConfig2::VelocityLimitsConfig2()
    : ConfigObject({.objectId = 180,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {22, 43},
                    .canOpenIndex = 0x2236,
                    .stored = true})
{
    constexpr std::uint32_t kVelocityLimit = std::uint32_t{1} << 28;
    Add<U16>(0, {0, 43});                                                         // configuration control
    Add<FixedPoint>(1, {0, 43}, Signed(32, 30), 0, NotNegative(Signed(32, 30)));  // feedback filter coefficient
    Add<FixedPoint>(2, {0, 43}, Signed(32, 16));                                  // integrator decay rate
    // Over-speed limit, following-error window, positive and negative target velocity limits.
    AddEach<U32>(3, 6, {0, 43}, 0, MakeNumericRange<std::uint32_t>(0, kVelocityLimit));
    Add<U32>(7, {0, 43});  // integrator decay window
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 1});
}

CurrentLoopConfig2::CurrentLoopConfig2()
    : ConfigObject({.objectId = 178,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {22, 43},
                    .canOpenIndex = 0x2231,
                    .stored = true})
{
    Add<FixedPoint>(0, {22, 43}, Signed(16, 14));  // nominal bus voltage
    for (int first : {1, 3}) {
        Add<FixedPoint>(first, {22, 43}, Signed(16, 9));         // loop gain
        Add<FixedPoint>(first + 1, {22, 43}, Unsigned(16, 16));  // loop cutoff
    }
    Add<FixedPoint>(5, {22, 43}, Signed(32, 16));  // flux Kp
    Add<FixedPoint>(6, {22, 43}, Signed(32, 22));  // flux Ki
}

PositionLoopConfig2::PositionLoopConfig2()
    : ConfigObject({.objectId = 187,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {24, 43},
                    .canOpenIndex = 0x2238,
                    .stored = true})
{
    // Gain set 0: gain, cutoff, dampening, velocity and acceleration feed-forward.
    AddEach<FixedPoint>(0, 2, {0, 43}, Signed(32, 32));
    AddEach<FixedPoint>(3, 4, {0, 43}, Signed(32, 28));
    Add<U16>(5, {0, 43});                         // feedback direction
    Add<FixedPoint>(6, {0, 43}, Signed(32, 16));  // integrator decay rate
    // Gain set 1.
    AddEach<FixedPoint>(7, 9, {0, 43}, Signed(32, 32));
    AddEach<FixedPoint>(10, 11, {0, 43}, Signed(32, 28));
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(5, std::vector{0, 1});
}

ActiveIqTargetLimitsConfig::ActiveIqTargetLimitsConfig()
    : ConfigObject({.objectId = 182, .access = ObjectAccess::ReadWrite, .versions = {2, 5}, .canOpenIndex = 0x20C2})
{
    AddEach<FixedPoint>(0, 2, {0, 43}, Signed(16, 14));
    // The object itself carries no run-mode rule, so a drive in its boot-loader still lacks it.
    AddTargetVariantToEachParameter(kTargetRunMode, kAnyVariant);
}

CurrentLoopTestConfig::CurrentLoopTestConfig()
    : ConfigObject({.objectId = 140, .access = ObjectAccess::WriteOnly, .versions = {8, 43}, .canOpenIndex = 0x20C1})
{
    AddEach<U16>(0, 1, {0, 43});
    Add<FixedPoint>(2, {8, 43}, Unsigned(16, 14), 1);
    Add<FixedPoint>(3, {8, 43}, Signed(16, 14), 1);
    Add<U16>(4, {8, 43}, 1);
    AddEach<U16>(5, 6, {8, 43}, 2);
    AddEach<U16>(7, 8, {0, 43});
}

ACInductionConfig::ACInductionConfig()
    : ConfigObject({.objectId = 131,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x202F,
                    .stored = true})
{
    AddEach<FixedPoint>(0, 1, {5, 43}, Signed(16, 14), 1);  // rated line current, no-load current
    Add<I16>(2, {5, 43}, 2);                                // rated line frequency
    AddEach<U16>(3, 4, {5, 43}, 2);                         // rated no-load speed, field-weakening speed
    AddTargetVariantToEachParameter(kTargetRunMode, kAnyVariant);
}

}  // namespace jov::motion::drive::config::config
