#include "config/objects/FeedbackObjects.h"

#include "config/values/ArrayParameter.h"
#include "config/fields/FieldEditor_BitMap.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::config {

using namespace forms;

namespace {

int IncrEncoderCanOpenIndex(int objectId)
{
    switch (objectId) {
        case 124: return 0x2070;
        case 125: return 0x2072;
        default: return kNoCanOpenIndex;
    }
}

}  // namespace

FeedbackConfig::FeedbackConfig()
    : ConfigObject({.objectId = 66,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 15},
                    .canOpenIndex = 0x2032,
                    .stored = true})
{
    Add<U16>(5, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 1));               // resolver resolution
    Add<U16>(7, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 12));              // position interpolation
    Add<U16>(8, {0, 43});                                                         // encoder steps per sine period
    Add<U16>(9, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));           // secondary encoder interpolation
    Add<U16>(11, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 32));             // encoder emulation divide
    Add<FixedPoint>(12, {0, 43}, Signed(16, 14), 0, MakeNumericRange(0.0, 1.0));  // sine/cosine error window
    Add<U16>(13, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 2));              // encoder emulation mode
    Add<I32>(14, {0, 43});                                                        // position of the emulated index
    Add<U32>(15, {0, 43}, 0, MakeNumericRange<std::uint32_t>(0, 4294967295u));    // counts per emulated index
}

IncrEncoderMotorFdbkConfig::IncrEncoderMotorFdbkConfig(int objectId)
    : ConfigObject({.objectId = objectId,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {1, 43},
                    .canOpenIndex = IncrEncoderCanOpenIndex(objectId),
                    .stored = true})
{
    Add<U32>(0, {1, 43});
    Add<U32>(1, {1, 43}, 0, MakeNumericRange<std::uint32_t>(1, 1073741824));
    Add<FixedPoint>(2, {1, 43}, Unsigned(16, 8), 0, MakeNumericRange(1.0, 64.0));
    Add<FloatFixedPoint>(3, {1, 43}, Signed(16, 12));
    Add<FloatFixedPoint>(4, {1, 43}, Signed(16, 14));
    AddEach<U16>(5, 8, {1, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));
    Add<ArrayParameter<unsigned short, 8>>(9, {1, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));
    Add<FixedPoint>(10, {1, 43}, Signed(32, 16), 0, MakeNumericRange(0.0, 2147483648.0));
    Add<U16>(11, {1, 43}, 0, MakeNumericRange<std::uint16_t>(0, 2));
    Add<U16>(12, {1, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));
    Add<FloatFixedPoint>(13, {1, 43}, Signed(16, 14), 0, MakeNumericRange(0.0f, 65535.0f));
    AddEach<U16>(14, 15, {1, 43});
    // Parameters 16 and 17 exist at protocol indexes 2 to 4 and again from 22 on, not in between.
    Add<FixedPoint>(16, {22, 43}, Signed(16, 14), 0, MakeNumericRange(0.0, 1.0));
    Add<FixedPoint>(16, {2, 5}, Signed(16, 14), 0, MakeNumericRange(0.0, 1.0));
    Add<FixedPoint>(17, {2, 5}, Unsigned(16, 16), 0, MakeNumericRange(0.0, 360.0));
    Add<FixedPoint>(17, {22, 43}, Unsigned(16, 16), 0, MakeNumericRange(0.0, 360.0));
    Add<U16>(18, {22, 43});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(18, std::vector{0});
}

EncoderMemoryConfig::EncoderMemoryConfig()
    : ConfigObject({.objectId = 191, .access = ObjectAccess::WriteOnly, .versions = {37, 43}, .canOpenIndex = 0x207A})
{
    Add<U16>(0, {37, 43}, 1, MakeNumericRange<std::uint16_t>(0, 4));
    AddEach<U16>(1, 2, {37, 43}, 1);
}

}  // namespace jov::motion::drive::config::config
