#include "config/objects/StatusStateObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/fields/FieldEditor_ControlVector.h"
#include "config/objects/ParameterForms.h"

#include <array>
#include <vector>

namespace jov::motion::drive::config::state {

using namespace forms;

PowerBridgeState::PowerBridgeState()
    : ConfigObject({.objectId = 7, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x200F})
{
    Add<FixedPoint>(0, {0, 43}, Signed(16, 14));
    AddEach<FixedPoint>(5, 8, {0, 43}, Signed(16, 14));
    Add<FixedPoint>(4, {0, 43}, Signed(16, 14));
    AddEach<FixedPoint>(1, 3, {0, 43}, Signed(16, 14));
    AddEach<FixedPoint>(9, 13, {0, 43}, Signed(16, 14));
}

ProfilerState::ProfilerState()
    : ConfigObject({.objectId = 54, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2014})
{
    Add<FixedPoint>(0, {0, 43}, Signed(32, 16));
}

PVTQuickState::PVTQuickState()
    : ConfigObject({.objectId = 80, .access = ObjectAccess::ReadOnly, .versions = {1, 22}, .canOpenIndex = 0x200C})
{
    Add<U16>(0, {1, 22});
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 5, 8, 9, 10, 11, 12, 13, 14, 15});
}

PVTState::PVTState()
    : ConfigObject({.objectId = 67, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x201D})
{
    AddEach<U16>(0, 2, {0, 43});
    Add<U16>(3, {22, 43});  // the buffer status word
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(3, std::vector{0, 8, 9, 10, 11, 12, 13, 14, 15});
}

PWMAndDirState::PWMAndDirState() : ConfigObject({.objectId = 87, .access = ObjectAccess::ReadOnly, .versions = {0, 43}})
{
    AddEach<FixedPoint>(0, 1, {0, 43}, Signed(16, 14));
}

RedundantCurrentValuesState::RedundantCurrentValuesState()
    : ConfigObject({.objectId = 189, .access = ObjectAccess::ReadWrite, .versions = {3, 43}, .canOpenIndex = 0x20B3})
{
    AddTargetVariant(kTargetFeature, 0);
    AddEach<U16>(0, 3, {3, 43});
    Add<I16>(4, {3, 43});
    AddTargetVariantToEachParameter(kTargetFeature, 0);
}

SinCosEncoderState::SinCosEncoderState()
    : ConfigObject({.objectId = 85, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2027})
{
    AddEach<FixedPoint>(0, 2, {0, 43}, Signed(16, 14));
    AddEach<U16>(3, 5, {0, 43});
}

StatusHistoryState::StatusHistoryState()
    : ConfigObject({.objectId = 39, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2003})
{
    AddEach<U16>(0, 5, {0, 43});
}

StatusState::StatusState()
    : ConfigObject({.objectId = 13, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2002})
{
    // Words 0 to 5 and their editors also exist while the drive runs its boot-loader; word 6 does not.
    constexpr int kFirstApplicationOnlyWord = 6;
    AddTargetVariant(kTargetRunMode, kAnyVariant);
    AddEach<U16>(0, 6, {0, 43});
    AddParameterTargetVariant({0, 1, 2, 3, 4, 5}, kTargetRunMode, kAnyVariant);
    // The bits each word defines.
    constexpr std::array<unsigned short, 7> kDefinedBits{0x00FF, 0x007F, 0x3FFF, 0xFFFF, 0xF7FF, 0x1FFF, 0x000F};
    for (int word = 0; word < static_cast<int>(kDefinedBits.size()); ++word) {
        auto& editor = AddFieldEditor<FieldEditor_BitArray<unsigned short>>(word, kDefinedBits[word]);
        if (word < kFirstApplicationOnlyWord) {
            editor.AddTargetVariant(kTargetRunMode, kAnyVariant);
        }
    }
}

SummationState::SummationState()
    : ConfigObject({.objectId = 113, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2016})
{
    AddEach<I32>(0, 1, {0, 43});
}

TestI16State::TestI16State()
    : ConfigObject({.objectId = 9, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x20FA})
{
    AddEach<I16>(0, 7, {0, 43});
}

TestI32State::TestI32State() : ConfigObject({.objectId = 145, .access = ObjectAccess::ReadOnly, .versions = {0, 43}})
{
    AddEach<I32>(0, 3, {0, 43});
}

TestUInt16State::TestUInt16State()
    : ConfigObject({.objectId = 144, .access = ObjectAccess::ReadOnly, .versions = {0, 43}})
{
    AddEach<U16>(0, 7, {0, 43});
}

TestUInt32State::TestUInt32State()
    : ConfigObject({.objectId = 146, .access = ObjectAccess::ReadOnly, .versions = {0, 43}})
{
    AddEach<U32>(0, 3, {0, 43});
}

TemperatureState::TemperatureState()
    : ConfigObject({.objectId = 38, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2021})
{
    Add<FixedPoint>(0, {0, 43}, Signed(32, 16));
    Add<U16>(1, {0, 43});
    Add<I16>(2, {2, 43});
}

VelocityLoopState::VelocityLoopState()
    : ConfigObject({.objectId = 50, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2011})
{
    AddEach<FixedPoint>(0, 6, {0, 43}, Signed(32, 16));
}

BissCFeedbackState::BissCFeedbackState()
    : ConfigObject({.objectId = 138, .access = ObjectAccess::ReadOnly, .versions = {6, 43}, .canOpenIndex = 0x2075})
{
    Add<U32>(0, {6, 43});
    Add<I32>(1, {6, 43});
    Add<U32>(2, {6, 43});
    Add<U16>(3, {36, 43});
}

IncEnc1FeedbackState::IncEnc1FeedbackState()
    : ConfigObject({.objectId = 136, .access = ObjectAccess::ReadOnly, .versions = {6, 43}, .canOpenIndex = 0x2071})
{
    AddEach<I32>(0, 1, {6, 43});
}

IncEnc2FeedbackState::IncEnc2FeedbackState()
    : ConfigObject({.objectId = 137, .access = ObjectAccess::ReadOnly, .versions = {6, 43}, .canOpenIndex = 0x2073})
{
    AddEach<I32>(0, 1, {6, 43});
}

CANDigitalInputsState::CANDigitalInputsState()
    : ConfigObject({.objectId = 169, .access = ObjectAccess::ReadOnly, .versions = {10, 43}, .canOpenIndex = 0x60FD})
{
    Add<U32>(0, {10, 43});
}

CANDigitalOutputsState::CANDigitalOutputsState()
    : ConfigObject({.objectId = 168, .access = ObjectAccess::ReadOnly, .versions = {10, 43}, .canOpenIndex = 0x60FE})
{
    Add<U32>(0, {10, 43});
}

CurrentLoopCommutationValuesState::CurrentLoopCommutationValuesState()
    : ConfigObject({.objectId = 183, .access = ObjectAccess::ReadOnly, .versions = {2, 5}, .canOpenIndex = 0x201F})
{
    Add<FixedPoint>(0, {0, 43}, Signed(16, 14));
    AddEach<FixedPoint>(1, 3, {0, 43}, Signed(32, 16));
    AddEach<FixedPoint>(4, 6, {0, 43}, Signed(16, 14));
    Add<FixedPoint>(7, {0, 43}, Signed(32, 16));
    AddEach<FixedPoint>(8, 16, {0, 43}, Signed(16, 14));
    Add<FixedPoint>(17, {0, 43}, Signed(32, 16));
    AddEach<FixedPoint>(18, 20, {0, 43}, Signed(16, 14));
    AddEach<U16>(21, 24, {0, 43});
}

}  // namespace jov::motion::drive::config::state
