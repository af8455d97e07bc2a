#include "config/objects/ProtocolObjects.h"

#include "config/fields/FieldEditor_ControlVector.h"
#include "config/objects/ParameterForms.h"

namespace jov::motion::drive::config::protocol {

using namespace forms;

namespace {

/// A COB-ID: bits 30 and 31 are flags beside the identifier and take no part in the check.
std::unique_ptr<ParamValidator<unsigned int>> MakeCobIdRange()
{
    return MakeMaskedRange(0x3FFFFFFF, 0x181, 0x57F);
}

}  // namespace

PrimaryChannelConfig::PrimaryChannelConfig()
    : ConfigObject({.objectId = 70,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2006,
                    .stored = true})
{
    AddTargetVariant(kTargetInterface, 0);
    AddTargetVariant(kTargetInterface, 1);
    AddTargetVariant(kTargetInterface, 3);
    Add<U16>(0, {0, 8}, 0, MakeNumericRange<std::uint16_t>(0, 127));           // drive address
    Add<U16>(1, {0, 8}, 0, MakeEnum({50, 63, 83, 100, 125, 250, 500, 1000}));  // bit rate
    AddEach<U32>(2, 4, {0, 43});                                               // IP address, net mask, gateway
    Add<U16>(5, {0, 43});                                                      // EPL node id
    Add<U32>(6, {0, 43});                                                      // NMT cycle length
    Add<U16>(7, {0, 43});                                                      // multiple cycle count
    AddParameterTargetVariant({0, 1}, kTargetInterface, 0);
    AddParameterTargetVariant({2, 3, 4, 5, 6, 7}, kTargetInterface, 3);
}

CANOpenConfig::CANOpenConfig()
    : ConfigObject({.objectId = 71,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x20E6,
                    .stored = true})
{
    AddTargetVariant(kTargetInterface, 0);
    AddTargetVariant(kTargetInterface, 1);
    AddTargetVariant(kTargetInterface, 3);
    AddTargetVariant(kTargetInterface, 2);
    // Up to protocol index 8.
    AddEach<U16>(0, 6, {0, 9});
    Add<I16>(7, {0, 9});  // cyclic period exponent
    // From index 9 on (interface 0), and from 10 on (interface 2) as one sub-index.
    AddEach<U16>(8, 12, {9, 43});
    AddEach<U16>(13, 15, {10, 43}, 1);
    AddParameterTargetVariant({0, 5, 6, 7}, kTargetInterface, 0);
    AddParameterTargetVariant({0, 5, 6, 7}, kTargetInterface, 1);
    AddParameterTargetVariant({0, 5, 6, 7}, kTargetInterface, 3);
    AddParameterTargetVariant({1, 2, 3, 4, 8, 9, 10, 11, 12}, kTargetInterface, 0);
    AddParameterTargetVariant({13, 14, 15}, kTargetInterface, 2);
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(5, 0x3);
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(12, 0x3);
}

TPDOTimerConfig::TPDOTimerConfig()
    : ConfigObject({.objectId = 72,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x20E8,
                    .stored = true})
{
    AddTargetVariant(kTargetInterface, 0);
    AddEach<U32>(0, 3, {0, 43});  // cycle time and assigned PDOs of timers 1 and 2
    AddTargetVariantToEachParameter(kTargetInterface, 0);
}

COBIDConfig::COBIDConfig()
    : ConfigObject({.objectId = 73,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = kSpecialCanOpenIndex,
                    .stored = true})
{
    AddTargetVariant(kTargetInterface, 0);
    // COB-IDs: receive PDOs 1 to 5 and 21 to 28, transmit PDOs 1, 3 to 5 and 21 to 26.
    AddEach<U32>(0, 4, {0, 43}, 0, MakeCobIdRange());
    AddEach<U32>(20, 27, {0, 43}, 0, MakeCobIdRange());
    Add<U32>(32, {0, 43}, 0, MakeCobIdRange());
    AddEach<U32>(34, 36, {0, 43}, 0, MakeCobIdRange());
    AddEach<U32>(52, 57, {0, 43}, 0, MakeCobIdRange());
    // Transmission types of the same PDOs.
    AddEach<U16>(64, 68, {0, 43});
    AddEach<U16>(84, 91, {0, 43});
    Add<U16>(96, {0, 43});
    AddEach<U16>(98, 100, {0, 43});
    AddEach<U16>(116, 121, {0, 43});
    AddTargetVariantToEachParameter(kTargetInterface, 0);
}

TPDOTriggerConfig::TPDOTriggerConfig()
    : ConfigObject({.objectId = 74,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x20E7,
                    .stored = true})
{
    AddTargetVariant(kTargetInterface, 0);
    AddEach<U32>(0, 11, {0, 43});
    Add<U16>(12, {0, 43});  // value-reached direction
    AddTargetVariantToEachParameter(kTargetInterface, 0);
}

CANOpenControl::CANOpenControl()
    : ConfigObject({.objectId = 76, .access = ObjectAccess::ReadWrite, .versions = {0, 43}})
{
    AddTargetVariant(kTargetInterface, 0);
    AddTargetVariant(kTargetInterface, 1);
    AddTargetVariant(kTargetInterface, 3);
    AddEach<U16>(0, 1, {0, 43});  // controlword, mode of operation
    Add<FixedPoint>(2, {0, 43}, Signed(32, 16));
    Add<U16>(3, {0, 43});
    AddParameterTargetVariant({0, 1}, kTargetInterface, 0);
    AddParameterTargetVariant({0, 1, 2}, kTargetInterface, 1);
    AddParameterTargetVariant({0, 1, 2}, kTargetInterface, 3);
    AddParameterTargetVariant({3}, kTargetInterface, 0);
    AddFieldEditor<ControlEditor>(0);
}

CANTimeStampState::CANTimeStampState()
    : ConfigObject({.objectId = 97, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20EB})
{
    AddTargetVariant(kTargetInterface, 0);
    Add<U32>(0, {0, 43}, 0, MakeNumericRange<std::uint32_t>(0, 86400));
    Add<U16>(1, {0, 43});
    Add<U16>(2, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 2));
    AddTargetVariantToEachParameter(kTargetInterface, 0);
}

LifetimeFactorConfig::LifetimeFactorConfig()
    : ConfigObject({.objectId = 141,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {9, 43},
                    .canOpenIndex = 0x100D,
                    .stored = true})
{
    AddTargetVariant(kTargetInterface, 0);
    Add<U16>(0, {9, 43});
    AddTargetVariantToEachParameter(kTargetInterface, 0);
}

GuardTimeConfig::GuardTimeConfig()
    : ConfigObject({.objectId = 142,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {9, 43},
                    .canOpenIndex = 0x100C,
                    .stored = true})
{
    AddTargetVariant(kTargetInterface, 0);
    Add<U16>(0, {9, 43});
    AddTargetVariantToEachParameter(kTargetInterface, 0);
}

CyclicPeriodConfig::CyclicPeriodConfig()
    : ConfigObject({.objectId = 143,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {9, 43},
                    .canOpenIndex = 0x60C2,
                    .stored = true})
{
    AddTargetVariant(kTargetInterface, 0);
    Add<U16>(0, {9, 43});  // mantissa
    Add<I16>(1, {9, 43});  // decimal exponent
    AddTargetVariantToEachParameter(kTargetInterface, 0);
}

CANOpenStatus::CANOpenStatus() : ConfigObject({.objectId = 192, .access = ObjectAccess::ReadOnly, .versions = {0, 43}})
{
    AddTargetVariant(kTargetInterface, 0);
    AddTargetVariant(kTargetInterface, 1);
    AddTargetVariant(kTargetInterface, 3);
    AddEach<U16>(0, 1, {0, 43});  // statusword, mode-of-operation display
    Add<FixedPoint>(2, {0, 43}, Signed(32, 16));
    AddParameterTargetVariant({0, 1}, kTargetInterface, 0);
    AddParameterTargetVariant({0, 1, 2}, kTargetInterface, 1);
    AddParameterTargetVariant({0, 1, 2}, kTargetInterface, 3);
}

}  // namespace jov::motion::drive::config::protocol
