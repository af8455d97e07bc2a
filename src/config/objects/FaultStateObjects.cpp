#include "config/objects/FaultStateObjects.h"

#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::state {

using namespace forms;

FaultActivityState::FaultActivityState()
    : ConfigObject({.objectId = 58, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x209C})
{
    AddEach<U16>(0, 15, {0, 43});
    Add<Block>(16, {0, 43}, 96);
}

FaultCounterState::FaultCounterState()
    : ConfigObject({.objectId = 56, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2028})
{
    // Unsigned, so a counter with its top bit set still reads as a positive count.
    Add<CachedParameter_FixedPoint<long long>>(0, {0, 43}, Unsigned(48, 0));
    AddEach<U16>(1, 51, {0, 43});
    Add<U16>(52, {23, 43});
}

FaultPageState::FaultPageState()
    : ConfigObject({.objectId = 57, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x209B})
{
    Add<U16>(0, {0, 43});
}

FWState::FWState() : ConfigObject({.objectId = 33, .access = ObjectAccess::WriteOnly, .versions = {0, 43}})
{
    AddTargetVariant(kTargetRunMode, kRunModeBootloader);
    AddEach<U16>(0, 2, {0, 43});
    AddTargetVariantToEachParameter(kTargetRunMode, kRunModeBootloader);
}

}  // namespace jov::motion::drive::config::state
