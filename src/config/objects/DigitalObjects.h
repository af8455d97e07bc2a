#pragma once

#include "config/cache/ConfigObject.h"

// Functions of the digital inputs and outputs, the position-capture channels and the
// programmable limit switch.

namespace jov::motion::drive::config::config {

/// One function mask per input function.
class DigitalInputConfig : public ConfigObject {
public:
    DigitalInputConfig();
};

/// One function mask per output function.
class DigitalOutputConfig : public ConfigObject {
public:
    DigitalOutputConfig();
};

/// Edge, trigger and source of the three capture channels.
class CaptureConfig : public ConfigObject {
public:
    CaptureConfig();
};

/// The programmable limit switch and its two pulse generators.
class PLSConfig : public ConfigObject {
public:
    PLSConfig();
};

}  // namespace jov::motion::drive::config::config
