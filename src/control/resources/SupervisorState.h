#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace jov::motion::host {

// The operating-mode supervisors of a drive, by number; kNone means none.
namespace supervisor {
inline constexpr std::int32_t kTestMode = 1;
inline constexpr std::int32_t kPvt = 3;
inline constexpr std::int32_t kTestModeShaped = 6;
inline constexpr std::int32_t kCommutation = 7;
inline constexpr std::int32_t kHoming = 8;
inline constexpr std::int32_t kMotionEngine = 9;
inline constexpr std::int32_t kJog = 10;
inline constexpr std::int32_t kPhaseDetect = 11;
inline constexpr std::int32_t kNone = 12;
}  // namespace supervisor

// The five fields of a drive's mode configuration word (F0, F1, F2, F3, F7).
struct ModeConfiguration {
    std::int32_t f0 = 0;
    std::int32_t f1 = 0;
    std::int32_t f2 = 0;
    std::int32_t f3 = 0;
    std::int32_t f7 = 0;
    bool operator==(const ModeConfiguration&) const = default;
};

// Which supervisor runs on a drive and what it replaced. One per drive,
// shared by the mode controllers of both links.
struct SupervisorState {
    // The supervisor this program started. Atomic, as the next: the panes that poll the drive on a
    // worker ask which supervisor runs while the user-interface thread starts or ends one.
    std::atomic<std::int32_t> activeMode = supervisor::kNone;
    // The supervisor last seen running on the drive.
    std::atomic<std::int32_t> driveMode = supervisor::kNone;
    // The drive's basic configuration and mode, saved before a supervisor starts.
    ModeConfiguration savedConfig{2, 5, 1, 0, 4};
    std::int32_t savedMode = supervisor::kNone;
    std::int32_t jogDirection = 0;
    std::int32_t jogSelector = 0;
    std::int32_t testType = 6;
};

}  // namespace jov::motion::host
