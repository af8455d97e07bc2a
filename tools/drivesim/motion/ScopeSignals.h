#pragma once

#include "drivesim/motion/MotionSimulation.h"

#include <array>
#include <cstdint>
#include <optional>

namespace jov::motion::drivesim {

// The signals the drive's scope records, by the host's signal id, and how a
// sample of each is laid out: 2 or 4 bytes, little-endian, currents as
// fractions of the current scale (16 bits with 14 fraction bits, a target
// 32 bits with 16), voltages as fractions of the bus voltage (16 with 14),
// the bus voltage as a fraction of its measuring scale, velocities in counts
// per velocity-loop cycle (32 bits with 16 fraction bits), positions in
// counts, angles as a fraction of an electrical turn (16 bits), status words as the drive holds
// them (16 bits, unsigned).
class ScopeSignals {
public:
    // The status words as the drive's objects last reported them: its event words (event 16w + b
    // is bit b of word w) and its processed digital inputs and outputs.
    struct StatusWords {
        std::array<std::uint16_t, 7> events{};
        std::uint16_t digitalInputs = 0;
        std::uint16_t digitalOutputs = 0;
    };

    explicit ScopeSignals(const SimulationSettings& settings);

    // Bytes a sample of the signal takes, or none for a signal the drive does not record.
    static std::optional<int> SampleSize(int id);
    // Whether a raw sample counts as signed (so a trigger compares it as such).
    static bool IsSigned(int id);

    // Whether the signal is one of the drive's status words.
    static bool IsStatusWord(int id);

    // The raw sample of a signal, sign-extended to 64 bits. A status word is the one last
    // reported, with the fault events the cycle's fault raises.
    std::int64_t Raw(int id, const DriveSignals& signals) const;

    void SetStatusWords(const StatusWords& words) { status_ = words; }

private:
    double currentScale_;
    double busVoltage_;
    double busVoltageScale_;
    double velocityCycle_;  // seconds a velocity-loop cycle
    StatusWords status_;
};

}  // namespace jov::motion::drivesim
