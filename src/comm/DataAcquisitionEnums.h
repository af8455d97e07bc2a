#pragma once

#include "config/support/FancyEnum.h"

// The range-checked scope enumerations that the acquisition messages carry.
// The data-acquisition layer names their values (its C_ wrappers derive from
// these); the messages need only the ranges.

namespace jov::motion::host::DataAcquisition {

// A recordable drive signal; 0 is no signal.
enum class E_HiResSignals : unsigned char {};
using HiResSignal = JOV_SHARED::ENUM::FancyEnum<E_HiResSignals, E_HiResSignals{0}, E_HiResSignals{200}, unsigned char>;

enum class E_TriggerType : unsigned char {};
using TriggerType = JOV_SHARED::ENUM::FancyEnum<E_TriggerType, E_TriggerType{0}, E_TriggerType{20}, unsigned char>;

enum class E_TriggerPolarity : unsigned short {};
using TriggerPolarity =
    JOV_SHARED::ENUM::FancyEnum<E_TriggerPolarity, E_TriggerPolarity{0}, E_TriggerPolarity{1}, unsigned short>;

enum class E_TriggerCombination : unsigned short {};
using TriggerCombination =
    JOV_SHARED::ENUM::FancyEnum<E_TriggerCombination, E_TriggerCombination{0}, E_TriggerCombination{5}, unsigned short>;

enum class E_DataAqOperationalMode : unsigned short {};
using DataAqOperationalMode = JOV_SHARED::ENUM::FancyEnum<E_DataAqOperationalMode, E_DataAqOperationalMode{0},
                                                          E_DataAqOperationalMode{4}, unsigned short>;

enum class E_DataAqDecimationRate : unsigned int {};
using DataAqDecimationRate = JOV_SHARED::ENUM::FancyEnum<E_DataAqDecimationRate, E_DataAqDecimationRate{0},
                                                         E_DataAqDecimationRate{14}, unsigned int>;

}  // namespace jov::motion::host::DataAcquisition
