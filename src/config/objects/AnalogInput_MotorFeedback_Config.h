#pragma once

#include "config/cache/ConfigObject.h"

namespace jov::motion::drive::config::config {

/// The analog-input motor feedback (object 150): commutation word, counts, motor values, input
/// thresholds and position range of a motor fed back through an analog input. The catalogue
/// holds no prototype of it, so no drive's configuration has it; its defaults are still written
/// where a project or a migrated cache would hold it (WriteAnalogInputMotorFeedbackDefaults).
class AnalogInput_MotorFeedback_Config : public ConfigObject {
public:
    AnalogInput_MotorFeedback_Config();
};

}  // namespace jov::motion::drive::config::config
