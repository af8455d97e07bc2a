#include "app/FormTable.h"

#include <array>

namespace jov::setup::qor {

namespace {

constexpr std::array<FormEntry, 56> kForms{{
    {672, "Help"},
    {654, "User Units"},
    {131, "Scope"},
    {881, "HiResScope"},
    {652, "Drive Settings"},
    {638, "Power-up"},
    {347, "Configure Command Source 0"},
    {349, "Configure Command Source 1"},
    {150, "Feedback"},
    {160, "Current Loop"},
    {373, "AutoTune Limits and Setup"},
    {376, "Current Loop AutoTune"},
    {380, "Velocity Loop AutoTune"},
    {615, "Position Around Velocity AutoTune"},
    {616, "Position Around Current AutoTune"},
    {350, "Configure Gain Set 0"},
    {351, "Configure Gain Set 1"},
    {346, "Advanced Loop Configuration"},
    {352, "Loop Filter Configuration"},
    {318, "Biquad Filters Config 0"},
    {319, "Biquad Filters Config 1"},
    {631, "Voltage"},
    {632, "Current"},
    {633, "Velocity"},
    {634, "Position"},
    {635, "Temperature"},
    {661, "Thermal Regulation"},
    {636, "Thermistor"},
    {637, "Stop"},
    {639, "Analog Inputs"},
    {640, "Analog Outputs"},
    {641, "Digital Inputs"},
    {642, "Digital Outputs"},
    {314, "Programmable Limit Switch"},
    {614, "Basic Event Configuration"},
    {613, "Event Configuration"},
    {362, "Network Station Settings"},
    {643, "CAN RPDO Mapping"},
    {644, "CAN TPDO Mapping"},
    {646, "EtherCat RPDO Mapping"},
    {647, "EtherCat TPDO Mapping"},
    {645, "CAN TPDO Events"},
    {657, "Home"},
    {629, "Phase Detect"},
    {667, "Jog"},
    {670, "Motion Engine Settings"},
    {669, "Indexing"},
    {142, "Sequencing"},
    {612, "Motor"},
    {679, "ManualComm"},
    {683, "ManualComm2.0"},
    {1059, "ManualCommAbs"},
    {680, "Advanced Commutation"},
    {4162, "AutoComm 2.0"},
    {337, "AutoComm"},
    {129, "MotorDiagnostics"},
}};

}  // namespace

std::span<const FormEntry> FormTable()
{
    return kForms;
}

QString FormDocName(int templateId)
{
    for (const FormEntry& entry : kForms) {
        if (entry.templateId == templateId) {
            return QString::fromLatin1(entry.docName);
        }
    }
    return QString();
}

}  // namespace jov::setup::qor
