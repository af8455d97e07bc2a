/*
 * Turns the temperatures of the motor and the power stage into one factor from 0 to 1. Cycle picks
 * by the option which temperatures count and against which levels; Share smooths each one,
 * remembers a cutoff until it has cooled, and scales the span below the cutoff.
 */
#include "drivesim/motion/ThermalRegulator.h"

#include <algorithm>
#include <cmath>

namespace jov::motion::drivesim {

namespace {

// The stricter of the two for each temperature, with the slower smoothing.
ThermalRegulator::Levels Lesser(const ThermalRegulator::Levels& a, const ThermalRegulator::Levels& b)
{
    return {std::min(a.limiting, b.limiting), std::min(a.reEnable, b.reEnable), std::min(a.cutoff, b.cutoff),
            std::max(a.timeConstant, b.timeConstant)};
}

}  // namespace

double ThermalRegulator::Judged::Share(double present, const Levels& levels, double seconds)
{
    // The first temperature is taken as it is, there being no earlier one to smooth from.
    if (!started || !(levels.timeConstant > 0))
        celsius = present;
    else
        celsius = present + (celsius - present) * std::exp(-seconds / levels.timeConstant);
    started = true;
    // Between re-enable and cutoff the earlier decision stands, which keeps the share from
    // toggling around the cutoff.
    if (celsius >= levels.cutoff)
        cutOff = true;
    else if (celsius <= levels.reEnable)
        cutOff = false;
    if (cutOff)
        return 0;
    if (celsius <= levels.limiting)
        return 1;
    const double span = levels.cutoff - levels.limiting;
    // With limiting at 80 and cutoff at 100, 90 degrees gives 1 - 10 / 20 = 0.5.
    return span > 0 ? std::clamp(1 - (celsius - levels.limiting) / span, 0.0, 1.0) : 0.0;
}

void ThermalRegulator::Cycle(double motorCelsius, double stageCelsius, double seconds)
{
    // A temperature the option does not judge starts afresh when it comes to be judged.
    const int option = settings_.option;
    if (option != External && option != Both)
        motor_ = {};
    if (option != Board && option != LesserOfBoth && option != Both)
        stage_ = {};
    switch (settings_.option) {
        case External: factor_ = motor_.Share(motorCelsius, settings_.user, seconds); break;
        case Board: factor_ = stage_.Share(stageCelsius, settings_.board, seconds); break;
        case LesserOfBoth:
            factor_ = stage_.Share(stageCelsius, Lesser(settings_.user, settings_.board), seconds);
            break;
        case Both:
            factor_ = std::min(motor_.Share(motorCelsius, settings_.user, seconds),
                               stage_.Share(stageCelsius, settings_.board, seconds));
            break;
        default: factor_ = 1; break;
    }
}

}  // namespace jov::motion::drivesim
