#pragma once

// What the motion tests share: readable texts in failure messages, and a simulated drive set up to
// jog.

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/motion/MovingDrive.h"

#include <QString>

#include <cstdint>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace jov::setup::qor::indexing {

// The velocity-loop cycles a second of the simulated drive, and the size of the motion-script area
// PrepareForJogging gives it.
inline constexpr double kVelocityLoopRate = 10000;
inline constexpr std::uint32_t kScriptAreaBytes = 4096;

// Position over the velocity loop (mode 4 in bits 1 to 3 of the mode word), a motion-script area,
// and jog speeds of 20000 and 40000 counts a second; the drive's own mode holds the motor where a
// routine leaves it.
inline void PrepareForJogging(motion::drivesim::CatalogueDrive& catalogue, motion::drivesim::MovingDrive& moving)
{
    namespace cfg = motion::drive::config;
    catalogue.Dictionary().WithEditor([](cfg::CacheEditor& editor) {
        std::uint16_t word = 0;
        return editor.getValue<std::uint16_t>(cfg::kActiveModeState, 0, word) &&
               editor.setValue<std::uint16_t>(cfg::kActiveModeState, 0,
                                              static_cast<std::uint16_t>((word & ~0xEu) | 4u << 1)) &&
               editor.setValue<std::uint32_t>(cfg::kControlBoardConfig, 19, kScriptAreaBytes) &&
               editor.setValue<double>(cfg::kJoggingConfig, 0, 200000 / kVelocityLoopRate / kVelocityLoopRate) &&
               editor.setValue<double>(cfg::kJoggingConfig, 1, 400000 / kVelocityLoopRate / kVelocityLoopRate) &&
               editor.setValue<double>(cfg::kJoggingConfig, 2, 20000 / kVelocityLoopRate) &&
               editor.setValue<double>(cfg::kJoggingConfig, 3, 40000 / kVelocityLoopRate);
    });
    moving.Motion().With(
        [](motion::drivesim::MotionSimulation& drive) { drive.SetMode(motion::drivesim::CommandMode::Position); });
}

}  // namespace jov::setup::qor::indexing
