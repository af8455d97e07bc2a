#include "config/objects/AnalogInput_MotorFeedback_Config.h"

#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::config {

using namespace forms;

AnalogInput_MotorFeedback_Config::AnalogInput_MotorFeedback_Config()
    : ConfigObject({.objectId = 150, .access = ObjectAccess::ReadWrite, .versions = {15, 43}})
{
    Add<U32>(0, {15, 43});  // commutation word
    Add<I32>(1, {15, 43}, 0, MakeNumericRange<std::int32_t>(0, 1073741824));
    Add<FixedPoint>(2, {15, 43}, Unsigned(16, 8), 0, MakeNumericRange(0.0, 64.0));
    Add<FixedPoint>(3, {15, 43}, Signed(16, 12));
    Add<FixedPoint>(4, {15, 43}, Signed(16, 14));
    Add<FixedPoint>(5, {15, 43}, Unsigned(16, 16), 0, MakeNumericRange(0.0, 360.0));
    AddEach<U16>(6, 7, {15, 43});
    AddEach<FixedPoint>(8, 9, {15, 43}, Signed(16, 14), 1, MakeNumericRange(-1.0, 1.0));  // one group
    Add<U16>(10, {15, 43});
    Add<I32>(11, {15, 43}, 2, MakeNumericRange<std::int32_t>(-2147483647, 2147483647));  // 11 and 12: one group
    Add<I32>(12, {15, 43}, 2, MakeNumericRange<std::int32_t>(0, 2147483647));
    Add<FixedPoint>(13, {15, 43}, Signed(32, 30), 0, MakeNumericRange(0.0, 1.0));
    Add<FixedPoint>(14, {22, 43}, Signed(16, 14), 0, MakeNumericRange(0.0, 1.0));
}

}  // namespace jov::motion::drive::config::config
