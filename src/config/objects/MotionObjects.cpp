#include "config/objects/MotionObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/fields/FieldEditor_ControlVector.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::config {

using namespace forms;

HomingConfig::HomingConfig()
    : ConfigObject({.objectId = 63,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x203A,
                    .stored = true})
{
    AddEach<FixedPoint>(0, 1, {0, 43}, Signed(32, 16));  // speeds searching for the switch and for zero
    Add<U16>(2, {0, 43}, 0,
             MakeEnum({254, 255, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 17,
                       18,  19,  20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 34, 35}));  // homing method
    Add<FixedPoint>(3, {0, 43}, Unsigned(32, 32));                                           // acceleration
    Add<FixedPoint>(4, {23, 43}, Unsigned(32, 32));                                          // backoff distance
}

JoggingConfig::JoggingConfig()
    : ConfigObject({.objectId = 115,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x203E,
                    .stored = true})
{
    // Maximum acceleration and deceleration, the speeds of jogs 0 to 3.
    AddEach<FixedPoint>(0, 5, {0, 43}, Signed(32, 16));
}

MotionEngineConfig::MotionEngineConfig()
    : ConfigObject({.objectId = 108,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x20C8,
                    .stored = true})
{
    Add<U16>(0, {0, 43});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 3, 5, 9, 10});
}

JerkLimitVelProfilerConfig::JerkLimitVelProfilerConfig()
    : ConfigObject({.objectId = 177,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {22, 43},
                    .canOpenIndex = 0x2243,
                    .stored = true})
{
    for (int first : {0, 4}) {
        Add<U16>(first, {22, 43}, 0, MakeNumericRange<std::uint16_t>(0, 20000));  // jerk time
        AddEach<U32>(first + 1, first + 2, {22, 43});                             // positive, negative acceleration
        Add<U32>(first + 3, {22, 43}, 0, MakeNumericRange<std::uint32_t>(0, 268435456));  // velocity
    }
}

PositionLimitsConfig::PositionLimitsConfig()
    : ConfigObject({.objectId = 60,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2039,
                    .stored = true})
{
    Add<I32>(0, {0, 43});         // preset position
    AddEach<I32>(1, 2, {0, 20});  // home position, upper measured position limit
    Add<I32>(2, {20, 43}, 1);
    Add<I32>(3, {0, 20});  // lower measured position limit
    Add<I32>(3, {20, 43}, 1);
    // In-home-position, in-position and following-error windows.
    AddEach<I32>(4, 6, {0, 43}, 0, MakeNumericRange<std::int32_t>(0, 2147483647));
    Add<I32>(7, {0, 20});  // upper target position limit
    Add<I32>(7, {20, 43}, 2);
    Add<I32>(8, {0, 20});  // lower target position limit
    Add<I32>(8, {20, 43}, 2);
    Add<U16>(9, {0, 43});   // position limits control
    Add<I32>(10, {0, 43});  // integrator decay window
}

PositionLoopConfig::PositionLoopConfig()
    : ConfigObject({.objectId = 1,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 24},
                    .canOpenIndex = 0x2038,
                    .stored = true})
{
    // Gain set 0: proportional, integral, derivative, velocity and acceleration feed-forward gains.
    Add<FixedPoint>(0, {0, 43}, Signed(32, 32), 0, NotNegative(Signed(32, 32)));
    Add<FixedPoint>(1, {0, 43}, Signed(32, 41), 0, NotNegative(Signed(32, 41)));
    AddEach<FixedPoint>(2, 4, {0, 43}, Signed(32, 28), 0, NotNegative(Signed(32, 28)));
    Add<U16>(5, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 3));               // feedback direction
    Add<FixedPoint>(6, {0, 43}, Signed(32, 16), 0, NotNegative(Signed(32, 16)));  // integrator decay rate
    // Gain set 1.
    Add<FixedPoint>(7, {0, 43}, Signed(32, 32), 0, NotNegative(Signed(32, 32)));
    Add<FixedPoint>(8, {0, 43}, Signed(32, 41), 0, NotNegative(Signed(32, 41)));
    AddEach<FixedPoint>(9, 11, {0, 43}, Signed(32, 28), 0, NotNegative(Signed(32, 28)));
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(5, 0x3);
}

}  // namespace jov::motion::drive::config::config
