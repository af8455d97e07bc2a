#pragma once

#include "drivesim/motion/MotionSimulation.h"

#include <cstdint>
#include <optional>

namespace jov::motion::drivesim {

// The signals the drive's scope records, by the host's signal id, and how a
// sample of each is laid out: 2 or 4 bytes, little-endian, currents as
// fractions of the current scale (16 bits with 14 fraction bits, a target
// 32 bits with 16), voltages as fractions of the bus voltage (16 with 14),
// the bus voltage as a fraction of its measuring scale, velocities in counts
// per velocity-loop cycle (32 bits with 16 fraction bits), positions in
// counts, angles as a fraction of an electrical turn (16 bits).
class ScopeSignals {
public:
    explicit ScopeSignals(const SimulationSettings& settings);

    // Bytes a sample of the signal takes, or none for a signal the drive does not record.
    static std::optional<int> SampleSize(int id);
    // Whether a raw sample counts as signed (so a trigger compares it as such).
    static bool IsSigned(int id);

    // The raw sample of a signal, sign-extended to 64 bits.
    std::int64_t Raw(int id, const DriveSignals& signals) const;

private:
    double currentScale_;
    double busVoltage_;
    double busVoltageScale_;
    double velocityCycle_;  // seconds a velocity-loop cycle
};

}  // namespace jov::motion::drivesim
