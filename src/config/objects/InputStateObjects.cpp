#include "config/objects/InputStateObjects.h"

#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::state {

using namespace forms;

ADCState::ADCState()
    : ConfigObject({.objectId = 123, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2022})
{
    AddEach<U16>(0, 3, {0, 2});
    AddEach<U16>(4, 7, {2, 43});
}

AnalogInputState::AnalogInputState()
    : ConfigObject({.objectId = 12, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x201A})
{
    for (int first = 0; first <= 12; first += 4) {
        AddEach<U16>(first, first + 1, {10, 43});
        Add<FixedPoint>(first + 2, {0, 43}, Signed(16, 14));  // the input value, in every version
        Add<FixedPoint>(first + 3, {10, 43}, Signed(32, 30));
    }
}

AnalogOutputState::AnalogOutputState()
    : ConfigObject({.objectId = 5, .access = ObjectAccess::ReadOnly, .versions = {0, 20}, .canOpenIndex = 0x2025})
{
    AddEach<FixedPoint>(1, 2, {0, 43}, Signed(16, 14));
}

AuxCommandState::AuxCommandState()
    : ConfigObject({.objectId = 62, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x201C})
{
    Add<I32>(0, {0, 43});
    AddEach<I16>(1, 2, {0, 43});
}

AuxEncoderState::AuxEncoderState()
    : ConfigObject({.objectId = 98, .access = ObjectAccess::ReadOnly, .versions = {0, 20}, .canOpenIndex = 0x201E})
{
    AddEach<I32>(0, 1, {0, 43});
}

BiquadState::BiquadState()
    : ConfigObject({.objectId = 92, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2013})
{
    AddEach<I32>(0, 6, {0, 43});
    Add<I32>(7, {10, 43});
}

CammingState::CammingState()
    : ConfigObject({.objectId = 88, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2026})
{
    AddEach<I16>(0, 1, {0, 43});
    Add<I32>(2, {0, 43});
}

CaptureState::CaptureState()
    : ConfigObject({.objectId = 79, .access = ObjectAccess::ReadOnly, .versions = {0, 20}, .canOpenIndex = 0x2019})
{
    AddEach<I32>(0, 2, {0, 43});
}

CommutationState::CommutationState()
    : ConfigObject({.objectId = 10, .access = ObjectAccess::ReadOnly, .versions = {0, 1}, .canOpenIndex = 0x20FB})
{
    AddEach<I32>(0, 3, {0, 43});
}

CommutationFdbkSensorState::CommutationFdbkSensorState()
    : ConfigObject({.objectId = 129, .access = ObjectAccess::ReadOnly, .versions = {1, 43}, .canOpenIndex = 0x200E})
{
    AddEach<I32>(0, 2, {0, 43});
    AddEach<U16>(3, 5, {0, 43});
    AddEach<I16>(6, 7, {0, 43});
    AddEach<I32>(8, 11, {0, 43});
    AddEach<FixedPoint>(12, 15, {0, 43}, Signed(32, 22));
    AddEach<I16>(16, 17, {0, 43});
}

CurrentLoopState::CurrentLoopState()
    : ConfigObject({.objectId = 2,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2010,
                    .stored = true})
{
    // Up to protocol index 7.
    for (int first : {0, 4, 8}) {
        Add<FixedPoint>(first, {0, 8}, Signed(32, 16));
        AddEach<FixedPoint>(first + 1, first + 3, {0, 8}, Signed(16, 14));
    }
    Add<FixedPoint>(12, {0, 8}, Signed(32, 16));
    AddEach<FixedPoint>(13, 14, {0, 8}, Signed(16, 14));
    AddEach<U16>(15, 16, {0, 8});
    AddEach<FixedPoint>(17, 18, {0, 8}, Signed(32, 16));
    // From index 8 on.
    Add<FixedPoint>(19, {8, 43}, Signed(16, 14));  // present DQ current limit
    Add<FixedPoint>(20, {8, 43}, Signed(16, 14));  // DQ current rating
    AddEach<FixedPoint>(21, 23, {8, 43}, Signed(32, 16));
    AddEach<FixedPoint>(24, 26, {8, 43}, Signed(16, 14));
    Add<FixedPoint>(27, {8, 43}, Signed(32, 16));
    AddEach<FixedPoint>(28, 34, {8, 43}, Signed(16, 14));
    AddEach<FixedPoint>(35, 38, {8, 43}, Signed(32, 30));
    AddEach<FixedPoint>(39, 40, {8, 43}, Signed(16, 14));
    Add<FixedPoint>(41, {8, 43}, Signed(32, 16));
    AddEach<FixedPoint>(42, 44, {8, 43}, Signed(16, 14));
}

DeadbandState::DeadbandState()
    : ConfigObject({.objectId = 83, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2015})
{
    Add<FixedPoint>(0, {0, 43}, Signed(32, 16));
}

DigitalInputState::DigitalInputState()
    : ConfigObject({.objectId = 22, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2023})
{
    Add<U16>(0, {0, 43});
    AddEach<U16>(1, 5, {22, 43});
}

DigitalOutputState::DigitalOutputState()
    : ConfigObject({.objectId = 23, .access = ObjectAccess::ReadOnly, .versions = {1, 22}, .canOpenIndex = 0x2024})
{
    Add<U16>(0, {1, 22});
}

FeedbackSensorState::FeedbackSensorState()
    : ConfigObject({.objectId = 8, .access = ObjectAccess::ReadOnly, .versions = {0, 1}, .canOpenIndex = 0x200E})
{
    Add<I32>(0, {0, 43});
    Add<U32>(1, {0, 43});
    Add<I32>(2, {0, 43});
    Add<U16>(3, {0, 43});
}

MotionEngineState::MotionEngineState()
    : ConfigObject({.objectId = 110, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2029})
{
    Add<U16>(0, {0, 43});
    Add<U32>(1, {0, 43});
    AddEach<U16>(2, 3, {0, 43});
}

PLSState::PLSState()
    : ConfigObject({.objectId = 122, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2018})
{
    Add<I32>(0, {0, 43});
    AddEach<I16>(1, 2, {0, 43});
}

PositionLoopState::PositionLoopState()
    : ConfigObject({.objectId = 59, .access = ObjectAccess::ReadOnly, .versions = {0, 43}, .canOpenIndex = 0x2012})
{
    AddEach<I32>(0, 6, {0, 43});
}

}  // namespace jov::motion::drive::config::state
