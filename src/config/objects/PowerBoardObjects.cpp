#include "config/objects/PowerBoardObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::config {

using namespace forms;

PowerBoardConfig::PowerBoardConfig()
    : ConfigObject({.objectId = 25,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {0, 43},
                    .canOpenIndex = 0x20D8,
                    .stored = true})
{
    // Up to protocol index 6.
    Add<U16>(0, {0, 7});              // data structure id
    AddEach<Text>(1, 5, {0, 7}, 16);  // name, version, serial number, build date and time
    AddEach<U16>(6, 8, {0, 7});       // rated, under- and over-voltage
    Add<U32>(9, {0, 7});              // bus voltage measurement gain
    Add<I32>(10, {0, 7});             // bus voltage measurement offset
    AddEach<U16>(11, 15, {0, 7});     // current ratings, times and over-current level
    AddEach<U32>(16, 18, {0, 7});     // current measurement gains A, B, C
    AddEach<U16>(19, 30, {0, 7});
    Add<I16>(31, {0, 7});  // temperature offset
    AddEach<U16>(32, 34, {0, 7});
    Add<FixedPoint>(35, {0, 7}, Unsigned(32, 16));
    AddEach<U16>(36, 43, {0, 7});
    Add<U32>(44, {0, 7});  // bus current measurement gain
    Add<U16>(45, {1, 7});  // per-unit voltage
    // From protocol index 7 on.
    Add<U16>(46, {7, 43});          // power board map
    Add<Text>(47, {7, 43}, 25, 1);  // build data: name, version, serial number, date, time
    Add<Text>(48, {7, 43}, 4, 1);
    Add<Text>(49, {7, 43}, 8, 1);
    AddEach<Text>(50, 51, {7, 43}, 4, 1);
    AddEach<U16>(52, 55, {7, 43}, 2);  // bus voltage data
    Add<U16>(56, {7, 43});             // current sense bit field
    AddEach<U16>(57, 62, {7, 43}, 3);  // phase current data
    AddEach<U16>(63, 64, {7, 43}, 4);  // commutation frequency data
    AddEach<U16>(65, 68, {7, 43}, 5);  // PWM period data
    AddEach<U16>(69, 78, {7, 43}, 6);  // current rating data: five pairs of PWM period and rating
    AddEach<U16>(79, 82, {7, 43}, 7);  // shunt regulator data
    AddEach<U16>(83, 85, {7, 43}, 8);  // thermal limit data
    Add<U16>(86, {23, 43}, 8, MakeNumericRange<std::uint16_t>(0, 36000));  // thermal limit time constant
    Add<U16>(87, {7, 43});                                                 // load filter efficiency
    Add<U32>(88, {28, 43});                                                // current slew rate
}

NewControlBoardConfig::NewControlBoardConfig()
    : ConfigObject({.objectId = 152, .access = ObjectAccess::ReadWrite, .versions = {1, 43}, .canOpenIndex = 0x208B})
{
    AddTargetVariant(kTargetRunMode, kAnyVariant);
    AddEach<U16>(0, 4, {0, 43});
    Add<Text>(5, {0, 43}, 25);
    AddEach<Text>(6, 9, {0, 43}, 5);
    AddEach<U16>(10, 11, {0, 43});
    Add<Block>(12, {0, 43}, 3);
    Add<Text>(13, {0, 43}, 25);
    AddEach<Text>(14, 17, {0, 43}, 5);
    AddEach<I16>(18, 35, {0, 43});
    AddEach<U16>(36, 39, {0, 43});
    Add<Block>(40, {0, 43}, 133);
    Add<U16>(41, {0, 43});
    AddTargetVariantToEachParameter(kTargetRunMode, kAnyVariant);
}

HardwareDefaultValuesConfig::HardwareDefaultValuesConfig()
    : ConfigObject({.objectId = 148, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2080})
{
    AddEach<U16>(0, 2, {0, 43});
}

PowerUpConfig::PowerUpConfig()
    : ConfigObject({.objectId = 42,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2008,
                    .stored = true})
{
    Add<U16>(0, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 31));    // start-up sequence control
    Add<U16>(1, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 1));     // phase detection at start-up
    Add<U16>(2, {17, 43}, 0, MakeNumericRange<std::uint16_t>(0, 1));    // real-time trigger
    Add<U16>(3, {23, 43}, 0, MakeNumericRange<std::uint16_t>(0, 127));  // crash-stop detection
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 1, 2, 3, 4, 5});
    AddFieldEditor<RTTEditor>(2);
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(3, std::vector{0, 1, 2, 3, 4, 5, 6, 7});
}

ServoTimingState::ServoTimingState()
    : ConfigObject({.objectId = 139,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {8, 43},
                    .canOpenIndex = 0x2051,
                    .stored = true})
{
    AddEach<U16>(0, 2, {8, 43});  // active PWM period, active servo period, lock status
    AddEach<I32>(3, 4, {8, 43});  // phase difference, filtered phase error
}

ServoTimingConfig::ServoTimingConfig()
    : ConfigObject({.objectId = 149,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {15, 43},
                    .canOpenIndex = 0x2050,
                    .stored = true})
{
    Add<U32>(0, {15, 43});            // PWM configuration
    AddEach<I32>(1, 2, {15, 43}, 1);  // timing reference period and zero offset
    AddFieldEditor<PWMEditor>(0);
}

}  // namespace jov::motion::drive::config::config
