#pragma once

#include "config/cache/ConfigObject.h"

// Objects that each hold one value under a drive-profile index in the 0x6000 range: the results of
// the two touch probes (position value, time stamp and edge counter, for the positive and the
// negative edge), and the velocity and position windows and delays. Each family shares a base
// that builds the object and its one parameter; a concrete class adds its CANopen index (and, for
// the two velocity windows, that they are stored). The catalogue passes each object's id (and the
// versions of the window objects).

namespace jov::motion::drive::config::state {

/// A latched position, from protocol index 10 on.
class TouchProbeValueState : public ConfigObject {
protected:
    TouchProbeValueState(int objectId, int canOpenIndex);
};

/// The time stamp of a latch, from protocol index 10 on.
class TouchProbeTimeState : public ConfigObject {
protected:
    TouchProbeTimeState(int objectId, int canOpenIndex);
};

/// The number of latches of an edge, from protocol index 10 on.
class TouchProbeCounterState : public ConfigObject {
protected:
    TouchProbeCounterState(int objectId, int canOpenIndex);
};

class TouchProb1PosEdgeValueState : public TouchProbeValueState {
public:
    explicit TouchProb1PosEdgeValueState(int objectId) : TouchProbeValueState(objectId, 0x60BA) {}
};

class TouchProb1PosEdgeTimeState : public TouchProbeTimeState {
public:
    explicit TouchProb1PosEdgeTimeState(int objectId) : TouchProbeTimeState(objectId, 0x60D1) {}
};

class TouchProb1PosEdgeCounterState : public TouchProbeCounterState {
public:
    explicit TouchProb1PosEdgeCounterState(int objectId) : TouchProbeCounterState(objectId, 0x60D5) {}
};

class TouchProb1NegEdgeValueState : public TouchProbeValueState {
public:
    explicit TouchProb1NegEdgeValueState(int objectId) : TouchProbeValueState(objectId, 0x60BB) {}
};

class TouchProb1NegEdgeTimeState : public TouchProbeTimeState {
public:
    explicit TouchProb1NegEdgeTimeState(int objectId) : TouchProbeTimeState(objectId, 0x60D2) {}
};

class TouchProb1NegEdgeCounterState : public TouchProbeCounterState {
public:
    explicit TouchProb1NegEdgeCounterState(int objectId) : TouchProbeCounterState(objectId, 0x60D6) {}
};

class TouchProb2PosEdgeValueState : public TouchProbeValueState {
public:
    explicit TouchProb2PosEdgeValueState(int objectId) : TouchProbeValueState(objectId, 0x60BC) {}
};

class TouchProb2PosEdgeTimeState : public TouchProbeTimeState {
public:
    explicit TouchProb2PosEdgeTimeState(int objectId) : TouchProbeTimeState(objectId, 0x60D3) {}
};

class TouchProb2PosEdgeCounterState : public TouchProbeCounterState {
public:
    explicit TouchProb2PosEdgeCounterState(int objectId) : TouchProbeCounterState(objectId, 0x60D7) {}
};

class TouchProb2NegEdgeValueState : public TouchProbeValueState {
public:
    explicit TouchProb2NegEdgeValueState(int objectId) : TouchProbeValueState(objectId, 0x60BD) {}
};

class TouchProb2NegEdgeTimeState : public TouchProbeTimeState {
public:
    explicit TouchProb2NegEdgeTimeState(int objectId) : TouchProbeTimeState(objectId, 0x60D4) {}
};

class TouchProb2NegEdgeCounterState : public TouchProbeCounterState {
public:
    explicit TouchProb2NegEdgeCounterState(int objectId) : TouchProbeCounterState(objectId, 0x60D8) {}
};

}  // namespace jov::motion::drive::config::state

namespace jov::motion::drive::config::config {

/// One 16-bit setting under a drive-profile index, for the protocol versions given.
class CAN6000IndexUShort : public ConfigObject {
protected:
    CAN6000IndexUShort(int objectId, VersionRange versions, int canOpenIndex, bool stored = false);
};

class CANAtVelocityWindowConfig : public CAN6000IndexUShort {
public:
    CANAtVelocityWindowConfig(int objectId, VersionRange versions)
        : CAN6000IndexUShort(objectId, versions, 0x606D, /*stored=*/true)
    {}
};

class CANZeroVelocityWindowConfig : public CAN6000IndexUShort {
public:
    CANZeroVelocityWindowConfig(int objectId, VersionRange versions)
        : CAN6000IndexUShort(objectId, versions, 0x606F, /*stored=*/true)
    {}
};

class CANZeroVelocityDelayConfig : public CAN6000IndexUShort {
public:
    CANZeroVelocityDelayConfig(int objectId, VersionRange versions) : CAN6000IndexUShort(objectId, versions, 0x6070) {}
};

class CANAtVelocityDelayConfig : public CAN6000IndexUShort {
public:
    CANAtVelocityDelayConfig(int objectId, VersionRange versions) : CAN6000IndexUShort(objectId, versions, 0x606E) {}
};

class CANAtPositionDelayConfig : public CAN6000IndexUShort {
public:
    CANAtPositionDelayConfig(int objectId, VersionRange versions) : CAN6000IndexUShort(objectId, versions, 0x6068) {}
};

/// The current monitor value; the catalogue gives it protocol indexes 2 to 4.
class CurrentMonitorState : public CAN6000IndexUShort {
public:
    CurrentMonitorState(int objectId, VersionRange versions) : CAN6000IndexUShort(objectId, versions, 0x6078) {}
};

}  // namespace jov::motion::drive::config::config
