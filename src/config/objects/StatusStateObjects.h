#pragma once

#include "config/cache/ConfigObject.h"

// What the drive reports about its power bridge, profiler, loops, PVT buffer, inputs, status
// words, counters, temperatures and feedback devices: read-only objects (but for the redundant
// current values) that the program shows and never configures.

namespace jov::motion::drive::config::state {

/// Its words do not follow the ids: 0, 5 to 8, 4, 1 to 3, 9 to 13.
class PowerBridgeState : public ConfigObject {
public:
    PowerBridgeState();
};

class ProfilerState : public ConfigObject {
public:
    ProfilerState();
};

/// The PVT buffer status word up to protocol index 21 (PVTState parameter 3 from 22 on), split
/// into bits 0-4, 5-7 and single bits 8 to 15.
class PVTQuickState : public ConfigObject {
public:
    PVTQuickState();
};

/// PVT buffer counters; from protocol index 22 on also the status word (parameter 3), split into
/// bits 0-7 and single bits 8 to 15.
class PVTState : public ConfigObject {
public:
    PVTState();
};

/// The PWM-and-direction command input.
class PWMAndDirState : public ConfigObject {
public:
    PWMAndDirState();
};

/// Only on drives with the optional feature (3, 0).
class RedundantCurrentValuesState : public ConfigObject {
public:
    RedundantCurrentValuesState();
};

class SinCosEncoderState : public ConfigObject {
public:
    SinCosEncoderState();
};

/// The status-word histories (0x2003 sub-indexes 1 to 6).
class StatusHistoryState : public ConfigObject {
public:
    StatusHistoryState();
};

/// The drive's seven status words (0x2002 sub-indexes 1 to 7), each with an editor that gives its
/// defined bits one by one. Words 0 to 5 and their editors exist in boot-loader mode too.
class StatusState : public ConfigObject {
public:
    StatusState();
};

class SummationState : public ConfigObject {
public:
    SummationState();
};

// Test registers of four widths.

class TestI16State : public ConfigObject {
public:
    TestI16State();
};

class TestI32State : public ConfigObject {
public:
    TestI32State();
};

class TestUInt16State : public ConfigObject {
public:
    TestUInt16State();
};

class TestUInt32State : public ConfigObject {
public:
    TestUInt32State();
};

class TemperatureState : public ConfigObject {
public:
    TemperatureState();
};

class VelocityLoopState : public ConfigObject {
public:
    VelocityLoopState();
};

// Feedback positions of the serial and incremental encoders, from protocol index 6 on.

class BissCFeedbackState : public ConfigObject {
public:
    BissCFeedbackState();
};

class IncEnc1FeedbackState : public ConfigObject {
public:
    IncEnc1FeedbackState();
};

class IncEnc2FeedbackState : public ConfigObject {
public:
    IncEnc2FeedbackState();
};

/// CANopen digital inputs (0x60FD), from protocol index 10 on.
class CANDigitalInputsState : public ConfigObject {
public:
    CANDigitalInputsState();
};

/// CANopen digital outputs (0x60FE), from protocol index 10 on.
class CANDigitalOutputsState : public ConfigObject {
public:
    CANDigitalOutputsState();
};

/// Protocol indexes 2 to 4.
class CurrentLoopCommutationValuesState : public ConfigObject {
public:
    CurrentLoopCommutationValuesState();
};

}  // namespace jov::motion::drive::config::state
