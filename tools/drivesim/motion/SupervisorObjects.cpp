#include "drivesim/motion/SupervisorObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigParameter.h"
#include "config/cache/ObjectIds.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/motion/CommutationFeedbackSettings.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/HomingConfiguration.h"
#include "drivesim/motion/ObjectValues.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

// The objects the supervisors work with.
using jov::motion::drive::config::kAmplifierControl;
using jov::motion::drive::config::kStatusState;
constexpr int kWaveformControl = 46;
constexpr int kJoggingConfig = 115;
using jov::motion::drive::config::kActiveModeControl;
using jov::motion::drive::config::kActiveModeState;

// Mode configuration: parameters 0 (word) and 1 (code), or from protocol
// index 17 parameter 2 with the code in its upper half.
constexpr int kModeWordAndCode = 2;
constexpr int kSupervisorStatus = 2;  // of the mode state
// The three bank selectors (gain set first) the drive runs: each a pair of bits of the mode
// state's parameter 3 with exactly one set, following bits 0 to 2 of amplifier control parameter 2.
constexpr int kBankState = 3;
constexpr int kBankSelectors = 3;

// Waveform parameters from protocol index 9.
constexpr int kWaveType = 7;
constexpr int kWaveSymmetry = 8;  // 14 fraction bits
constexpr int kWaveAmplitude = 9;
constexpr int kWaveOffset = 10;
constexpr int kWavePeriod = 11;  // velocity-loop cycles

// Amplifier control: homing bit of parameter 0; jog direction (bits 3-4) and
// speed selection (bits 5-7) of parameter 2.
constexpr std::uint16_t kHomingBit = 1u << 5;
constexpr int kJogParameter = 2;

// Status bits: "Home Active" (parameter 4 bit 12), "Jog Active" (parameter 6 bit 3).
constexpr int kHomeActiveWord = 4;
constexpr std::uint16_t kHomeActiveBit = 1u << 12;
// "Home Done" (event 30: parameter 4 bit 14), from a homing that found home until the next one starts.
constexpr std::uint16_t kHomeDoneBit = 1u << 14;
constexpr int kJogActiveWord = 6;
constexpr std::uint16_t kJogActiveBit = 1u << 3;

// Supervisor status as the mode state reports it.
constexpr std::uint16_t kStatusHoming = 1;
constexpr std::uint16_t kStatusJogging = 2;
constexpr std::uint16_t kStatusMotionEngine = 3;

std::optional<int> ObjectOf(const CatalogueDictionary& dictionary, ObjectAddress address, bool write)
{
    const EntryTarget* target = EntryTargetOf(dictionary, address, write);
    return target != nullptr ? std::optional(target->objectId) : std::nullopt;
}

bool Carries(const EntryTarget& target, int parameter)
{
    return std::any_of(target.parameters.begin(), target.parameters.end(),
                       [parameter](const EntryParameter& p) { return p.parameter->GetParameterId() == parameter; });
}

// The loop a test supervisor's configuration word puts the wave on (bits 1-3),
// as the operating modes number them: 3 the position loop around the current
// loop, 4 around the velocity loop.
CommandMode LoopOf(std::uint16_t word)
{
    switch (word >> 1 & 0x7) {
        case 2: return CommandMode::Velocity;
        case 3: return CommandMode::PositionOnCurrent;
        case 4: return CommandMode::Position;
        default: return CommandMode::Current;
    }
}

// Whether the configuration word enables the test (bits 8-12).
bool TestEnabled(std::uint16_t word)
{
    return (word >> 8 & 0x1F) != 0;
}

}  // namespace

SupervisorObjects::SupervisorObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion)
{}

StoreResult SupervisorObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (const auto object = ObjectOf(dictionary_, address, false);
        object && (*object == kActiveModeState || *object == kStatusState))
        ReportState();
    return Next().Read(address, value);
}

StoreResult SupervisorObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    if (result.status != StoreStatus::Done)
        return result;
    switch (ObjectOf(dictionary_, address, true).value_or(0)) {
        case kActiveModeControl: ApplyModeConfiguration(); break;
        case kWaveformControl:
            if (TakesWholeWave(address))
                StartWaveformWhenDue(true);
            break;
        case kAmplifierControl: {
            // Only what was written acts: enabling the bridge does not restart a jog.
            const EntryTarget& target = *EntryTargetOf(dictionary_, address, true);
            ApplyAmplifierControl(Carries(target, 0), Carries(target, kJogParameter));
            break;
        }
        default: break;
    }
    return result;
}

void SupervisorObjects::ReadModeConfiguration(cfg::CacheEditor& editor)
{
    std::uint32_t both = 0;
    if (editor.getValue<std::uint32_t>(kActiveModeControl, kModeWordAndCode, both)) {
        modeWord_ = static_cast<std::uint16_t>(both & 0xFFFF);
        modeCode_ = static_cast<std::uint16_t>(both >> 16);
    } else {
        modeWord_ = DictionaryValue<std::uint16_t>(editor, kActiveModeControl, kModeWord);
        modeCode_ = DictionaryValue<std::uint16_t>(editor, kActiveModeControl, kModeCode);
    }
}

void SupervisorObjects::ApplyModeConfiguration()
{
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        ReadModeConfiguration(editor);
        // What the drive runs, as a host reads it back.
        editor.setValue<std::uint16_t>(kActiveModeState, kModeWord, modeWord_);
        editor.setValue<std::uint16_t>(kActiveModeState, kModeCode, modeCode_);
    });
    homingStarted_ = false;   // a new supervisor session
    engineReported_ = false;  // an engine still on is reported over the configuration just written
    // The configuration's loop is the drive's own mode: with no command from its source it holds
    // the motor there (still in a position loop, at zero speed in the velocity loop, at no torque
    // in the current loop), and a routine that ends hands the motor back to it.
    motion_.With([this](MotionSimulation& drive) { drive.SetMode(LoopOf(modeWord_)); });
    SelectOpenLoopTest();
    StartWaveformWhenDue();
}

void SupervisorObjects::LeaveMotionEngineOn()
{
    constexpr std::uint16_t kLoopField = 0x7u << 1;
    constexpr std::uint16_t kPositionAroundVelocity = 4u << 1;
    WritePositionLoopConfiguration(dictionary_);
    dictionary_.WithEditor([this](cfg::CacheEditor& editor) {
        // The host selects the engine's supervisor with its enable bit, not with a mode code: the
        // mode configuration keeps the drive's own mode, over the position loop.
        ReadModeConfiguration(editor);
        const auto word = static_cast<std::uint16_t>(
            (DictionaryValue<std::uint16_t>(editor, kActiveModeState, kModeWord) & ~kLoopField) |
            kPositionAroundVelocity);
        if (!editor.setValue<std::uint32_t>(kActiveModeControl, kModeWordAndCode,
                                            std::uint32_t{modeCode_} << 16 | word))
            editor.setValue<std::uint16_t>(kActiveModeControl, kModeWord, word);
        editor.setValue<std::uint16_t>(
            kAmplifierControl, 0,
            static_cast<std::uint16_t>(DictionaryValue<std::uint16_t>(editor, kAmplifierControl, 0) |
                                       kEngineEnableBit));
        return true;
    });
    ApplyModeConfiguration();
    motion_.With([](MotionSimulation& drive) { drive.SetMode(CommandMode::Position); });
}

void SupervisorObjects::SelectOpenLoopTest()
{
    const bool selected = modeCode_ == kOpenLoopTestMode;
    motion_.With([selected](MotionSimulation& drive) { drive.SetOpenLoopTestSelected(selected); });
}

// What each host of the Parts writes: a whole object in sub-index order, type first (a transfer
// of the waveform group, also to switch the wave off: type 0, then the rest), or type 0, the four
// other settings in any order and the type last (the current-loop tests). The drive takes the
// settings once all five have been written since it last took some; a type written right after
// the period begins a new pass over the object, and a type of 0 switches the wave off at once
// without counting as a setting of the wave to come.
bool SupervisorObjects::TakesWholeWave(ObjectAddress address)
{
    constexpr int kTypeSubIndex = 1;
    constexpr int kPeriodSubIndex = 5;
    constexpr unsigned kWholeWave = 0x1F;
    const int sub = address.subIndex;
    if (sub < kTypeSubIndex || sub > kPeriodSubIndex)
        return false;
    std::uint16_t type = 0;
    dictionary_.WithEditor(
        [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(kWaveformControl, kWaveType, type); });
    if (sub == kTypeSubIndex && lastWaveSubIndex_ == kPeriodSubIndex)
        waveWritten_ = 0;
    lastWaveSubIndex_ = sub;
    if (sub == kTypeSubIndex && type == 0) {
        waveWritten_ = 0;
        takenWave_ = ReadWaveWords();
        return true;
    }
    waveWritten_ |= 1u << (sub - kTypeSubIndex);
    if (waveWritten_ != kWholeWave)
        return false;
    waveWritten_ = 0;
    takenWave_ = ReadWaveWords();
    return true;
}

// The waveform in the units of its loop: amperes (amplitude 16 fraction bits
// of the current scale, offset a fraction of it), counts per second
// (amplitude 16 fraction bits of a count per velocity-loop cycle, offset
// counts per velocity-loop cycle) or counts (amplitude and offset whole
// counts: a position wave is absolute).
std::optional<SupervisorObjects::WaveWords> SupervisorObjects::ReadWaveWords()
{
    WaveWords words;
    const bool known = dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        if (!editor.getValue<std::uint16_t>(kWaveformControl, kWaveType, words.type))
            return false;
        words.symmetry = DictionaryValue<std::uint16_t>(editor, kWaveformControl, kWaveSymmetry);
        words.amplitude = DictionaryValue<std::int32_t>(editor, kWaveformControl, kWaveAmplitude);
        words.offset = DictionaryValue<double>(editor, kWaveformControl, kWaveOffset);
        words.period = DictionaryValue<std::uint32_t>(editor, kWaveformControl, kWavePeriod);
        return true;
    });
    return known ? std::optional(words) : std::nullopt;
}

void SupervisorObjects::ConfigureWaveform()
{
    const std::optional<WaveWords> words = takenWave_ ? takenWave_ : ReadWaveWords();
    if (!words)
        return;  // versions before protocol index 9 lay the generator out differently: not simulated
    motion_.With([&](MotionSimulation& drive) {
        const SimulationSettings& settings = drive.Settings();
        const double velocityRate = settings.hardware.currentLoopRate / settings.hardware.velocityLoopDivider;
        WaveformGenerator::Settings wave;
        wave.shape =
            words->type <= 4 ? static_cast<WaveformGenerator::Shape>(words->type) : WaveformGenerator::Shape::Off;
        wave.period = words->period / velocityRate;
        wave.symmetry = words->symmetry / 16384.0;
        const double amplitude = words->amplitude / 65536.0;
        switch (LoopOf(modeWord_)) {
            case CommandMode::Velocity:
                wave.amplitude = amplitude * velocityRate;
                wave.offset = words->offset * velocityRate;
                break;
            case CommandMode::Position:
            case CommandMode::PositionOnCurrent:
                wave.amplitude = amplitude * 65536;  // whole counts
                wave.offset = words->offset * 65536;
                break;
            default:
                wave.amplitude = amplitude * settings.hardware.currentScale;
                wave.offset = words->offset * settings.hardware.currentScale;
                break;
        }
        drive.Routines().Waveform().Configure(wave);
    });
}

void SupervisorObjects::StartWaveformWhenDue(bool restart)
{
    ConfigureWaveform();  // its units follow the loop the test runs on
    const bool testMode = (modeCode_ == kTestMode || modeCode_ == kAngleTestMode) && TestEnabled(modeWord_);
    motion_.With([&](MotionSimulation& drive) {
        MotionRoutines& routines = drive.Routines();
        const bool running = routines.Active() == MotionRoutines::Routine::Waveform;
        if (running && (!testMode || !routines.Waveform().On()))
            routines.Stop();
        else if (testMode && routines.Waveform().On() && (!running || restart))
            routines.StartWaveform(LoopOf(modeWord_), drive.Time());
    });
}

void SupervisorObjects::ApplyAmplifierControl(bool controlWritten, bool jogWritten)
{
    std::uint16_t control = 0;
    std::uint16_t jog = 0;
    HomingSettings homing;
    double jogSpeed = 0;
    double jogAcceleration = 0;
    double jogDeceleration = 0;
    const double velocityRate = motion_.With([](MotionSimulation& drive) {
        const DriveHardware& hardware = drive.Settings().hardware;
        return hardware.currentLoopRate / hardware.velocityLoopDivider;
    });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        control = DictionaryValue<std::uint16_t>(editor, kAmplifierControl, 0);
        jog = DictionaryValue<std::uint16_t>(editor, kAmplifierControl, kJogParameter);
        // Speeds in counts per velocity-loop cycle, accelerations in counts per velocity-loop cycle squared.
        homing = ReadHomingSettings(editor, velocityRate);
        const unsigned selector = jog >> 5 & 0x7;
        jogSpeed = selector < 4
                       ? std::fabs(DictionaryValue<double>(editor, kJoggingConfig, 2 + static_cast<int>(selector))) *
                             velocityRate
                       : 0.0;
        jogAcceleration = DictionaryValue<double>(editor, kJoggingConfig, 0) * velocityRate * velocityRate;
        jogDeceleration = DictionaryValue<double>(editor, kJoggingConfig, 1) * velocityRate * velocityRate;
    });
    const bool homingBit = (control & kHomingBit) != 0;
    const unsigned direction = jog >> 3 & 0x3;
    motion_.With([&](MotionSimulation& drive) {
        MotionRoutines& routines = drive.Routines();
        if (controlWritten) {
            if (homingBit && !homingStarted_) {
                // Without the bridge there is nothing to home with: the request is used up all the same.
                homingStarted_ = true;
                if (drive.PowerState().BridgeOn())
                    routines.StartHoming(homing, static_cast<double>(drive.Signals().position));
            } else if (!homingBit && routines.Active() == MotionRoutines::Routine::Homing) {
                routines.Stop();
            }
            if (!homingBit)
                homingStarted_ = false;
        }
        if (jogWritten) {
            if ((direction == 1 || direction == 2) && drive.PowerState().BridgeOn())
                routines.StartJog(direction == 1 ? jogSpeed : -jogSpeed, jogAcceleration, jogDeceleration,
                                  drive.Signals().velocity);
            else if (routines.Active() == MotionRoutines::Routine::Jog)
                routines.Stop();
        }
    });
}

void SupervisorObjects::ReportState()
{
    // Named copies, not structured bindings: a lambda may not capture a binding in C++20.
    const auto activity = motion_.With([](MotionSimulation& drive) {
        const MotionRoutines& routines = drive.Routines();
        return std::pair{routines.Active() == MotionRoutines::Routine::Homing &&
                             routines.Homing() == MotionRoutines::HomingResult::Running,
                         routines.Active() == MotionRoutines::Routine::Jog};
    });
    const bool homing = activity.first;
    const bool jogging = activity.second;
    const bool engineMove = motion_.With([](MotionSimulation& drive) { return drive.Routines().ByEngine(); });
    const bool homed = motion_.With(
        [](MotionSimulation& drive) { return drive.Routines().Homing() == MotionRoutines::HomingResult::Attained; });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        // While its enable bit is set the drive is in the engine's supervisor, executing or not: the
        // mode state names it and its status reads 3 until the host switches the engine off.
        const bool engineOn = (DictionaryValue<std::uint16_t>(editor, kAmplifierControl, 0) & kEngineEnableBit) != 0;
        const std::uint16_t status = engineOn || engineMove ? kStatusMotionEngine
                                     : homing               ? kStatusHoming
                                     : jogging              ? kStatusJogging
                                                            : 0;
        editor.setValue<std::uint16_t>(kActiveModeState, kSupervisorStatus, status);
        // The mode state follows the mode in force, as a CiA 402 mode display does: once the engine
        // is off, the mode of the drive's configuration.
        if (engineOn != engineReported_) {
            ReadModeConfiguration(editor);
            editor.setValue<std::uint16_t>(kActiveModeState, kModeCode, engineOn ? kMotionEngineModeCode : modeCode_);
        }
        engineReported_ = engineOn;
        const std::uint16_t selected = DictionaryValue<std::uint16_t>(editor, kAmplifierControl, kJogParameter);
        std::uint16_t banks = 0;
        for (int i = 0; i < kBankSelectors; ++i)
            banks = static_cast<std::uint16_t>(banks | 1u << (2 * i + (selected >> i & 1u)));
        editor.setValue<std::uint16_t>(kActiveModeState, kBankState, banks);
        auto setBit = [&editor](int word, std::uint16_t bit, bool on) {
            std::uint16_t value = 0;
            if (editor.getValue<std::uint16_t>(kStatusState, word, value))
                editor.setValue<std::uint16_t>(kStatusState, word,
                                               static_cast<std::uint16_t>(on ? value | bit : value & ~bit));
        };
        setBit(kHomeActiveWord, kHomeActiveBit, homing);
        setBit(kHomeActiveWord, kHomeDoneBit, homed);
        setBit(kJogActiveWord, kJogActiveBit, jogging);
    });
}

}  // namespace jov::motion::drivesim
