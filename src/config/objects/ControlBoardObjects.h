#pragma once

#include "config/cache/ConfigObject.h"
#include "config/fields/ModeWordEditors.h"

// The drive's control structure and command sources, the scaling of auxiliary and counter
// command inputs, the control board's identity, the dynamic op-code table, the parameter
// signatures and the command deadband.

namespace jov::motion::drive::config::config {

/// The control structure: per configuration, the mode words and the sources of feedback,
/// commands and offsets.
class ConfigObject_Control : public ConfigObject {
public:
    /// Edits the mode words (parameters 1 and 2).
    using ModeEditor = ControlObjectModeEditor;

    ConfigObject_Control();
};

/// Input and output counts of the auxiliary command input, per mode.
class AuxCommandConfig : public ConfigObject {
public:
    AuxCommandConfig();
};

/// The counter command input: per torque, velocity and position and per configuration, an input
/// count, an output count and a conversion gain.
class CounterCommandInputModule : public ConfigObject {
public:
    CounterCommandInputModule();
};

/// The control board's identity and sizes; in the application firmware and in boot-loader mode
/// alike.
class ControlBoardConfig : public ConfigObject {
public:
    ControlBoardConfig();
};

/// The dynamic op-code table.
class DynOpCodeConfig : public ConfigObject {
public:
    DynOpCodeConfig();
};

/// A time stamp and the signatures of the parameter sets.
class ParamSigConfig : public ConfigObject {
public:
    ParamSigConfig();
};

/// Type, width and set point of the command deadband, per configuration.
class DeadbandConfig : public ConfigObject {
public:
    DeadbandConfig();
};

}  // namespace jov::motion::drive::config::config
