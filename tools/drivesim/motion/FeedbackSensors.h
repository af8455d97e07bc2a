#pragma once

#include <cstdint>

namespace jov::motion::drivesim {

struct DriveHardware;

// The encoder on the motor shaft, counting up as the rotor turns forward. It
// reads 0 at zeroAngle, the mechanical angle from the power-up position at
// which the rotor's d axis lies at the configured electrical offset. An
// incremental encoder counts 4 a line and has an index pulse once a turn; a
// serial absolute encoder (when the hardware names one) counts 2^bits a turn
// and has no index.
// Floor division and the remainder (0 to divisor - 1) by a fixed positive divisor: a shift and a
// mask when it is a power of two (a turn's counts, the velocity loop's divider usually are), which
// costs a fraction of the processor's division the drive would do several times a cycle.
class FixedDivisor {
public:
    explicit FixedDivisor(std::int64_t divisor) : divisor_(divisor)
    {
        if (divisor > 0 && (divisor & (divisor - 1)) == 0)
            while ((std::int64_t{1} << shift_) != divisor)
                ++shift_;
        else
            shift_ = -1;
    }
    std::int64_t Divisor() const { return divisor_; }
    std::int64_t Floor(std::int64_t n) const
    {
        if (shift_ >= 0)
            return n >> shift_;
        return n / divisor_ - ((n % divisor_ != 0 && n < 0) ? 1 : 0);
    }
    std::int64_t Remainder(std::int64_t n) const
    {
        if (shift_ >= 0)
            return n & (divisor_ - 1);
        return ((n % divisor_) + divisor_) % divisor_;
    }

private:
    std::int64_t divisor_;
    int shift_ = 0;
};

class IncrementalEncoder {
public:
    IncrementalEncoder(const DriveHardware& hardware, double zeroAngle);

    std::int64_t CountsPerTurn() const { return countsPerTurn_; }
    // The count at a mechanical angle (rad, from the power-up position).
    std::int64_t Count(double motorAngle) const;
    // Whether the index pulse is high at that count.
    bool Index(std::int64_t count) const;
    // How many index pulses lie between count 0 and the count (floor): two
    // counts differ in it when the index passed between them.
    std::int64_t IndexTurn(std::int64_t count) const;
    // The count of the index pulse that ends index turn n.
    std::int64_t IndexCount(std::int64_t turn) const { return turn * countsPerTurn_ + indexCount_; }

private:
    std::int64_t countsPerTurn_;
    FixedDivisor turn_;
    std::int64_t indexCount_;
    bool hasIndex_;
    double zeroAngle_;
};

// Three Hall sensors 120 electrical degrees apart: sensor A is high for the
// half turn from the configured angle, B from 120 degrees after it, C from
// 240 degrees after it. The state is the three levels as bits 0, 1 and 2 in
// the order the wires are connected (the order's name spells the input each
// sensor is on: CAB puts A on bit 2, B on bit 0, C on bit 1). The angle is that of the torque axis, a
// quarter turn after the d axis, as a host's Hall table counts it: an angle
// within 60 degrees of 0 is what a host finds as the Hall offset of the
// wires' order (further off, the wires read as their cyclic neighbours).
class HallSensors {
public:
    explicit HallSensors(const DriveHardware& hardware);

    int State(double electricalAngle) const;

private:
    int StateOf(double phase) const;

    double angle_;  // rad, of the d axis
    int order_;
    // The sixty degrees in which the state last asked for holds (electrical angles, a little inside
    // the sector's edges), and that state: the drive asks every cycle, and the rotor leaves a sector
    // a few times a turn.
    mutable double sectorLow_ = 0;
    mutable double sectorHigh_ = -1;
    mutable int sectorState_ = 0;
};

}  // namespace jov::motion::drivesim
