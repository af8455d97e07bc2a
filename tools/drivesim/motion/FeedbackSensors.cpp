#include "drivesim/motion/FeedbackSensors.h"

#include "drivesim/motion/MotorParameters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace jov::motion::drivesim {

namespace {

std::int64_t CountsPerTurnOf(const DriveHardware& hardware)
{
    if (hardware.serialEncoder != 0)
        return std::int64_t{1} << hardware.serialBits;
    return 4 * static_cast<std::int64_t>(hardware.encoderLines);
}

}  // namespace

IncrementalEncoder::IncrementalEncoder(const DriveHardware& hardware, double zeroAngle)
    : countsPerTurn_(CountsPerTurnOf(hardware)), turn_(countsPerTurn_), indexCount_(hardware.indexCount),
      hasIndex_(hardware.serialEncoder == 0), zeroAngle_(zeroAngle)
{}

std::int64_t IncrementalEncoder::Count(double motorAngle) const
{
    // Within what the count can hold (and a NaN counts 0): the drive faults a model that runs
    // away before it gets there, but a count is never undefined.
    constexpr double kMost = 4.0e18;
    const double counts =
        std::floor((motorAngle - zeroAngle_) / (2 * std::numbers::pi) * static_cast<double>(countsPerTurn_));
    return std::isnan(counts) ? 0 : static_cast<std::int64_t>(std::clamp(counts, -kMost, kMost));
}

bool IncrementalEncoder::Index(std::int64_t count) const
{
    if (!hasIndex_)
        return false;
    return turn_.Remainder(count) == indexCount_;
}

std::int64_t IncrementalEncoder::IndexTurn(std::int64_t count) const
{
    if (!hasIndex_)
        return 0;  // no index ever passes
    return turn_.Floor(count - indexCount_);
}

HallSensors::HallSensors(const DriveHardware& hardware)
    : angle_((hardware.hallAngle - 90) * std::numbers::pi / 180), order_(hardware.hallOrder)
{}

int HallSensors::State(double electricalAngle) const
{
    if (electricalAngle > sectorLow_ && electricalAngle < sectorHigh_)
        return sectorState_;
    const double turn = 2 * std::numbers::pi;
    // Where in its turn the rotor is, from sensor A's rising edge.
    double phase = std::fmod(electricalAngle - angle_, turn);
    if (phase < 0)
        phase += turn;
    sectorState_ = StateOf(phase);
    // The sector's edges lie at whole sixths of a turn of the phase; kept clear of them by far more
    // than the rounding of the sums above, so that within the range the state is the one worked out.
    const double sixth = turn / 6;
    const double start = electricalAngle - phase + std::floor(phase / sixth) * sixth;
    const double margin = 1e-9 * (1 + std::fabs(electricalAngle));
    sectorLow_ = start + margin;
    sectorHigh_ = start + sixth - margin;
    if (!(electricalAngle > sectorLow_ && electricalAngle < sectorHigh_))
        sectorHigh_ = sectorLow_;  // too close to an edge to tell: nothing kept
    return sectorState_;
}

int HallSensors::StateOf(double phase) const
{
    // The input (bit) each sensor A, B and C is wired to, for the six orders:
    // the order's name spells them (BCA: A on input B, B on C, C on A), as a
    // host's Hall table does.
    static constexpr std::array<std::array<int, 3>, 6> kInputs{
        {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}}};
    const double turn = 2 * std::numbers::pi;
    std::array<bool, 3> level{};
    for (int sensor = 0; sensor < 3; ++sensor) {
        double own = phase - sensor * turn / 3;
        if (own < 0)
            own += turn;
        level[sensor] = own < turn / 2;
    }
    int state = 0;
    for (int sensor = 0; sensor < 3; ++sensor)
        state |= (level[sensor] ? 1 : 0) << kInputs[order_][sensor];
    return state;
}

}  // namespace jov::motion::drivesim
