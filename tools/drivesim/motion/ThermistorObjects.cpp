#include "drivesim/motion/ThermistorObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/ControlledNumber.h"
#include "drivesim/motion/DriveEventObjects.h"

#include <algorithm>
#include <limits>

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

constexpr int kOverTemperatureCounter = 12;
constexpr int kThermistorResistanceReading = 1;  // of the temperature state (38)
// An input with nothing on it reads open: the most the reading holds.
constexpr std::uint32_t kOpenInput = std::numeric_limits<std::uint16_t>::max();

enum Option : std::uint16_t { NoSensor = 0, Thermistor = 1, SwitchActiveClosed = 2, SwitchActiveOpen = 3 };

struct Configuration {
    std::uint16_t option = NoSensor;
    std::uint16_t activeOhms = 0;
    std::uint16_t inactiveOhms = 0;
    std::int16_t offsetOhms = 0;
};

// The thermal regulator's word holds the option in its low byte and the levels after it; older
// drives keep levels and option in the temperature configuration.
Configuration ReadConfiguration(cfg::CacheEditor& editor)
{
    Configuration configuration;
    std::uint16_t word = 0;
    if (editor.getValue<std::uint16_t>(cfg::kThermalRegulatorConfig, 0, word)) {
        configuration.option = word & 0xFF;
        editor.getValue<std::uint16_t>(cfg::kThermalRegulatorConfig, 1, configuration.activeOhms);
        editor.getValue<std::uint16_t>(cfg::kThermalRegulatorConfig, 2, configuration.inactiveOhms);
        editor.getValue<std::int16_t>(cfg::kThermalRegulatorConfig, 3, configuration.offsetOhms);
    } else if (editor.getValue<std::uint16_t>(cfg::kTemperatureConfig, 4, word)) {
        configuration.option = word;
        editor.getValue<std::uint16_t>(cfg::kTemperatureConfig, 2, configuration.activeOhms);
        editor.getValue<std::uint16_t>(cfg::kTemperatureConfig, 3, configuration.inactiveOhms);
    }
    return configuration;
}

bool OverTemperature(const Configuration& configuration, std::uint32_t ohms, bool before)
{
    switch (configuration.option) {
        case Thermistor: {
            const long long corrected = static_cast<long long>(ohms) + configuration.offsetOhms;
            if (corrected >= configuration.activeOhms)
                return true;
            return before && corrected > configuration.inactiveOhms;
        }
        case SwitchActiveClosed: return ohms < ThermistorObjects::kSwitchClosedBelow;
        case SwitchActiveOpen: return ohms >= ThermistorObjects::kSwitchClosedBelow;
        default: return false;
    }
}

}  // namespace

ThermistorObjects::ThermistorObjects(IObjectStore& next, CatalogueDictionary& dictionary,
                                     std::shared_ptr<ControlledNumber> resistance)
    : ObjectStoreDecorator(next), dictionary_(dictionary), resistance_(std::move(resistance))
{}

void ThermistorObjects::Update()
{
    const std::uint32_t ohms = resistance_ != nullptr ? resistance_->Value() : kOpenInput;
    std::lock_guard lock(lock_);
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        editor.setValue<std::uint16_t>(cfg::kTemperatureState, kThermistorResistanceReading,
                                       static_cast<std::uint16_t>(std::min(ohms, kOpenInput)));
        const bool over = OverTemperature(ReadConfiguration(editor), ohms, overTemperature_);
        ReportEvent(editor, kMotorOverTemperatureEvent, over, over && !overTemperature_, kOverTemperatureCounter);
        overTemperature_ = over;
        return true;
    });
}

StoreResult ThermistorObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    // Judged when someone looks, not between the writes of a configuration being downloaded: a
    // sensor type written before its levels is no over temperature.
    Update();
    return Next().Read(address, value);
}

}  // namespace jov::motion::drivesim
