#pragma once

namespace jov::motion::drivesim {

// The drive's current limit over time, an I2t foldback: a current above the continuous current
// uses up a budget of I^2 t above the continuous current's square, as large as the peak current
// uses up in its peak time (a current nearer the continuous one lasts longer); once it is used up
// the limit falls to the continuous current over the foldback time. A current below the continuous
// one (clearly below: a current held at the limit rides on it with its ripple) first raises the
// limit back to the peak over the same time and then fills the budget again by what it stays
// below the continuous current's square: a motor that rested gets its peak back. Currents in any
// one unit.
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
    // None of the peak current's time is used: the next overload gets the whole peak time.
    bool Rested() const { return overload_ <= 0; }

private:
    bool Active(double peak) const { return limits_.continuous > 0 && limits_.continuous < peak; }

    // Seconds of the budget and the fold taken together: the budget's share, at the peak current's
    // rate, up to the peak time; the fold's beyond it.
    double Drained(double overload, double magnitude, double peak, double seconds) const;

    Limits limits_;
    double overload_ = 0;  // the budget used up (in seconds at the peak current), then the fold's seconds
};

}  // namespace jov::motion::drivesim
