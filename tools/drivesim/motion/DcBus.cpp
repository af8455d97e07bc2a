#include "drivesim/motion/DcBus.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drivesim {

DcBus::DcBus(double nominalVoltage, double capacitance)
    : nominal_(nominalVoltage), capacitance_(capacitance), voltage_(nominalVoltage)
{}

void DcBus::SetShunt(std::optional<Shunt> shunt)
{
    shunt_ = shunt;
    SwitchShunt();
}

void DcBus::SwitchShunt()
{
    const bool wasOn = shuntOn_;
    if (!shunt_ || shunt_->resistance <= 0)
        shuntOn_ = false;
    else if (voltage_ >= shunt_->turnOnVoltage)
        shuntOn_ = true;
    else if (voltage_ < shunt_->turnOnVoltage - kHysteresis)
        shuntOn_ = false;
    if (shuntOn_ && !wasOn)
        ++timesOn_;
}

void DcBus::Step(double bridgePower, double seconds)
{
    const double squared = voltage_ * voltage_;
    const double resistorPower = squared / kBleederOhms + (shuntOn_ ? squared / shunt_->resistance : 0.0);
    // The capacitors' energy changes by what goes in less what goes out; the supply tops them up to
    // the nominal voltage.
    const double energy = 0.5 * capacitance_ * squared - (bridgePower + resistorPower) * seconds;
    voltage_ = energy > 0 ? std::sqrt(2 * energy / capacitance_) : 0.0;
    // Within a millivolt the bleeder has done its work.
    if (voltage_ < nominal_ + kSettledWithin)
        voltage_ = nominal_;
    SwitchShunt();
}

}  // namespace jov::motion::drivesim
