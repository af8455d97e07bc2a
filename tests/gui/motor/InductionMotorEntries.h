#pragma once

// An AC induction motor as an engineer types it into the Motor form's induction pane: each field
// and its text. The values the drive keeps in steps (a resistance of 0.9 Ohm) read back as typed.

#include "gui/motor/MotorPanes.h"

#include <utility>

namespace jov::setup::qor::guitest {

inline constexpr std::pair<int, const char*> kInductionMotorEntries[] = {
    {CMotorACInductionPane::IdRatedCurrent, "5"},       {CMotorACInductionPane::IdPoles, "4"},
    {CMotorACInductionPane::IdBaseFrequency, "50"},     {CMotorACInductionPane::IdRatedSpeed, "1450"},
    {CMotorACInductionPane::IdMaxSpeed, "3000"},        {CMotorACInductionPane::IdRatedVoltage, "400"},
    {CMotorACInductionPane::IdStatorResistance, "0.9"}, {CMotorACInductionPane::IdStatorInductance, "1.3"},
    {CMotorACInductionPane::IdNoLoadCurrent, "1.7"},    {CMotorACInductionPane::IdPowerFactor, "0.83"},
    {CMotorACInductionPane::IdEfficiency, "87"}};

}  // namespace jov::setup::qor::guitest
