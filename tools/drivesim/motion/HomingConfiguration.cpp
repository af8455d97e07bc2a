/*
 * Turns the drive's homing entries into settings in counts and seconds, scaling speed and
 * acceleration by the velocity loop's rate and taking the home offset from HomePosition, which can
 * also be called by itself.
 */
#include "drivesim/motion/HomingConfiguration.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/motion/ObjectValues.h"

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

constexpr int kSearchSpeed = 1;
constexpr int kMethod = 2;
constexpr int kAcceleration = 3;
constexpr int kBackoffDistance = 4;
// The back-off distance's raw value is a fraction of this many counts.
constexpr double kBackoffCounts = 4294967295.0;
constexpr int kStartupOptions = 42;
constexpr int kHardStopCriteria = 3;
constexpr unsigned kCriteriaFields = 6;
constexpr int kOldHomePosition = 1;  // of the position limits, before protocol index 20

}  // namespace

HomingSettings ReadHomingSettings(cfg::CacheEditor& editor, double velocityRate)
{
    HomingSettings homing;
    homing.method = DictionaryValue<std::uint16_t>(editor, cfg::kHomingConfig, kMethod);
    homing.searchSpeed = DictionaryValue<double>(editor, cfg::kHomingConfig, kSearchSpeed) * velocityRate;
    // Per cycle squared needs the rate twice: at 4000 Hz, 0.001 counts per cycle squared is 16000
    // counts per second squared.
    homing.acceleration =
        DictionaryValue<double>(editor, cfg::kHomingConfig, kAcceleration) * velocityRate * velocityRate;
    homing.homeOffset = HomePosition(editor);
    homing.backoff = DictionaryValue<double>(editor, cfg::kHomingConfig, kBackoffDistance) * kBackoffCounts;
    for (unsigned field = 1; field <= kCriteriaFields; ++field) {
        unsigned short criterion = 0;
        // One nonzero criterion is enough; a field that can't be read counts as unset.
        if (editor.getField<unsigned short>(kStartupOptions, kHardStopCriteria, field, criterion) && criterion != 0)
            homing.hardStopDetection = true;
    }
    return homing;
}

double HomePosition(const cfg::CacheEditor& editor)
{
    std::int32_t home = 0;
    // The second read runs only when the first fails, so a home offset of 0 in the newer object is
    // kept.
    if (editor.getValue<std::int32_t>(cfg::kHomeOffsetConfig, 0, home) ||
        editor.getValue<std::int32_t>(cfg::kPositionLimitsConfig, kOldHomePosition, home))
        return home;
    return 0;
}

}  // namespace jov::motion::drivesim
