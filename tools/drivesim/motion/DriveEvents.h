#pragma once

#include "drivesim/motion/MotionSimulation.h"

#include <array>
#include <cstdint>
#include <optional>

namespace jov::motion::drivesim {

// Where the drive reports its events: event 16w + b is bit b of event word w, and word w is
// parameter kEventWordParameters[w] of the status object (13) and of the history object (39).
inline constexpr std::array<int, 7> kEventWordParameters{3, 4, 5, 2, 1, 0, 6};

// The events a fault of the power state machine raises while it holds the fault.
inline constexpr int kOverCurrentEvent = 67;
inline constexpr int kFollowingErrorEvent = 23;
inline constexpr int kParameterFaultEvent = 48;
inline constexpr int kOverVoltageEvent = 69;
inline constexpr int kDriveOverTemperatureEvent = 70;
inline constexpr std::array<int, 5> kFaultEvents{kOverCurrentEvent, kFollowingErrorEvent, kParameterFaultEvent,
                                                 kOverVoltageEvent, kDriveOverTemperatureEvent};

// The event of a fault by its error code (as the power state machine holds it); none for 0 or a
// code no event reports.
constexpr std::optional<int> FaultEvent(std::uint16_t errorCode)
{
    switch (errorCode) {
        case MotionSimulation::kOverCurrent: return kOverCurrentEvent;
        case MotionSimulation::kFollowingError: return kFollowingErrorEvent;
        case MotionSimulation::kParameterError: return kParameterFaultEvent;
        case MotionSimulation::kOverVoltage: return kOverVoltageEvent;
        case MotionSimulation::kDriveOverTemperature: return kDriveOverTemperatureEvent;
        default: return std::nullopt;
    }
}

// Event word w as the drive holds it at a cycle: `reported` (the word as the drive's status object
// last held it) with the bits of the fault events taken from the fault held then.
constexpr std::uint16_t EventWordAt(int word, std::uint16_t reported, std::uint16_t errorCode)
{
    auto bits = static_cast<unsigned>(reported);
    const std::optional<int> active = FaultEvent(errorCode);
    for (const int event : kFaultEvents) {
        if (event / 16 != word)
            continue;
        const unsigned mask = 1u << (event % 16);
        bits = active == event ? bits | mask : bits & ~mask;
    }
    return static_cast<std::uint16_t>(bits);
}

}  // namespace jov::motion::drivesim
