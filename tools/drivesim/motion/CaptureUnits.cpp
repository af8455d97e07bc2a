/*
 * Finds the input edges of each cycle by comparing the active inputs with those of the cycle
 * before, and lets each armed unit latch its signal on its edge. Configure and Cycle change the
 * units' state, TakeCaptures empties their counts.
 */
#include "drivesim/motion/CaptureUnits.h"

#include "drivesim/motion/MotionSimulation.h"

#include <utility>

namespace jov::motion::drivesim {

void CaptureUnits::Configure(std::size_t unit, const Setup& setup, bool arm)
{
    Unit& u = units_[unit];
    u.setup = setup;
    // The captured value and the count stay, so a latch not yet taken is not lost.
    if (arm) {
        u.armed = setup.edge != kOff;
        u.complete = false;
    }
}

void CaptureUnits::Cycle(std::uint16_t activeInputs, const DriveSignals& signals)
{
    // The first cycle is compared with itself, so inputs already active then make no edge.
    const std::uint16_t before = judged_ ? lastInputs_ : activeInputs;
    // From 0x05 to 0x03, rose is 0x02 and fell is 0x04.
    const auto rose = static_cast<std::uint16_t>(activeInputs & ~before);
    const auto fell = static_cast<std::uint16_t>(before & ~activeInputs);
    lastInputs_ = activeInputs;
    judged_ = true;
    for (Unit& u : units_) {
        const Setup& s = u.setup;
        // Done before the edge test, so one cycle can both arm a unit and latch it.
        if ((rose & s.arm) != 0 && s.edge != kOff) {
            u.armed = true;
            u.complete = false;
        }
        if (!u.armed || s.input == 0)
            continue;
        const bool edge =
            ((s.edge & kRising) != 0 && (rose & s.input) != 0) || ((s.edge & kFalling) != 0 && (fell & s.input) != 0);
        if (!edge)
            continue;
        u.captured = static_cast<std::int32_t>(codes_.SignalValue(s.signalCode, signals));
        u.complete = true;
        ++u.captures;
        // A single capture disarms itself here.
        u.armed = s.continuous;
    }
}

int CaptureUnits::TakeCaptures(std::size_t unit)
{
    return std::exchange(units_[unit].captures, 0);
}

}  // namespace jov::motion::drivesim
