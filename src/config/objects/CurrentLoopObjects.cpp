#include "config/objects/CurrentLoopObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::config {

using namespace forms;

namespace {

/// The current-limiting control word: the same codes in both objects that carry it.
std::unique_ptr<ParamValidator<unsigned short>> MakeCurrentLimitingControlCheck()
{
    return MakeEnum({0, 1, 2, 4, 3, 5, 6, 7});
}

}  // namespace

CurrentLoopConfig::CurrentLoopConfig()
    : ConfigObject({.objectId = 3,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 22},
                    .canOpenIndex = 0x2034,
                    .stored = true})
{
    // The sensor modes and the valid Hall-sensor masks of the commutation set-up.
    const std::vector<unsigned short> sensorModes{0,  1,  2,  3,  4,  5,  6,  7,  8,  16, 17, 18,
                                                  19, 20, 21, 22, 23, 32, 33, 34, 35, 36, 37, 38,
                                                  39, 48, 49, 50, 51, 52, 53, 54, 55, 64, 65};
    const std::vector<unsigned short> hallSensorMasks{63,  95,  111, 119, 123, 125, 126, 159, 175, 182,
                                                      187, 189, 190, 207, 215, 219, 221, 222, 231, 235,
                                                      237, 238, 243, 245, 246, 249, 250, 252, 255};

    Add<FixedPoint>(0, {17, 43}, Signed(16, 14));       // nominal bus voltage
    AddEach<FixedPoint>(1, 2, {0, 43}, Signed(16, 9));  // torque loop gains
    // Limits, up to protocol index 16.
    AddEach<FixedPoint>(3, 4, {0, 17}, Signed(16, 14));    // torque target offset, peak current limit
    Add<U16>(5, {0, 17});                                  // peak current hold time
    Add<FixedPoint>(6, {0, 17}, Signed(16, 14));           // continuous current limit
    Add<U16>(7, {0, 17});                                  // peak to continuous transition time
    AddEach<FixedPoint>(8, 9, {17, 43}, Signed(16, 9));    // flux-axis (Id) loop gains
    AddEach<FixedPoint>(10, 11, {0, 43}, Signed(32, 16));  // flux reference gains
    // Induction-motor data, up to protocol index 4.
    AddEach<FixedPoint>(12, 13, {0, 5}, Signed(16, 14));  // rated line current, no-load magnetisation current
    Add<I16>(14, {0, 5});                                 // rated line frequency
    AddEach<U16>(15, 16, {0, 5});                         // rated rotor base speed, field-weakening threshold
    // Commutation set-up, protocol index 0 only.
    Add<U16>(17, {0, 1}, 0, MakeEnum({0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14}));  // motor type
    Add<U16>(18, {0, 1}, 0, MakeEnum({0, 1, 2, 3, 4, 5}));                               // auxiliary commutation mode
    Add<U16>(19, {0, 1}, 0, MakeEnum({0, 1, 2, 3}));                                     // encoder direction
    Add<U16>(20, {0, 1}, 0, std::make_unique<ParamValidator_Enum<unsigned short>>(sensorModes));
    Add<I32>(21, {0, 1});          // encoder counts per electrical cycle
    AddEach<U16>(22, 29, {0, 1});  // Hall and index sensor angles, adjustments
    Add<I16>(30, {0, 1});          // counts per cycle adjustment
    Add<U16>(31, {0, 1}, 0, std::make_unique<ParamValidator_Enum<unsigned short>>(hallSensorMasks));
    AddEach<U16>(32, 39, {0, 1});                                    // Hall angles 1 to 8
    Add<U16>(40, {0, 1}, 0, MakeNumericRange<std::uint16_t>(0, 3));  // phase-detect control
    // Limits, up to protocol index 16.
    Add<I16>(41, {0, 17});  // phase offset
    Add<U16>(42, {0, 17}, 0, MakeCurrentLimitingControlCheck());
    Add<FixedPoint>(43, {0, 17}, Signed(32, 16));  // torque at command window

    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(17, std::vector{0, 2, 3, 4, 5});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(20, std::vector{0, 1, 2, 3, 4, 6, 7});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(19, std::vector{0, 1, 2});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(42, std::vector{0, 1, 2, 3});
}

CurrentLoopLimitsConfig::CurrentLoopLimitsConfig()
    : ConfigObject({.objectId = 11,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {17, 43},
                    .canOpenIndex = 0x2035,
                    .stored = true})
{
    Add<U16>(0, {17, 43}, 0, MakeCurrentLimitingControlCheck());
    AddEach<FixedPoint>(1, 2, {17, 43}, Signed(16, 14), 1);  // peak and continuous current limit
    AddEach<U16>(3, 4, {17, 43});                            // peak hold time, peak to continuous transition time
    Add<FixedPoint>(5, {17, 43}, Signed(16, 14));            // torque at command window
    Add<U16>(6, {17, 43});                                   // command qualification time
    Add<FixedPoint>(7, {17, 43}, Signed(16, 14));            // torque target offset
    Add<I16>(8, {17, 43});                                   // commutation offset
    // From protocol index 28: the torque-producing current limits of both configurations and the
    // user's current slew-rate limit.
    AddEach<FixedPoint>(9, 10, {28, 43}, Unsigned(16, 14), 0, MakeNumericRange(0.0, 1.0));
    Add<FixedPoint>(11, {28, 43}, Unsigned(16, 14), 0, MakeNumericRange(0.0, 2.0));

    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 1, 2, 3});
}

}  // namespace jov::motion::drive::config::config
