#include "drivesim/StartupValues.h"

#include "config/cache/CacheEditor.h"
#include "drivesim/CatalogueDictionary.h"

#include <utility>

namespace jov::motion::drivesim {

namespace {

constexpr int kServoTimingState = 139;   // parameter 0: the PWM period in 10 ns
constexpr int kServoTimingConfig = 149;  // parameter 0, field 0: the PWM selection
constexpr unsigned kPwmSelectionField = 0;
// Selection n > 0 switches at n times 20 kHz.
constexpr double kSelectionStepHz = 20000.0;
constexpr double kPeriodTicksPerSecond = 1e8;
// Parameter 1 of the servo-timing state: the servo period in ns. The PWM period is in 10 ns from
// protocol-version index 9, in ns before.
constexpr int kServoPeriodParameter = 1;
constexpr int kTenNanosecondPwmIndex = 9;
constexpr double kDefaultPeriodSeconds = 50e-6;

}  // namespace

void SetDefaultTiming(CatalogueDictionary& dictionary)
{
    const double pwmTicks = dictionary.Version().GetProtocolIndex() >= kTenNanosecondPwmIndex ? 1e8 : 1e9;
    const std::pair<int, double> periods[] = {{0, kDefaultPeriodSeconds * pwmTicks},
                                              {kServoPeriodParameter, kDefaultPeriodSeconds * 1e9}};
    dictionary.WithEditor([&](drive::config::CacheEditor& editor) {
        for (const auto& [parameter, ticks] : periods) {
            std::uint16_t period = 0;
            // Drives before the servo-timing state have nothing to fill.
            if (editor.getValue<std::uint16_t>(kServoTimingState, parameter, period) && period == 0)
                editor.setValue<std::uint16_t>(kServoTimingState, parameter, static_cast<std::uint16_t>(ticks));
        }
        return true;
    });
}

StartupValues::StartupValues(CatalogueDictionary& dictionary) : dictionary_(dictionary)
{
    dictionary_.WithEditor([this](drive::config::CacheEditor& editor) {
        std::uint16_t period = 0;
        if (editor.getValue<std::uint16_t>(kServoTimingState, 0, period))
            defaultPeriod_ = period;
        return true;
    });
}

void StartupValues::TakeUp()
{
    dictionary_.WithEditor([this](drive::config::CacheEditor& editor) {
        unsigned short selection = 0;
        // Drives before the selection run their default all the time.
        if (!defaultPeriod_ || !editor.getField<unsigned int>(kServoTimingConfig, 0, kPwmSelectionField, selection))
            return false;
        // Truncated: the frequency run is the one chosen or a little above, never below.
        const auto period = selection == 0
                                ? *defaultPeriod_
                                : static_cast<std::uint16_t>(kPeriodTicksPerSecond / (selection * kSelectionStepHz));
        return editor.setValue<std::uint16_t>(kServoTimingState, 0, period);
    });
}

}  // namespace jov::motion::drivesim
