#pragma once

#include "config/cache/ConfigObject.h"

namespace jov::motion::drive::config::config {

/// Scaling, limits, warnings, filter and deadband of the analog inputs, per input and per
/// configuration.
class AnalogInputConfig : public ConfigObject {
public:
    AnalogInputConfig();
};

/// Source, offset, gain and shift of the two analog outputs.
class AnalogOutputConfig : public ConfigObject {
public:
    AnalogOutputConfig();
};

}  // namespace jov::motion::drive::config::config
