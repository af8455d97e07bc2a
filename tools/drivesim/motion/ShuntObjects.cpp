#include "drivesim/motion/ShuntObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/DriveEventObjects.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/MotorParameters.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace jov::motion::drivesim {

namespace {

namespace cfg = drive::config;

constexpr int kShuntActiveCounter = 26;
constexpr int kTurnOnVoltage = 2;  // of the voltage protection (26), per unit
constexpr int kShuntsInUse = 3;
constexpr int kExternalResistance = 4;  // ohm
constexpr std::uint16_t kInternalShunt = 1;
constexpr std::uint16_t kExternalShunt = 2;
constexpr std::uint16_t kInternalShuntWatts = 50;
constexpr double kShuntSwitchAmperes = 6;  // what the shunt's switch carries continuously

// Where the power board reports its shunt: the later layout's parameters (the shunt type in bits 8
// and 9 of the current-sense word, resistance and current in hundredths) or the early one's.
struct BoardLayout {
    int typeParameter;
    int typeShift;
    int watts;
    int resistance;
    int current;
    double hundredths;   // the scale of resistance and current
    int perUnitVoltage;  // in tenths of a volt
};
constexpr BoardLayout kGroupedBoard{56, 8, 80, 81, 82, 100, 55};
constexpr BoardLayout kLegacyBoard{34, 0, 26, 32, 33, 1, 45};

const BoardLayout& LayoutOf(cfg::CacheEditor& editor)
{
    std::uint16_t word = 0;
    return editor.getValue<std::uint16_t>(cfg::kPowerBoardConfig, kGroupedBoard.typeParameter, word) ? kGroupedBoard
                                                                                                     : kLegacyBoard;
}

double PerUnitVolts(cfg::CacheEditor& editor, const BoardLayout& board)
{
    std::uint16_t tenths = 0;
    editor.getValue<std::uint16_t>(cfg::kPowerBoardConfig, board.perUnitVoltage, tenths);
    return tenths / 10.0;
}

// The shunts in use as the configuration says; none when no shunt is in use. The outer none: the
// power board names no shunt of its own (its data holds none), so the configuration says nothing.
std::optional<std::optional<DcBus::Shunt>> ShuntInUse(cfg::CacheEditor& editor)
{
    const BoardLayout& board = LayoutOf(editor);
    std::uint16_t word = 0;
    std::uint16_t inUse = 0;
    double turnOn = 0;
    if (!editor.getValue<std::uint16_t>(cfg::kPowerBoardConfig, board.typeParameter, word) ||
        ((word >> board.typeShift) & 3u) == 0 ||
        !editor.getValue<std::uint16_t>(cfg::kVoltageProtectionConfig, kShuntsInUse, inUse) ||
        !editor.getValue<double>(cfg::kVoltageProtectionConfig, kTurnOnVoltage, turnOn))
        return std::nullopt;
    const unsigned fitted = (word >> board.typeShift) & 3u;
    // The conductance of the shunts in use and fitted.
    double siemens = 0;
    std::uint16_t raw = 0;
    if ((inUse & fitted & kInternalShunt) != 0 &&
        editor.getValue<std::uint16_t>(cfg::kPowerBoardConfig, board.resistance, raw) && raw > 0)
        siemens += board.hundredths / raw;
    if ((inUse & fitted & kExternalShunt) != 0 &&
        editor.getValue<std::uint16_t>(cfg::kVoltageProtectionConfig, kExternalResistance, raw) && raw > 0)
        siemens += 1.0 / raw;
    if (siemens <= 0)
        return std::optional<DcBus::Shunt>{};
    return std::optional<DcBus::Shunt>{DcBus::Shunt{turnOn * PerUnitVolts(editor, board), 1 / siemens}};
}

}  // namespace

ShuntObjects::ShuntObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

void ShuntObjects::WriteFactorySettings(CatalogueDictionary& dictionary, const SimulationSettings& settings)
{
    const DriveHardware& hardware = settings.hardware;
    dictionary.WithEditor([&](cfg::CacheEditor& editor) {
        const BoardLayout& board = LayoutOf(editor);
        std::uint16_t word = 0;
        if (editor.getValue<std::uint16_t>(cfg::kPowerBoardConfig, board.typeParameter, word))
            editor.setValue<std::uint16_t>(
                cfg::kPowerBoardConfig, board.typeParameter,
                static_cast<std::uint16_t>(word | (kInternalShunt | kExternalShunt) << board.typeShift));
        const auto scaled = [](double value) {
            return static_cast<std::uint16_t>(std::lround(std::clamp(value, 0.0, 65535.0)));
        };
        editor.setValue<std::uint16_t>(cfg::kPowerBoardConfig, board.watts, kInternalShuntWatts);
        editor.setValue<std::uint16_t>(cfg::kPowerBoardConfig, board.resistance,
                                       scaled(hardware.shuntResistance * board.hundredths));
        editor.setValue<std::uint16_t>(cfg::kPowerBoardConfig, board.current,
                                       scaled(kShuntSwitchAmperes * board.hundredths));
        const double perUnit = PerUnitVolts(editor, board);
        if (perUnit > 0)
            editor.setValue<double>(cfg::kVoltageProtectionConfig, kTurnOnVoltage,
                                    hardware.FactoryShuntTurnOn() / perUnit);
        editor.setValue<std::uint16_t>(cfg::kVoltageProtectionConfig, kShuntsInUse, kInternalShunt);
        return true;
    });
}

void ShuntObjects::Update()
{
    std::lock_guard lock(lock_);
    const std::optional<std::optional<DcBus::Shunt>> shunt =
        dictionary_.WithEditor([](cfg::CacheEditor& editor) { return ShuntInUse(editor); });
    const auto [on, times] = motion_.With([&shunt](MotionSimulation& drive) {
        if (shunt)
            drive.Bus().SetShunt(*shunt);
        return std::pair{drive.Bus().ShuntOn(), drive.Bus().TimesShuntOn()};
    });
    dictionary_.WithEditor([&, on = on, times = times](cfg::CacheEditor& editor) {
        // Each time it switched on since the last look is one count: at most one a look.
        ReportEvent(editor, kShuntActiveEvent, on, times != timesOn_, kShuntActiveCounter);
        return true;
    });
    timesOn_ = times;
}

StoreResult ShuntObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    Update();
    return Next().Read(address, value);
}

StoreResult ShuntObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    Update();
    return result;
}

}  // namespace jov::motion::drivesim
