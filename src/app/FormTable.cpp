/*
 * Holds the fixed table that pairs form template ids with document names, and looks names up in
 * it. FormTable exposes the rows in order and FormDocName searches them by id; nothing changes the
 * table at run time.
 */
#include "app/FormTable.h"

#include <array>

namespace jov::setup::qor {

namespace {

// The size is part of the type and must follow the rows. A row too many does not compile, but a
// row too few does, leaving a last entry with a zeroed id and a null name. The order of the rows
// is what callers of FormTable see, so moving one changes the registration order.
constexpr std::array<FormEntry, 57> kForms{{
    {form::Help, "Help"},
    {form::UserUnits, "User Units"},
    {form::Scope, "Scope"},
    {form::HiResScope, "HiResScope"},
    {form::DriveSettings, "Drive Settings"},
    {form::PowerUp, "Power-up"},
    {form::CommandSource0, "Configure Command Source 0"},
    {form::CommandSource1, "Configure Command Source 1"},
    {form::Feedback, "Feedback"},
    {form::CurrentLoop, "Current Loop"},
    {form::AutoTuneLimitsAndSetup, "AutoTune Limits and Setup"},
    {form::CurrentLoopAutoTune, "Current Loop AutoTune"},
    {form::VelocityLoopAutoTune, "Velocity Loop AutoTune"},
    {form::PositionAroundVelocityAutoTune, "Position Around Velocity AutoTune"},
    {form::PositionAroundCurrentAutoTune, "Position Around Current AutoTune"},
    {form::GainSet0, "Configure Gain Set 0"},
    {form::GainSet1, "Configure Gain Set 1"},
    {form::AdvancedLoopConfiguration, "Advanced Loop Configuration"},
    {form::LoopFilterConfiguration, "Loop Filter Configuration"},
    {form::BiquadFilters0, "Biquad Filters Config 0"},
    {form::BiquadFilters1, "Biquad Filters Config 1"},
    {form::Voltage, "Voltage"},
    {form::Current, "Current"},
    {form::Velocity, "Velocity"},
    {form::Position, "Position"},
    {form::Temperature, "Temperature"},
    {form::ThermalRegulation, "Thermal Regulation"},
    {form::Thermistor, "Thermistor"},
    {form::Stop, "Stop"},
    {form::AnalogInputs, "Analog Inputs"},
    {form::AnalogOutputs, "Analog Outputs"},
    {form::DigitalInputs, "Digital Inputs"},
    {form::DigitalOutputs, "Digital Outputs"},
    {form::ProgrammableLimitSwitch, "Programmable Limit Switch"},
    {form::BasicEventConfiguration, "Basic Event Configuration"},
    {form::EventConfiguration, "Event Configuration"},
    {form::NetworkStationSettings, "Network Station Settings"},
    {form::CanRpdoMapping, "CAN RPDO Mapping"},
    {form::CanTpdoMapping, "CAN TPDO Mapping"},
    {form::EtherCatRpdoMapping, "EtherCat RPDO Mapping"},
    {form::EtherCatTpdoMapping, "EtherCat TPDO Mapping"},
    {form::CanTpdoEvents, "CAN TPDO Events"},
    {form::Home, "Home"},
    {form::PhaseDetect, "Phase Detect"},
    {form::Jog, "Jog"},
    {form::MotionEngineSettings, "Motion Engine Settings"},
    {form::Indexing, "Indexing"},
    {form::Sequencing, "Sequencing"},
    {form::Motor, "Motor"},
    {form::ManualComm, "ManualComm"},
    {form::ManualComm2, "ManualComm2.0"},
    {form::ManualCommAbs, "ManualCommAbs"},
    {form::AdvancedCommutation, "Advanced Commutation"},
    {form::AutoComm2, "AutoComm 2.0"},
    {form::AutoComm, "AutoComm"},
    {form::MotorDiagnostics, "MotorDiagnostics"},
    // A developer page, opened only from its entry shown with the hidden features.
    {form::CommutationCommanderTestPage, "New Commutation Commander Test Page"},
}};

}  // namespace

// The span points into static storage, so it stays valid for the life of the process and callers
// need not copy it.
std::span<const FormEntry> FormTable()
{
    return kForms;
}

QString FormDocName(int templateId)
{
    // A linear search in which the first match wins, so a repeated id would hide the later row's
    // name.
    for (const FormEntry& entry : kForms) {
        if (entry.templateId == templateId) {
            // The names are read as Latin-1, so a character outside that set would come out
            // garbled.
            return QString::fromLatin1(entry.docName);
        }
    }
    // RegisterFormViews takes its names from here, so a form needs its row before its view is
    // registered, or the view goes in under an empty name.
    return QString();
}

}  // namespace jov::setup::qor
