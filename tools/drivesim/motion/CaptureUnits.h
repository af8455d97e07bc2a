#pragma once

#include "drivesim/motion/LegacyTraceRecorder.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace jov::motion::drivesim {

struct DriveSignals;

// The drive's three high-speed capture units: on the configured edge of its capture input a unit
// latches the value of the drive signal its configuration names (a drive signal code, as the
// legacy trace knows them; both words' codes of a 32-bit signal latch the whole value). A single
// capture latches once and waits until an input with its arm function becomes active or its
// configuration is written again; a continuous one latches at every edge. Judged every cycle on
// the inputs active then. Not thread-safe.
class CaptureUnits {
public:
    static constexpr std::size_t kUnits = 3;
    enum Edge : int { kOff = 0, kRising = 1, kFalling = 2, kBoth = 3 };
    struct Setup {
        int edge = kOff;
        bool continuous = false;
        std::uint16_t signalCode = 0;
        std::uint16_t input = 0;  // the capture input (a mask of the inputs)
        std::uint16_t arm = 0;    // the inputs whose function arms the unit again
    };

    // currentScale (A) and velocityRate (Hz): the units the drive signal codes' values are in.
    CaptureUnits(double currentScale, double velocityRate) : codes_(currentScale, velocityRate) {}

    // A written configuration arms the unit; new input functions alone (arm) do not.
    void Configure(std::size_t unit, const Setup& setup, bool arm);
    void Cycle(std::uint16_t activeInputs, const DriveSignals& signals);

    std::int32_t Captured(std::size_t unit) const { return units_[unit].captured; }
    // Latched since the unit was last armed.
    bool Complete(std::size_t unit) const { return units_[unit].complete; }
    // How often it latched since the last call.
    int TakeCaptures(std::size_t unit);

private:
    struct Unit {
        Setup setup;
        bool armed = false;
        bool complete = false;
        std::int32_t captured = 0;
        int captures = 0;
    };
    LegacyTraceRecorder codes_;  // only its signal codes' values
    std::array<Unit, kUnits> units_{};
    std::uint16_t lastInputs_ = 0;
    bool judged_ = false;  // lastInputs_ holds a cycle's inputs
};

}  // namespace jov::motion::drivesim
