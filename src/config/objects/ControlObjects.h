#pragma once

#include "config/cache/ConfigObject.h"
#include "config/fields/ModeWordEditors.h"

// The objects through which the program commands the drive rather than configures it, and the
// state object that reports the mode they select.

namespace jov::motion::drive::config::control {

/// Two access words; writing a mode's pair of access codes changes the drive's access mode.
class AccessControl : public ConfigObject {
public:
    AccessControl();
};

/// The mode control word and its companion word: two 16-bit words up to protocol index 16, one
/// 32-bit word (control word in the low half) from 17 on.
class ActiveModeControl : public ConfigObject {
public:
    using ModeEditor = ActiveModeControlModeEditor;

    ActiveModeControl();
};

/// The amplifier's control bits.
class AmplifierControl : public ConfigObject {
public:
    AmplifierControl();
};

/// Firmware burning; only while the drive runs its boot-loader.
class FWBurnControl : public ConfigObject {
public:
    FWBurnControl();
};

/// Input and output counts of the gear ratio.
class GearRatioControl : public ConfigObject {
public:
    GearRatioControl();
};

/// The drive's mode request; in the application firmware and in boot-loader mode alike.
class ModeControl : public ConfigObject {
public:
    ModeControl();
};

class MotionEngineControl : public ConfigObject {
public:
    MotionEngineControl();
};

/// Four commanded inputs in signed 16.16 fixed point.
class RegisterControl : public ConfigObject {
public:
    RegisterControl();
};

class SeqProgramControl : public ConfigObject {
public:
    SeqProgramControl();
};

class StatusControl : public ConfigObject {
public:
    StatusControl();
};

/// Resets of the status histories.
class StatusHistoryControl : public ConfigObject {
public:
    StatusHistoryControl();
};

class UserMemoryControl : public ConfigObject {
public:
    UserMemoryControl();
};

/// The waveform generator. Parameters 3, 4 and 10 have a format chosen at run time.
class WaveformControl : public ConfigObject {
public:
    WaveformControl();
};

/// The operation-mode request; in the application firmware and in boot-loader mode alike.
class OperationMode : public ConfigObject {
public:
    OperationMode();
};

}  // namespace jov::motion::drive::config::control

namespace jov::motion::drive::config::state {

/// The active mode as the drive reports it; both editors are read-only.
class ActiveModeState : public ConfigObject {
public:
    using ModeEditor = ActiveModeStateModeEditor;
    using BankActivation = ActiveModeStateBankActivation;

    ActiveModeState();
};

}  // namespace jov::motion::drive::config::state
