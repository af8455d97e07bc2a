#pragma once

#include "config/cache/ConfigObject.h"

// Position feedback: the encoder and resolver settings of the oldest protocol versions, the
// incremental-encoder settings of the motor feedback (two objects of one layout) and the access
// to an encoder's memory.

namespace jov::motion::drive::config::config {

/// Resolver, encoder interpolation and encoder emulation settings, up to protocol index 14.
class FeedbackConfig : public ConfigObject {
public:
    FeedbackConfig();
};

/// The incremental-encoder settings of a motor feedback input; the catalogue holds it twice,
/// as objects 124 (CANopen index 0x2070) and 125 (0x2072).
class IncrEncoderMotorFdbkConfig : public ConfigObject {
public:
    explicit IncrEncoderMotorFdbkConfig(int objectId);
};

/// Access to an encoder's memory (write-only), from protocol index 37 on.
class EncoderMemoryConfig : public ConfigObject {
public:
    EncoderMemoryConfig();
};

}  // namespace jov::motion::drive::config::config
