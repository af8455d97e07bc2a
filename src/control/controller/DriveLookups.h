#pragma once

#include "config/objects/BiquadCoefficients.h"

namespace jov::motion::drive::config::config {
class CurrentParametersConfig;
class IBiquadStageList;
}  // namespace jov::motion::drive::config::config

namespace jov::motion::host {

class DriveController;

// The lookups of the parameter cache by drive: each finds the drive's
// installed configuration and cache editor and answers as the cache's own
// form does; null or false while the drive has no configuration.
const drive::config::config::CurrentParametersConfig* GetCurrentParametersOf(const DriveController& drive);
const drive::config::config::CurrentParametersConfig* GetRedundantCurrentParametersOf(const DriveController& drive);
bool ReadBiquadStages(const DriveController& drive, drive::config::config::IBiquadStageList& stages);
bool WriteBiquadStage(const DriveController& drive, int stage,
                      const drive::config::config::BiquadCoefficients& coefficients);

}  // namespace jov::motion::host
