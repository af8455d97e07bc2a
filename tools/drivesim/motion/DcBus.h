#pragma once

#include <optional>

namespace jov::motion::drivesim {

// The drive's DC bus: its capacitors between the supply and the bridge. The supply only feeds, so
// the bus stays at its nominal voltage while the bridge draws power and rises while the motor
// brakes and feeds power back, until the shunt regulator switches its resistor across the bus: on
// at its turn-on voltage, off again kHysteresis volts below it (a turn-on voltage at or below the
// nominal one keeps it on). Its bleeder resistor takes what is left down to the nominal voltage
// within some seconds once nothing feeds it.
class DcBus {
public:
    static constexpr double kHysteresis = 1.0;       // V
    static constexpr double kBleederOhms = 10000.0;  // ohm

    struct Shunt {
        double turnOnVoltage = 0;  // V
        double resistance = 0;     // ohm
    };

    DcBus(double nominalVoltage, double capacitance);

    // The shunt in use; none: no shunt, the bus keeps what it is fed.
    void SetShunt(std::optional<Shunt> shunt);
    // One cycle of `seconds` in which the bridge draws `bridgePower` watts from the bus (negative:
    // the motor feeds it).
    void Step(double bridgePower, double seconds);

    double Voltage() const { return voltage_; }
    bool ShuntOn() const { return shuntOn_; }
    // How often the shunt has switched on since the start: a host that looks now and then learns
    // that it did, however briefly.
    long long TimesShuntOn() const { return timesOn_; }
    // At its nominal voltage, where a cycle without bridge power changes nothing.
    bool Settled() const { return voltage_ <= nominal_; }

private:
    void SwitchShunt();

    static constexpr double kSettledWithin = 1e-3;  // V

    double nominal_;
    double capacitance_;
    double voltage_;
    std::optional<Shunt> shunt_;
    bool shuntOn_ = false;
    long long timesOn_ = 0;
};

}  // namespace jov::motion::drivesim
