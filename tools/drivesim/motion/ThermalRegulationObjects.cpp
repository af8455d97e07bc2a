/*
 * Carries the thermal settings from the dictionary to the simulated drive, and the drive's
 * temperatures and regulator state back. Update does both in one pass: it reads the settings,
 * hands them to the motion and writes back what the motion then reports. It runs before a read and
 * after a write of any object, so a host reads current values and its new settings apply at once.
 * WriteFactorySettings fills in the board limits that Update later reads.
 */
#include "drivesim/motion/ThermalRegulationObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/DriveEventObjects.h"
#include "drivesim/motion/DriveMotion.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

// Of the thermal regulator (185).
constexpr int kOptionWord = 0;
constexpr int kUserCutoff = 4;
constexpr int kUserLimiting = 5;
constexpr int kUserHysteresis = 6;
constexpr int kUserTimeConstant = 7;
// Of the power board's thermal limit data (25), in hundredths of a degree and tenths of a second.
constexpr int kBoardCutoff = 83;
constexpr int kBoardReEnable = 84;
constexpr int kBoardLimiting = 85;
constexpr int kBoardTimeConstant = 86;
// Of the temperature state (38).
constexpr int kMotorTemperatureReading = 0;
constexpr int kStageTemperatureReading = 2;  // in quarters of a degree
constexpr double kQuarters = 4;

// None when the option word cannot be read; any other value that is missing keeps the default of
// its level.
std::optional<ThermalRegulator::Settings> ReadSettings(cfg::CacheEditor& editor)
{
    std::uint16_t word = 0;
    if (!editor.getValue<std::uint16_t>(cfg::kThermalRegulatorConfig, kOptionWord, word))
        return std::nullopt;
    ThermalRegulator::Settings settings;
    settings.option = word >> 8;
    ThermalRegulator::Levels& user = settings.user;
    double hysteresis = 0;
    std::uint16_t tenths = 0;
    editor.getValue<double>(cfg::kThermalRegulatorConfig, kUserCutoff, user.cutoff);
    editor.getValue<double>(cfg::kThermalRegulatorConfig, kUserLimiting, user.limiting);
    editor.getValue<double>(cfg::kThermalRegulatorConfig, kUserHysteresis, hysteresis);
    // A stored 0 means 0.1 s and 9 means 1.0 s.
    if (editor.getValue<std::uint16_t>(cfg::kThermalRegulatorConfig, kUserTimeConstant, tenths))
        user.timeConstant = tenths / 10.0 + 0.1;
    // The hysteresis is a fraction of the cutoff: 0.05 with a cutoff of 100 re-enables at 95.
    user.reEnable = (1 - hysteresis) * user.cutoff;
    ThermalRegulator::Levels& board = settings.board;
    const auto celsius = [&editor](int parameter, double& value) {
        std::uint16_t hundredths = 0;
        if (editor.getValue<std::uint16_t>(cfg::kPowerBoardConfig, parameter, hundredths))
            value = hundredths / 100.0;
    };
    celsius(kBoardCutoff, board.cutoff);
    celsius(kBoardReEnable, board.reEnable);
    celsius(kBoardLimiting, board.limiting);
    // Nothing is added here, unlike for the user's time constant, so 0 stays 0 and the regulator
    // takes the temperature unsmoothed.
    if (editor.getValue<std::uint16_t>(cfg::kPowerBoardConfig, kBoardTimeConstant, tenths))
        board.timeConstant = tenths / 10.0;
    return settings;
}

}  // namespace

ThermalRegulationObjects::ThermalRegulationObjects(IObjectStore& next, CatalogueDictionary& dictionary,
                                                   DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

void ThermalRegulationObjects::WriteFactorySettings(CatalogueDictionary& dictionary, const SimulationSettings& settings)
{
    const DriveHardware& hardware = settings.hardware;
    // 85.5 becomes 8550; temperatures outside 0 to 655.35 stop at the ends of the 16-bit range
    // instead of wrapping.
    const auto hundredths = [](double celsius) {
        return static_cast<std::uint16_t>(std::lround(std::clamp(celsius * 100, 0.0, 65535.0)));
    };
    dictionary.WithEditor([&](cfg::CacheEditor& editor) {
        // Reading first limits the write to parameters this dictionary has.
        const auto write = [&editor](int parameter, std::uint16_t value) {
            std::uint16_t present = 0;
            if (editor.getValue<std::uint16_t>(cfg::kPowerBoardConfig, parameter, present))
                editor.setValue<std::uint16_t>(cfg::kPowerBoardConfig, parameter, value);
        };
        write(kBoardCutoff, hundredths(hardware.stageCutoffTemperature));
        write(kBoardReEnable, hundredths(hardware.stageReEnableTemperature));
        write(kBoardLimiting, hundredths(hardware.stageLimitingTemperature));
        // The board judges its temperature as it is.
        write(kBoardTimeConstant, 0);
        return true;
    });
}

void ThermalRegulationObjects::Update()
{
    // Held to the end, so that two requests at once cannot both find active_ still clear and
    // report the same start of regulation.
    std::lock_guard lock(lock_);
    const std::optional<std::optional<ThermalRegulator::Settings>> settings =
        dictionary_.WithEditor([](cfg::CacheEditor& editor) { return ReadSettings(editor); });
    struct Reading {
        double motor, stage;
        bool active;
    };
    // The outer optional comes from the editor call, the inner one from ReadSettings; unless both
    // hold a value the drive keeps the settings it has. The readings are copied out, so the
    // dictionary is edited only after the motion call has returned.
    const Reading reading = motion_.With([&settings](MotionSimulation& drive) {
        if (settings && *settings)
            drive.SetThermalRegulation(**settings);
        return Reading{drive.MotorTemperature(), drive.StageTemperature(), drive.ThermalRegulatorActive()};
    });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        editor.setValue<double>(cfg::kTemperatureState, kMotorTemperatureReading, reading.motor);
        std::int16_t present = 0;
        // Whole quarters are stored: 41.3 degrees gives 165.
        if (editor.getValue<std::int16_t>(cfg::kTemperatureState, kStageTemperatureReading, present))
            editor.setValue<std::int16_t>(cfg::kTemperatureState, kStageTemperatureReading,
                                          static_cast<std::int16_t>(std::lround(reading.stage * kQuarters)));
        // The state is passed at every update, the flag after it is set only at the one that first
        // finds the regulator active.
        ReportEvent(editor, kThermalRegulatorActiveEvent, reading.active, reading.active && !active_, -1);
        return true;
    });
    active_ = reading.active;
}

StoreResult ThermalRegulationObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    Update();
    return Next().Read(address, value);
}

StoreResult ThermalRegulationObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    // Runs after a refused write too, which then just refreshes the readings.
    Update();
    return result;
}

}  // namespace jov::motion::drivesim
