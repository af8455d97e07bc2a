#include "config/objects/ControlObjects.h"

#include "config/fields/FieldEditor_BitMap.h"
#include "config/fields/FieldEditor_ControlVector.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::control {

using namespace forms;

AccessControl::AccessControl()
    : ConfigObject({.objectId = 69, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2007})
{
    AddEach<U16>(0, 1, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 255));
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(0, 0xf);
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(1, 0xf);
}

ActiveModeControl::ActiveModeControl()
    : ConfigObject({.objectId = 111, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20D1})
{
    AddEach<U16>(0, 1, {0, 17});
    Add<U32>(2, {17, 43});
    // Stays on parameter 0 in every version: from index 17 on, field access through it fails.
    AddFieldEditor<ModeEditor>(0);
}

AmplifierControl::AmplifierControl()
    : ConfigObject({.objectId = 19, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2001})
{
    Add<U16>(0, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 16383));
    Add<U16>(2, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 127));
    Add<U16>(1, {0, 43});
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(0, 0x3fff);
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(2, std::vector{0, 1, 2, 3, 5, 8});
}

FWBurnControl::FWBurnControl() : ConfigObject({.objectId = 34, .access = ObjectAccess::WriteOnly, .versions = {0, 43}})
{
    AddTargetVariant(kTargetRunMode, kRunModeBootloader);
    Add<U16>(0, {0, 43});
    AddTargetVariantToEachParameter(kTargetRunMode, kRunModeBootloader);
}

GearRatioControl::GearRatioControl()
    : ConfigObject({.objectId = 94,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2041,
                    .stored = true})
{
    Add<U16>(0, {0, 43}, 0, MakeNumericRange<std::uint16_t>(1, 65535));  // input count
    Add<I16>(1, {0, 43});                                                // output count
}

ModeControl::ModeControl()
    : ConfigObject({.objectId = 32, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2081})
{
    AddTargetVariant(kTargetRunMode, kAnyVariant);
    Add<U16>(0, {0, 43});
    Add<U32>(1, {0, 43});
    AddTargetVariantToEachParameter(kTargetRunMode, kAnyVariant);
}

MotionEngineControl::MotionEngineControl()
    : ConfigObject({.objectId = 109, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20C9})
{
    AddEach<U16>(0, 1, {0, 43});
}

RegisterControl::RegisterControl()
    : ConfigObject({.objectId = 52, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2045})
{
    AddEach<FixedPoint>(0, 3, {0, 43}, Signed(32, 16));
}

SeqProgramControl::SeqProgramControl()
    : ConfigObject({.objectId = 106, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20DD})
{
    Add<U32>(0, {0, 43});
}

StatusControl::StatusControl()
    : ConfigObject({.objectId = 28, .access = ObjectAccess::WriteOnly, .versions = {0, 43}, .canOpenIndex = 0x2003})
{
    AddEach<U16>(0, 5, {0, 43});
}

StatusHistoryControl::StatusHistoryControl()
    : ConfigObject({.objectId = 81, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2069})
{
    AddEach<U16>(0, 5, {0, 43});
}

UserMemoryControl::UserMemoryControl()
    : ConfigObject({.objectId = 102, .access = ObjectAccess::ReadWrite, .versions = {0, 17}, .canOpenIndex = 0x20DF})
{
    AddEach<U32>(0, 1, {0, 17});
}

WaveformControl::WaveformControl()
    : ConfigObject({.objectId = 46, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20C0})
{
    // Up to protocol index 8: one group.
    Add<U16>(0, {0, 9}, 1, MakeNumericRange<std::uint16_t>(0, 4));
    AddEach<U32>(1, 2, {0, 9}, 1);
    Add<DynamicFixedPoint>(3, {0, 9}, Unsigned(32, 18), 1);
    Add<DynamicFixedPoint>(4, {0, 9}, Signed(32, 16), 1);
    AddEach<FixedPoint>(5, 6, {0, 9}, Unsigned(32, 30), 1);
    // From index 9 on.
    Add<U16>(7, {9, 43}, 0, MakeNumericRange<std::uint16_t>(0, 4));
    Add<U16>(8, {9, 43});
    Add<I32>(9, {9, 43});
    Add<DynamicFixedPoint>(10, {9, 43}, Signed(32, 16));
    Add<U32>(11, {9, 43});
}

OperationMode::OperationMode()
    : ConfigObject({.objectId = 127, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2088})
{
    AddTargetVariant(kTargetRunMode, kAnyVariant);
    // Both checks span the whole type: they never refuse a value.
    Add<U16>(0, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));
    Add<U32>(1, {0, 43}, 0, MakeNumericRange<std::uint32_t>(0, 4294967295u));
    AddTargetVariantToEachParameter(kTargetRunMode, kAnyVariant);
}

}  // namespace jov::motion::drive::config::control

namespace jov::motion::drive::config::state {

using namespace forms;

ActiveModeState::ActiveModeState()
    : ConfigObject({.objectId = 112, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x20D3})
{
    AddEach<U16>(0, 3, {0, 43});
    AddFieldEditor<ModeEditor>(0);
    AddFieldEditor<BankActivation>(3);
}

}  // namespace jov::motion::drive::config::state
