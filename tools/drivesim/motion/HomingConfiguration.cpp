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

}  // namespace

HomingSettings ReadHomingSettings(cfg::CacheEditor& editor, double velocityRate)
{
    HomingSettings homing;
    homing.method = DictionaryValue<std::uint16_t>(editor, cfg::kHomingConfig, kMethod);
    homing.searchSpeed = DictionaryValue<double>(editor, cfg::kHomingConfig, kSearchSpeed) * velocityRate;
    homing.acceleration =
        DictionaryValue<double>(editor, cfg::kHomingConfig, kAcceleration) * velocityRate * velocityRate;
    homing.homeOffset = DictionaryValue<std::int32_t>(editor, cfg::kHomeOffsetConfig, 0);
    homing.backoff = DictionaryValue<double>(editor, cfg::kHomingConfig, kBackoffDistance) * kBackoffCounts;
    for (unsigned field = 1; field <= kCriteriaFields; ++field) {
        unsigned short criterion = 0;
        if (editor.getField<unsigned short>(kStartupOptions, kHardStopCriteria, field, criterion) && criterion != 0)
            homing.hardStopDetection = true;
    }
    return homing;
}

}  // namespace jov::motion::drivesim
