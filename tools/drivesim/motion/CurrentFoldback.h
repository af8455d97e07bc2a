#pragma once

namespace jov::motion::drivesim {

// The drive's current limit over time: the peak current for as long as the drive may hold it, then
// down to the continuous current over the foldback time. The time the current has stood above the
// continuous limit builds up while it does and runs down again, at the same rate, while the current
// stays below it: a motor that rested gets its peak back. Currents in any one unit.
class CurrentFoldback {
public:
    struct Limits {
        double continuous = 0;       // 0: none, the peak always
        double peakSeconds = 0;      // how long the peak is held
        double foldbackSeconds = 0;  // from the peak down to the continuous current
    };

    // New limits keep the time built up (as far as they allow it).
    void SetLimits(const Limits& limits);
    // A cycle of `seconds` with the drive's current at `magnitude`, under the peak `peak`.
    void Cycle(double magnitude, double peak, double seconds);
    // The limit now under the peak `peak`: the peak, the continuous current or on the way between.
    double Limit(double peak) const;
    void Reset() { overload_ = 0; }

private:
    bool Active(double peak) const { return limits_.continuous > 0 && limits_.continuous < peak; }

    Limits limits_;
    double overload_ = 0;  // seconds above the continuous current, less those below it since
};

}  // namespace jov::motion::drivesim
