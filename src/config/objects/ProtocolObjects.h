#pragma once

#include "config/cache/ConfigObject.h"
#include "config/fields/ControlWordEditor.h"

// The drive's communication side: the primary channel, the CANopen node settings, the PDO
// communication parameters and transmit triggers, the CANopen control and status words, the time
// stamp, and the heartbeat-era guard time, life-time factor and cyclic period. Which of them a
// drive has follows from its communication interface (target 0): variant 0, 1, 2 or 3.
// The PDO mapping objects are in ProcessDataConfig.h.

namespace jov::motion::drive::config::protocol {

/// Drive address and bit rate (interface 0, up to protocol index 7) and the IP and EPL settings
/// (interface 3).
class PrimaryChannelConfig : public ConfigObject {
public:
    PrimaryChannelConfig();
};

/// The CANopen node settings in two layouts. Up to protocol index 8: parameters 0 to 7 on
/// interface 0 (0 the protocol word, 1 the node address, 6 and 7 the cyclic period as mantissa and
/// decimal exponent), 0 and 5 to 7 on interfaces 1 and 3. From index 9 on interface 0: 8 the bit-rate
/// code, 9 the node address, 10 the protocol word, with guard time, life-time factor and cyclic
/// period in their own objects. From index 10 on interface 2: the serial connection (13), bit-rate
/// code (14) and address (15). Parameters 5 and 12 carry two option bits.
class CANOpenConfig : public ConfigObject {
public:
    CANOpenConfig();
};

/// Two timer triggers of transmit PDOs: cycle time and the PDOs assigned to it.
class TPDOTimerConfig : public ConfigObject {
public:
    TPDOTimerConfig();
};

/// COB-IDs and transmission types of the PDOs; the command sets address each parameter under its
/// own CANopen index (hence kSpecialCanOpenIndex). Receive PDO n (1 to 5, 21 to 28): COB-ID n - 1,
/// type 63 + n; transmit PDO n (1, 3 to 5, 21 to 26): COB-ID 31 + n, type 95 + n.
class COBIDConfig : public ConfigObject {
public:
    COBIDConfig();
};

/// The conditions that trigger transmit PDOs: a value change (0 to 2), two bit changes (3 to 5,
/// 6 to 8) and a value reached (9 to 12). A watched object is stored as index × 256 + sub-index
/// (MappableObjectList::FindByIndexAndSubIndex).
class TPDOTriggerConfig : public ConfigObject {
public:
    TPDOTriggerConfig();
};

/// The CANopen controlword (0x6040, parameter 0) and mode of operation (0x6060, parameter 1).
class CANOpenControl : public ConfigObject {
public:
    using ControlEditor = ControlWordEditor;

    CANOpenControl();
};

class CANTimeStampState : public ConfigObject {
public:
    CANTimeStampState();
};

/// From protocol index 9 on.
class LifetimeFactorConfig : public ConfigObject {
public:
    LifetimeFactorConfig();
};

/// From protocol index 9 on.
class GuardTimeConfig : public ConfigObject {
public:
    GuardTimeConfig();
};

/// From protocol index 9 on: the period is mantissa × 10 to the power of the exponent.
class CyclicPeriodConfig : public ConfigObject {
public:
    CyclicPeriodConfig();
};

/// The CANopen statusword (0x6041, parameter 0) and mode-of-operation display (0x6061, parameter 1).
class CANOpenStatus : public ConfigObject {
public:
    CANOpenStatus();
};

}  // namespace jov::motion::drive::config::protocol
