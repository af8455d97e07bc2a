#pragma once

#include "config/cache/ConfigObject.h"

// What the drive measures and computes at its inputs, outputs, sensors, filters and loops:
// read-only objects the program shows and never configures. Several exist in two forms over the
// protocol versions (see each class); a drive has one of them.

namespace jov::motion::drive::config::state {

/// Four converter words: parameters 0 to 3 up to protocol index 1, 4 to 7 from 2 on.
class ADCState : public ConfigObject {
public:
    ADCState();
};

/// Four analog inputs, ids 4n to 4n + 3 for input n: two words and a 32-bit value from protocol
/// index 10 on, around the 16-bit input value (4n + 2) that every version has.
class AnalogInputState : public ConfigObject {
public:
    AnalogInputState();
};

/// The two analog output values (parameters 1 and 2; there is no 0), up to protocol index 19.
class AnalogOutputState : public ConfigObject {
public:
    AnalogOutputState();
};

class AuxCommandState : public ConfigObject {
public:
    AuxCommandState();
};

/// Up to protocol index 19.
class AuxEncoderState : public ConfigObject {
public:
    AuxEncoderState();
};

/// The biquad filters' values; the eighth from protocol index 10 on.
class BiquadState : public ConfigObject {
public:
    BiquadState();
};

class CammingState : public ConfigObject {
public:
    CammingState();
};

/// The three capture values, up to protocol index 19.
class CaptureState : public ConfigObject {
public:
    CaptureState();
};

/// Protocol index 0 only.
class CommutationState : public ConfigObject {
public:
    CommutationState();
};

/// The feedback sensor from protocol index 1 on; FeedbackSensorState before.
class CommutationFdbkSensorState : public ConfigObject {
public:
    CommutationFdbkSensorState();
};

/// Currents and voltages of the current loop: parameters 0 to 18 up to protocol index 7, 19 to 44
/// from 8 on. The one stored state object.
class CurrentLoopState : public ConfigObject {
public:
    CurrentLoopState();
};

class DeadbandState : public ConfigObject {
public:
    DeadbandState();
};

/// The input word; five more from protocol index 22 on.
class DigitalInputState : public ConfigObject {
public:
    DigitalInputState();
};

/// Protocol indexes 1 to 21.
class DigitalOutputState : public ConfigObject {
public:
    DigitalOutputState();
};

/// The feedback sensor at protocol index 0; CommutationFdbkSensorState after.
class FeedbackSensorState : public ConfigObject {
public:
    FeedbackSensorState();
};

class MotionEngineState : public ConfigObject {
public:
    MotionEngineState();
};

/// The programmable limit switch.
class PLSState : public ConfigObject {
public:
    PLSState();
};

class PositionLoopState : public ConfigObject {
public:
    PositionLoopState();
};

}  // namespace jov::motion::drive::config::state
