#pragma once

#include "config/cache/ConfigObject.h"
#include "config/fields/PowerUpRTTEditor.h"
#include "config/fields/ServoTimingPWMEditor.h"

// The power board, the control board and the hardware defaults, the start-up sequence and the
// servo timing (PWM and servo periods, timing reference).

namespace jov::motion::drive::config::config {

/// The power board's identity and ratings. Up to protocol index 6 single words and 16-word
/// texts (0 to 45); from 7 on a board map and grouped records of build data and ratings (46 to 88).
class PowerBoardConfig : public ConfigObject {
public:
    PowerBoardConfig();
};

/// The control board's identity; in the application firmware and in boot-loader mode alike.
class NewControlBoardConfig : public ConfigObject {
public:
    NewControlBoardConfig();
};

class HardwareDefaultValuesConfig : public ConfigObject {
public:
    HardwareDefaultValuesConfig();
};

/// The start-up sequence, phase detection, the real-time trigger and crash-stop detection.
class PowerUpConfig : public ConfigObject {
public:
    /// Edits the real-time trigger word (parameter 2).
    using RTTEditor = PowerUpRTTEditor;

    PowerUpConfig();
};

/// The active PWM and servo periods and the timing lock's state, from protocol index 8 on.
class ServoTimingState : public ConfigObject {
public:
    ServoTimingState();
};

/// The PWM configuration and the timing reference, from protocol index 15 on.
class ServoTimingConfig : public ConfigObject {
public:
    /// Edits the 32-bit PWM configuration word (parameter 0).
    using PWMEditor = ServoTimingPWMEditor;

    ServoTimingConfig();
};

}  // namespace jov::motion::drive::config::config
