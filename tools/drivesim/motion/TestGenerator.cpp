#include "drivesim/motion/TestGenerator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jov::motion::drivesim {

void TestGenerator::Start(double now)
{
    running_ = true;
    start_ = now;
}

double TestGenerator::Output(double now)
{
    if (!running_)
        return 0;
    const double t = Elapsed(now);
    if (t < 0)
        return 0;
    const double period = settings_.period;
    const int repeats = std::max(1, settings_.repeats);
    // A sine of one frequency runs until it is stopped; the period bounds a chirp.
    if (settings_.mode == Mode::Chirp && period > 0 && t >= period * repeats) {
        running_ = false;
        return 0;
    }
    const double twoPi = 2 * std::numbers::pi;
    double phase = 0;
    if (settings_.mode == Mode::Chirp && period > 0) {
        // Linear sweep: the phase is the integral of the frequency over the period.
        const double within = std::fmod(t, period);
        const double rate = (settings_.secondFrequency - settings_.firstFrequency) / period;
        phase = twoPi * (settings_.firstFrequency * within + rate * within * within / 2);
    } else {
        phase = twoPi * settings_.firstFrequency * t;
    }
    return settings_.bias + settings_.amplitude * std::sin(phase);
}

}  // namespace jov::motion::drivesim
