#pragma once

#include "config/cache/ConfigObject.h"

// What the drive's firmware and hardware support (signal configuration), the scope set-up, the
// serial port, the status summary, temperature and thermal regulation, voltage protection, the
// current monitor and the high-resolution data acquisition set-up.

namespace jov::motion::drive::config::config {

/// The firmware functions and hardware resources the drive supports: the function words, then
/// 28 functionality groups of three words (support data, consumed inputs, consumed outputs).
class SignalConfig : public ConfigObject {
public:
    SignalConfig();
};

/// The scope's set-up words (not stored).
class ScopeSetup : public ConfigObject {
public:
    ScopeSetup();
};

/// The serial port, up to protocol index 7; in the application firmware and in boot-loader mode
/// alike. It has no CANopen index.
class SerialConfig : public ConfigObject {
public:
    SerialConfig();
};

class StatusSummaryConfig : public ConfigObject {
public:
    StatusSummaryConfig();
};

/// Temperature levels and the thermistor, protocol indexes 1 to 22; the thermal regulator
/// replaces it from 23 on.
class TemperatureConfig : public ConfigObject {
public:
    TemperatureConfig();
};

/// Voltage limits and the shunt regulator. From protocol index 10 on the words come in the order
/// 0, 1, 3, 2, 4, 6, 5, the two voltage limits as one group.
class VoltageProtectionConfig : public ConfigObject {
public:
    VoltageProtectionConfig();
};

/// The thermistor, temperature levels and the thermal regulator, from protocol index 23 on.
class ThermalRegulatorConfig : public ConfigObject {
public:
    ThermalRegulatorConfig();
};

/// The current monitor's configuration, delay and levels, from protocol index 23 on.
class CurrentMonitorConfig : public ConfigObject {
public:
    CurrentMonitorConfig();
};

/// The high-resolution data acquisition set-up (not stored).
class HighResDataAcquisition : public ConfigObject {
public:
    HighResDataAcquisition();
};

}  // namespace jov::motion::drive::config::config
