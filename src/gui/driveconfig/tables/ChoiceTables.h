#pragma once

#include "framework/editors/JOVDataEditor.h"

#include <span>

// The fixed choice lists and captions of the drive-configuration forms, built into the program.
// The signal catalogue (daq/categories/SignalCategories) and the PDO-mappable objects
// (gui/pdo/MapObjectCategories) keep their own tables.
namespace jov::setup::qor::tables {

struct Choice {
    int value;
    const char* text;
};

// The programmable limit switch: a pattern's width basis and trigger direction, the switch's mode,
// and its output (entries 1 and 2 take the names of the switch's signals when it loads).
inline constexpr Choice kPlsBasis[] = {{0, "Position"}, {1, "Time"}};
inline constexpr Choice kPlsDirection[] = {{0, "Bidirectional"}, {1, "Forward"}, {2, "Reverse"}};
inline constexpr Choice kPlsMode[] = {{0, "Rollover"}, {1, "Position"}};
inline constexpr Choice kPlsOutput[] = {{0, "Disabled"}, {1, ""}, {2, ""}};
// The thermistor: the sensor type and when a switch counts as active.
inline constexpr Choice kThermistorSensor[] = {{2, "None"}, {1, "Switch"}, {0, "Thermistor"}};
inline constexpr Choice kThermistorActiveWhen[] = {{1, "Closed"}, {0, "Open"}};
// The load unit system of the user units.
inline constexpr Choice kMotionType[] = {{0, "Rotary"}, {1, "Linear"}};
// Who regulates the temperature.
inline constexpr Choice kThermalRegulation[] = {{0, "None"},
                                                {1, "External Thermal Reg. User Params"},
                                                {2, "Drive Thermal Reg. Board Params."},
                                                {3, "Drive Thermal Reg. Lesser User/Board Params"},
                                                {4, "Both External and Drive Thermal Reg."}};

inline constexpr const char* kPlsCaption = "Programmable Limit Switch";
inline constexpr const char* kUserUnitsCaption = "User Units";

// A list as a data editor's choices, in list order.
mfcext::mvc::JOVDataEditor::EnumEntries Entries(std::span<const Choice> list);

}  // namespace jov::setup::qor::tables
