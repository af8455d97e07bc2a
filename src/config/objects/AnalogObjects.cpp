#include "config/objects/AnalogObjects.h"

#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::config {

using namespace forms;

AnalogInputConfig::AnalogInputConfig()
    : ConfigObject({.objectId = 21,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2044,
                    .stored = true})
{
    // Up to protocol index 9: an offset and a scale factor per input, for configurations 0 and 1.
    for (int id = 0; id <= 14; id += 2) {
        Add<FixedPoint>(id, {0, 10}, Signed(16, 14));
        Add<I32>(id + 1, {0, 10});
    }
    // From index 10 on: a block of eleven parameters per input and configuration, block k for input
    // k / 2 + 1 and configuration k mod 2. The four thresholds and the two output limits of a block
    // each travel as one group.
    for (int k = 0; k < 8; ++k) {
        const int first = 16 + 11 * k;
        Add<U16>(first, {10, 43});                                                       // configuration word
        AddEach<FixedPoint>(first + 1, first + 4, {10, 43}, Signed(16, 14), 2 * k + 1);  // input thresholds
        AddEach<I32>(first + 5, first + 6, {10, 43}, 2 * k + 2);                         // output limits
        Add<FixedPoint>(first + 7, {10, 43}, Signed(32, 30));                            // filter coefficient
        Add<U16>(first + 8, {10, 43});                                                   // deadband type
        AddEach<FixedPoint>(first + 9, first + 10, {10, 43}, Signed(16, 14));            // deadband width, set point
    }
}

AnalogOutputConfig::AnalogOutputConfig()
    : ConfigObject({.objectId = 20,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 17},
                    .canOpenIndex = 0x205C,
                    .stored = true})
{
    for (int first : {0, 5}) {
        AddEach<U16>(first, first + 1, {0, 43});  // source selection, lower and upper word
        Add<FixedPoint>(first + 2, {0, 43}, Signed(16, 14), 0, MakeFxPtRange(-1.0, 1.0, Signed(16, 14)));  // offset
        Add<FixedPoint>(first + 3, {0, 43}, Signed(32, 14));                                               // gain
        Add<U16>(first + 4, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 15));  // right shift
    }
}

}  // namespace jov::motion::drive::config::config
