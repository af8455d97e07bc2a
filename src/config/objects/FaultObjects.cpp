#include "config/objects/FaultObjects.h"

#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::config {

using namespace forms;

FaultActionConfig::FaultActionConfig()
    : ConfigObject({.objectId = 40,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2065,
                    .stored = true})
{
    // Action codes 0 to 11; events that only report allow 0 alone. Each parameter holds its own
    // validator instance.
    AddEach<U16>(0, 2, {0, 43}, 0, MakeEnum({1, 4, 8, 9, 10, 11}));
    Add<U16>(3, {0, 43}, 0, MakeEnum({0, 1, 4, 8, 9, 10, 11}));
    Add<U16>(4, {0, 43}, 0, MakeEnum({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    AddEach<U16>(5, 6, {0, 43}, 0, MakeEnum({0, 1, 4, 5, 6, 7, 8, 9, 10, 11}));
    AddEach<U16>(7, 11, {0, 43}, 0, MakeEnum({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    Add<U16>(12, {0, 43}, 0, MakeEnum({0, 1, 4, 8, 9, 10, 11}));
    Add<U16>(13, {0, 43}, 0, MakeEnum({0}));  // command profiler active
    AddEach<U16>(14, 15, {0, 43}, 0, MakeEnum({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    Add<U16>(16, {0, 43}, 0, MakeEnum({0}));  // zero speed
    AddEach<U16>(17, 21, {0, 43}, 0, MakeEnum({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    Add<U16>(22, {0, 43}, 0, MakeEnum({0}));  // at home position
    AddEach<U16>(23, 32, {0, 43}, 0, MakeEnum({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    Add<U16>(33, {0, 43}, 0, MakeEnum({2, 5}));  // positive limit
    Add<U16>(34, {0, 43}, 0, MakeEnum({3, 6}));  // negative limit
    AddEach<U16>(35, 38, {0, 43}, 0, MakeEnum({1, 10}));
    Add<U16>(39, {0, 43}, 0, MakeEnum({1, 4, 10, 11}));
    Add<U16>(40, {0, 43}, 0, MakeEnum({1, 10}));
    Add<U16>(41, {0, 43}, 0, MakeEnum({1, 4, 10, 11}));
    AddEach<U16>(42, 44, {0, 43}, 0, MakeEnum({1, 4, 8, 9, 10, 11}));
    Add<U16>(45, {0, 43}, 0, MakeEnum({1, 4, 10, 11}));
    Add<U16>(46, {0, 43}, 0, MakeEnum({2, 5}));
    Add<U16>(47, {0, 43}, 0, MakeEnum({3, 6}));
    Add<U16>(48, {0, 43}, 0, MakeEnum({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    Add<U16>(49, {23, 43}, 0, MakeEnum({0, 1, 2, 3, 5, 6, 8, 10}));  // current monitor fault
}

FaultDebounceConfig::FaultDebounceConfig()
    : ConfigObject({.objectId = 49,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2067,
                    .stored = true})
{
    AddEach<U16>(0, 33, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 32767));
    Add<U16>(34, {23, 43}, 0, MakeNumericRange<std::uint16_t>(0, 32767));
}

FaultDelayConfig::FaultDelayConfig()
    : ConfigObject({.objectId = 53,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2064,
                    .stored = true})
{
    AddEach<U16>(0, 13, {0, 43});
    Add<U16>(14, {22, 43});
    AddEach<U16>(15, 16, {0, 17});
    AddEach<U16>(17, 34, {0, 43});
    Add<U16>(35, {23, 43});
}

FaultRecoveryConfig::FaultRecoveryConfig()
    : ConfigObject({.objectId = 48,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2066,
                    .stored = true})
{
    AddEach<U16>(0, 34, {0, 43});
    Add<U16>(35, {23, 43});
}

FaultRetriesConfig::FaultRetriesConfig()
    : ConfigObject({.objectId = 43,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2068,
                    .stored = true})
{
    AddEach<U16>(0, 42, {0, 43});
    Add<U16>(43, {23, 43});
}

}  // namespace jov::motion::drive::config::config
