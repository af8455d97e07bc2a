#include "config/objects/SignalObjects.h"

#include "config/values/ArrayParameter.h"
#include "config/fields/FieldEditor_BitMap.h"
#include "config/fields/FieldEditor_ControlVector.h"
#include "config/objects/ParameterForms.h"

#include <vector>

namespace jov::motion::drive::config::config {

using namespace forms;

SignalConfig::SignalConfig()
    : ConfigObject({.objectId = 77,
                    .access = ObjectAccess::ReadOnly,
                    .versions = {0, 43},
                    .canOpenIndex = 0x208E,
                    .stored = true})
{
    // The supported functions: two 16-bit words at protocol index 0, one 32-bit word from 1 on.
    AddEach<U16>(106, 107, {0, 1});
    Add<U32>(192, {1, 43});
    // The functionality groups: support data, consumed hardware inputs, consumed hardware outputs.
    AddEach<U16>(108, 191, {0, 43});
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(106, 0x5555);
    AddFieldEditor<FieldEditor_ControlVector<unsigned short>>(107, 0x0555);
    AddFieldEditor<FieldEditor_ControlVector<unsigned int>>(192, 0xF8003FFFu);
    for (int supportData = 108; supportData <= 189; supportData += 3) {
        AddFieldEditor<FieldEditor_BitMap<unsigned short>>(supportData, std::vector{0, 1, 5, 9});
    }
}

ScopeSetup::ScopeSetup()
    : ConfigObject({.objectId = 6, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x20B1})
{
    AddEach<U16>(0, 1, {0, 43});
    Add<I32>(2, {0, 43});
    AddEach<U16>(3, 15, {0, 43});
}

SerialConfig::SerialConfig() : ConfigObject({.objectId = 0, .access = ObjectAccess::ReadWrite, .versions = {0, 8}})
{
    AddTargetVariant(kTargetRunMode, kAnyVariant);
    Add<U16>(0, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 63));
    Add<U16>(1, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 5));
    Add<U16>(2, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 63));
    Add<U16>(3, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 7));
    AddTargetVariantToEachParameter(kTargetRunMode, kAnyVariant);
}

StatusSummaryConfig::StatusSummaryConfig()
    : ConfigObject({.objectId = 75,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x205B,
                    .stored = true})
{
    AddEach<U16>(0, 96, {0, 43});
    AddEach<U16>(97, 98, {23, 43});
}

TemperatureConfig::TemperatureConfig()
    : ConfigObject({.objectId = 27,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {1, 23},
                    .canOpenIndex = 0x2054,
                    .stored = true})
{
    // External analog temperature disable and enable levels: ungrouped below protocol index 10,
    // one group from 10 on.
    AddEach<FixedPoint>(0, 1, {0, 10}, Signed(32, 16));
    AddEach<FixedPoint>(0, 1, {10, 23}, Signed(32, 16), 1);
    AddEach<U16>(2, 4, {0, 23});  // thermistor disable and enable resistance, configuration option
}

VoltageProtectionConfig::VoltageProtectionConfig()
    : ConfigObject({.objectId = 26,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {0, 43},
                    .canOpenIndex = 0x2033,
                    .stored = true})
{
    const FixedPointFormat& voltage = Unsigned(16, 14);
    // Up to protocol index 9: over- and under-voltage limits, shunt regulator enable threshold,
    // shunt regulator configuration, external shunt resistance, power and inductance.
    AddEach<FixedPoint>(0, 2, {0, 10}, voltage);
    AddEach<U16>(3, 6, {0, 10});
    // From index 10 on, in a new order.
    AddEach<FixedPoint>(0, 1, {10, 43}, voltage, 1);
    Add<U16>(3, {10, 43});
    Add<FixedPoint>(2, {10, 43}, voltage);
    Add<U16>(4, {10, 43});
    Add<U16>(6, {10, 43});
    Add<U16>(5, {10, 43});
}

ThermalRegulatorConfig::ThermalRegulatorConfig()
    : ConfigObject({.objectId = 185,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {23, 43},
                    .canOpenIndex = 0x2115,
                    .stored = true})
{
    AddEach<U16>(0, 2, {23, 43});  // thermistor configuration option, disable and enable resistance
    Add<I16>(3, {23, 43}, 0, MakeNumericRange<std::int16_t>(-2500, 2500));  // thermistor offset resistance
    AddEach<FixedPoint>(4, 5, {23, 43}, Signed(32, 16), 1);                 // external analog temperature levels
    Add<FixedPoint>(6, {23, 43}, Unsigned(16, 16), 0, MakeNumericRange(0.1, 1.0));  // hysteresis
    Add<U16>(7, {23, 43}, 0, MakeNumericRange<std::uint16_t>(0, 35999));            // time constant
    AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 8});
}

CurrentMonitorConfig::CurrentMonitorConfig()
    : ConfigObject({.objectId = 186,
                    .access = ObjectAccess::ReadWrite,
                    .versions = {23, 43},
                    .canOpenIndex = 0x2230,
                    .stored = true})
{
    Add<U16>(0, {0, 43});                                                // configuration
    Add<U16>(1, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 60000));  // warning delay
    // Fault enable, warning enable and warning disable levels.
    Add<FixedPoint>(2, {23, 43}, Unsigned(16, 14), 1, MakeNumericRange(0.0, 1.0));
    AddEach<FixedPoint>(3, 4, {23, 43}, Unsigned(16, 14), 1);
}

HighResDataAcquisition::HighResDataAcquisition()
    : ConfigObject({.objectId = 134, .access = ObjectAccess::ReadWrite, .versions = {0, 43}, .canOpenIndex = 0x2100})
{
    AddEach<U16>(0, 2, {0, 43});
    AddEach<ArrayParameter<unsigned short, 8>>(3, 4, {0, 43});
    Add<ArrayParameter<unsigned short, 8>>(5, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 65535));
}

}  // namespace jov::motion::drive::config::config
