#include "drivesim/motion/NativeMotionObjects.h"

#include "config/cache/CacheEditor.h"
#include "config/cache/ConfigVersion.h"
#include "config/cache/ConfigParameter.h"
#include "config/cache/ObjectIds.h"
#include "config/commutation/CommutationConfigFactory.h"
#include "config/commutation/IncCommutationConfigs.h"
#include "drivesim/CatalogueDictionary.h"
#include "drivesim/SimulatorLog.h"
#include "drivesim/motion/DictionaryTargets.h"
#include "drivesim/motion/DriveEventObjects.h"
#include "drivesim/motion/DriveMotion.h"
#include "drivesim/motion/HomingConfiguration.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>

namespace jov::motion::drivesim {

namespace cfg = drive::config;

namespace {

constexpr int kServoTiming = 139;
constexpr int kBiquadConfig = 93;
constexpr int kEightBiquadVersion = 10;

// The objects and parameters the drive runs with.
using jov::motion::drive::config::kStatusState;
constexpr int kPowerBridgeState = 7;  // parameter 0 the DC bus, per unit of the board's per-unit voltage
using jov::motion::drive::config::kAmplifierControl;
constexpr int kConfigRestore = 15;
constexpr int kCurrentLimits = 11;
constexpr int kCurrentLoop = 178;
constexpr int kVelocityLoop = 179;
constexpr int kPositionLoop = 187;
constexpr int kPositionLoopState = 59;  // parameter 0 the measured position (counts)
constexpr int kIndexCaptureValue = 6;   // of the position loop state: the position latched at the last index
// Parameters 0 and 1 the measured velocity before and after the velocity loop's filters (counts per
// velocity-loop cycle); the drive filters nothing there.
constexpr int kVelocityLoopState = 50;
constexpr int kMeasuredVelocities[] = {0, 1};
// The current loop's state: the measured current of the axis the loop regulates, a fraction of the
// current scale, in parameters 0 and 2 up to protocol index 7 and in parameters 23 and 25 from 8 on
// (a host's "Current Measured (Iq)" reads the second); the phase currents A, B (and C) in
// parameters 13 and 14 up to index 7, 31 to 33 from 8 on. Each where the drive's layout has it.
constexpr int kCurrentLoopState = 2;
constexpr int kMeasuredCurrents[] = {0, 2, 23, 25};
constexpr int kOldPhaseCurrents[] = {13, 14};
constexpr int kPhaseCurrents[] = {31, 32, 33};
// The first incremental encoder's raw count (parameter 0), whatever homing made the position read.
constexpr int kIncrementalEncoderState = 136;

constexpr int kPeakCurrentLimit = 1;  // of the current limits, a fraction of the current scale
constexpr int kContinuousCurrentLimit = 2;
// Before the current limits had an object of their own, the current loop's object 3 kept them.
constexpr int kLegacyCurrentLoop = 3;
constexpr int kLegacyPeakCurrentLimit = 4;
constexpr int kLegacyContinuousCurrentLimit = 6;
// The time the current limits let the peak current stand (ms), then fold it back over.
constexpr int kPeakHoldTime = 3;
constexpr int kFoldbackTime = 4;
constexpr int kCommutationOffset = 8;  // of the current limits, 1/65536 of an electrical turn
// The encoders' objects, whose parameter 0 is their commutation word.
constexpr int kIncrementalEncoderObject = 124;
constexpr int kSerialEncoderObject = 126;
constexpr std::uint32_t kStandardPolarityBit = 1u << 6;
constexpr int kHallAngles = 9;  // of the incremental encoder: each Hall state's angle, 1/65536 of a turn
constexpr int kPhaseDetectionStartup = 2;
// The target velocity limits: from protocol index 22 in their own object (counts a second, the
// negative one as a magnitude), before it in the first velocity limits object (counts a
// velocity-loop cycle, the negative one below zero).
constexpr int kPositiveVelocityLimit = 5;
constexpr int kNegativeVelocityLimit = 6;
constexpr int kOverSpeedLimit = 3;  // of the target velocity limits' object, counts a second
constexpr int kZeroVelocityDelay = 172;
constexpr int kAtVelocityDelay = 173;
constexpr int kOldPositiveVelocityLimit = 4;
constexpr int kOldNegativeVelocityLimit = 5;
// The position limits (counts) and the word that switches them on (either of its two bits).
constexpr int kUpperMeasuredPosition = 2;
constexpr int kLowerMeasuredPosition = 3;
constexpr int kUpperTargetPosition = 7;
constexpr int kLowerTargetPosition = 8;
constexpr int kPositionLimitsControl = 9;
// The position (counts) within which of the home position the drive is in its home position.
constexpr int kInHomeWindow = 4;
// The position error (counts) within which a position mode is at its command.
constexpr int kInPositionWindow = 5;
// The position error (counts) beyond which a position mode faults; the drive profile's 0x6065 names it.
constexpr int kFollowingErrorWindowParameter = 6;
constexpr std::uint16_t kPositionLimitsOn = 0x3;
constexpr int kTorqueGain = 1;    // of the current loop; 2 its cutoff, 3 and 4 the flux axis's
constexpr int kVelocityGain = 0;  // of the velocity loop, gain set 0; 1 its cutoff
constexpr int kPositionGain = 0;  // of the position loop, gain set 0; 1 its cutoff
// After the gain and cutoff: the derivative and the two feed-forwards.
constexpr int kPositionDerivative = 2;
constexpr int kPositionVelocityFeedForward = 3;
constexpr int kPositionAccelerationFeedForward = 4;
constexpr int kVelocityGainSet1 = 5;   // gain set 1's gain; 6 its cutoff
constexpr int kPositionGainSet1 = 7;   // gain set 1's gain; 8 to 11 as set 0's 1 to 4
constexpr int kSelectorParameter = 2;  // of the amplifier control: bit 0 the gain set
constexpr std::uint16_t kGainSetSelector = 1u << 0;
constexpr int kDriveConfiguration = 47;
// The quick stop's deceleration limits of the position and the velocity modes (counts per
// velocity-loop cycle squared).
constexpr int kStopConfig = 68;
constexpr int kPositionModeStop = 2;
constexpr int kVelocityModeStop = 3;
constexpr int kConfiguration0Word = 1;  // of the drive configuration; field 6 its gain set
// The loops' feedback direction words, one bit a gain set (set: standard, clear: inverted): the
// velocity loop's in parameter 0 of its limits (from protocol index 22) or of its own object, the
// position loop's in parameter 5 of its object (the second one from index 24).
constexpr int kVelocityDirectionObjects[] = {cfg::kVelocityLimitsConfig2, cfg::kVelocityLoopConfig};
constexpr int kVelocityDirection = 0;
constexpr int kPositionDirectionObjects[] = {kPositionLoop, cfg::kPositionLoopConfig};
constexpr int kPositionDirection = 5;
constexpr unsigned kGainSetField = 6;

// "Continuous Current Foldback" and its fault counter.
constexpr int kFoldbackEvent = 6;
constexpr int kFoldbackCounter = 21;
constexpr int kZeroVelocityEvent = 16;
constexpr int kZeroVelocityCounter = 30;
constexpr int kAtCommandEvent = 17;
constexpr int kAtCommandCounter = 29;
constexpr int kOverSpeedEvent = 55;
constexpr int kOverSpeedCounter = 28;
constexpr int kAtHomeEvent = 22;
constexpr int kAtHomeCounter = 36;
// The events' response times (ms in bits 0 to 14; bit 15 disables the event's action, which "In
// Home Position" has none of): parameter 20 is "In Home Position"'s.
constexpr int kAtHomeResponseTime = 20;
constexpr std::uint16_t kResponseMilliseconds = 0x7FFF;

// Amplifier control word bits.
constexpr std::uint16_t kDisableBit = 1u << 0;
constexpr std::uint16_t kStopBit = 1u << 6;

bool Get(const cfg::CacheEditor& editor, int object, int parameter, double& value)
{
    return editor.getValue<double>(object, parameter, value);
}

double OffsetDegrees(std::int16_t raw)
{
    return raw * 360.0 / 65536;
}

std::int16_t RawOffset(double degrees)
{
    const double turns = std::remainder(degrees, 360.0) / 360;
    return static_cast<std::int16_t>(std::clamp<long>(std::lround(turns * 65536), -32768, 32767));
}

}  // namespace

NativeMotionObjects::NativeMotionObjects(IObjectStore& next, CatalogueDictionary& dictionary, DriveMotion& motion,
                                         SimulatorLog& log)
    : ObjectStoreDecorator(next), dictionary_(dictionary), motion_(motion), log_(log)
{
    // The drive starts with its bridge off.
    dictionary_.WithEditor([](cfg::CacheEditor& editor) {
        std::uint16_t control = 0;
        if (editor.getValue<std::uint16_t>(kAmplifierControl, 0, control))
            editor.setValue<std::uint16_t>(kAmplifierControl, 0, static_cast<std::uint16_t>(control | kDisableBit));
    });
    LoadSettings();
}

void NativeMotionObjects::WriteFactorySettings(CatalogueDictionary& dictionary, const SimulationSettings& settings)
{
    const LoopGains gains = TunedGains(settings);
    dictionary.WithEditor([&](cfg::CacheEditor& editor) {
        // Only what the version has: a look first, which fails quietly.
        auto set = [&editor](int object, int parameter, auto value) {
            decltype(value) present{};
            if (editor.getValue(object, parameter, present))
                editor.setValue(object, parameter, value);
        };
        set(kCurrentLoop, kTorqueGain, gains.currentKp);
        set(kCurrentLoop, kTorqueGain + 1, gains.currentCutoff);
        set(kCurrentLoop, kTorqueGain + 2, gains.fluxKp);
        set(kCurrentLoop, kTorqueGain + 3, gains.fluxCutoff);
        set(kVelocityLoop, kVelocityGain, gains.velocityKp);
        set(kVelocityLoop, kVelocityGain + 1, gains.velocityCutoff);
        set(kPositionLoop, kPositionGain, gains.positionKp);
        set(kPositionLoop, kPositionGain + 1, gains.positionCutoff);
        set(kPositionLoop, kPositionDerivative, gains.positionDerivative);
        set(kPositionLoop, kPositionVelocityFeedForward, gains.velocityFeedForward);
        set(kPositionLoop, kPositionAccelerationFeedForward, gains.accelerationFeedForward);
        set(kCurrentLimits, kPeakCurrentLimit, gains.peakCurrent);
        // The continuous limit half the peak, as the power board's continuous rating is.
        set(kCurrentLimits, kContinuousCurrentLimit, gains.peakCurrent / 2);
        set(kLegacyCurrentLoop, kLegacyPeakCurrentLimit, gains.peakCurrent);
        set(kLegacyCurrentLoop, kLegacyContinuousCurrentLimit, gains.peakCurrent / 2);
        set(kCurrentLimits, kCommutationOffset, RawOffset(settings.hardware.electricalOffset));
        // The servo timing a host derives its loop rates from: the PWM period
        // in 10 ns and the current-loop period in ns.
        const double period = 1.0 / settings.hardware.currentLoopRate;
        auto ticks = [](double value) {
            return static_cast<std::uint16_t>(std::clamp(std::lround(value), 1L, 65535L));
        };
        set(kServoTiming, 0, ticks(period * 1e8));
        set(kServoTiming, 1, ticks(period * 1e9));
    });
}

namespace {

// The biquad stages of 0x203B: six of six coefficients (parameters 0 to 35)
// before protocol index 10, eight from it (36 to 83), each gain, B0, B1, B2,
// A1, A2 with H(z) = gain (B0 + B1/z + B2/z^2) / (1 - A1/z - A2/z^2): the
// output adds A1 times the last output, as hosts design them. Pass-through
// and all-zero stages filter nothing.
std::vector<Biquad::Coefficients> ReadBiquads(cfg::CacheEditor& editor)
{
    const bool eightStages = editor.GetConfigVersion().GetProtocolIndex() >= kEightBiquadVersion;
    const int stages = eightStages ? 8 : 6;
    const int first = eightStages ? 36 : 0;
    std::vector<Biquad::Coefficients> filters;
    for (int stage = 0; stage < stages; ++stage) {
        double c[6] = {};
        bool read = true;
        for (int j = 0; j < 6; ++j)
            read = editor.getValue<double>(kBiquadConfig, first + 6 * stage + j, c[j]) && read;
        const bool passThrough = c[0] == 1 && c[1] == 1 && c[2] == 0 && c[3] == 0 && c[4] == 0 && c[5] == 0;
        const bool zero = c[0] == 0 && c[1] == 0 && c[2] == 0 && c[3] == 0 && c[4] == 0 && c[5] == 0;
        if (!read || passThrough || zero)
            continue;
        filters.push_back({c[0] * c[1], c[0] * c[2], c[0] * c[3], -c[4], -c[5]});
    }
    return filters;
}

}  // namespace

namespace {

// The gain set the drive runs with is set 1: its command configuration 0 selects it (the gain set
// field of the configuration's word in the drive configuration), or the host does while it runs
// (bit 0 of the amplifier control's parameter 2, the first bank selector).
bool GainSet1Selected(const cfg::CacheEditor& editor)
{
    unsigned short field = 0;
    std::uint16_t selectors = 0;
    editor.getValue<std::uint16_t>(kAmplifierControl, kSelectorParameter, selectors);
    return (editor.getField<unsigned short>(kDriveConfiguration, kConfiguration0Word, kGainSetField, field) &&
            field != 0) ||
           (selectors & kGainSetSelector) != 0;
}

// Whether the gain set's bit of a loop's direction word, in the first of the objects the version
// has, reads inverted; a version without the word runs standard.
template <std::size_t N>
bool DirectionInverted(const cfg::CacheEditor& editor, const int (&objects)[N], int parameter, bool set1)
{
    for (const int object : objects) {
        std::uint16_t word = 0;
        if (editor.getValue<std::uint16_t>(object, parameter, word))
            return (word & (set1 ? 2u : 1u)) == 0;
    }
    return false;
}

// The Hall table the incremental encoder's commutation word starts the drive on: a sinusoidal
// commutation with registration (a phase synchronisation) and valid Hall states, not started by
// phase detection. None otherwise, or for a word no drive has.
std::optional<MotionSimulation::HallCommutation> ReadHallCommutation(const cfg::CacheEditor& editor)
{
    std::uint32_t word = 0;
    if (!editor.getValue<std::uint32_t>(kIncrementalEncoderObject, 0, word) || word == 0)
        return std::nullopt;
    std::unique_ptr<cfg::CommutationConfigBase> decoded;
    try {
        decoded = cfg::CreateCommutationConfig(word, kIncrementalEncoderObject);
    } catch (const std::invalid_argument&) {
        return std::nullopt;
    }
    const auto* sine = dynamic_cast<const cfg::SineIncCommutationConfig*>(decoded.get());
    if (sine == nullptr || static_cast<int>(sine->GetPhaseSync()) == 0 ||
        static_cast<int>(sine->GetStartupMode()) == kPhaseDetectionStartup || (sine->GetHallStateMask() & 0xFF) == 0)
        return std::nullopt;
    std::array<unsigned short, 8> raw{};
    if (!editor.getValues<unsigned short>(kIncrementalEncoderObject, kHallAngles, std::span<unsigned short>(raw)))
        return std::nullopt;
    MotionSimulation::HallCommutation halls;
    halls.validStates = static_cast<std::uint8_t>(sine->GetHallStateMask() & 0xFF);
    for (std::size_t state = 0; state < raw.size(); ++state)
        halls.torqueAngles[state] = raw[state] * 360.0 / 65536;
    return halls;
}

}  // namespace

std::optional<LoopGains> NativeMotionObjects::ReadGains(CatalogueDictionary& dictionary)
{
    return dictionary.WithEditor([](cfg::CacheEditor& editor) -> std::optional<LoopGains> {
        LoopGains gains;
        // Set 1's parameters follow set 0's in the velocity and position loops' objects.
        const bool set1 = GainSet1Selected(editor);
        const int velocity = set1 ? kVelocityGainSet1 : kVelocityGain;
        const int position = set1 ? kPositionGainSet1 : kPositionGain;
        const bool complete =
            Get(editor, kCurrentLoop, kTorqueGain, gains.currentKp) &&
            Get(editor, kCurrentLoop, kTorqueGain + 1, gains.currentCutoff) &&
            Get(editor, kCurrentLoop, kTorqueGain + 2, gains.fluxKp) &&
            Get(editor, kCurrentLoop, kTorqueGain + 3, gains.fluxCutoff) &&
            Get(editor, kVelocityLoop, velocity, gains.velocityKp) &&
            Get(editor, kVelocityLoop, velocity + 1, gains.velocityCutoff) &&
            Get(editor, kPositionLoop, position, gains.positionKp) &&
            Get(editor, kPositionLoop, position + 1, gains.positionCutoff) &&
            Get(editor, kPositionLoop, position + kPositionDerivative, gains.positionDerivative) &&
            Get(editor, kPositionLoop, position + kPositionVelocityFeedForward, gains.velocityFeedForward) &&
            Get(editor, kPositionLoop, position + kPositionAccelerationFeedForward, gains.accelerationFeedForward) &&
            Get(editor, kCurrentLimits, kPeakCurrentLimit, gains.peakCurrent);
        if (!complete)
            return std::nullopt;
        gains.commandFilters = ReadBiquads(editor);
        return gains;
    });
}

namespace {

// The limits on motion the dictionary holds; those its version lacks limit nothing.
MotionSimulation::MotionLimits ReadMotionLimits(const cfg::CacheEditor& editor, double velocityRate)
{
    MotionSimulation::MotionLimits limits;
    std::uint32_t positive = 0;
    std::uint32_t negative = 0;
    double oldPositive = 0;
    double oldNegative = 0;
    if (editor.getValue(cfg::kVelocityLimitsConfig2, kPositiveVelocityLimit, positive) &&
        editor.getValue(cfg::kVelocityLimitsConfig2, kNegativeVelocityLimit, negative)) {
        limits.positiveVelocity = positive;
        limits.negativeVelocity = negative;
    } else if (Get(editor, cfg::kVelocityLimitsConfig, kOldPositiveVelocityLimit, oldPositive) &&
               Get(editor, cfg::kVelocityLimitsConfig, kOldNegativeVelocityLimit, oldNegative)) {
        limits.positiveVelocity = std::max(0.0, oldPositive * velocityRate);
        limits.negativeVelocity = std::max(0.0, -oldNegative * velocityRate);
    }
    std::uint32_t overSpeed = 0;
    if (editor.getValue(cfg::kVelocityLimitsConfig2, kOverSpeedLimit, overSpeed) && overSpeed > 0)
        limits.overSpeed = overSpeed;
    std::uint16_t control = 0;
    std::int32_t bounds[4] = {};
    const int parameters[4] = {kUpperMeasuredPosition, kLowerMeasuredPosition, kUpperTargetPosition,
                               kLowerTargetPosition};
    bool complete = editor.getValue(cfg::kPositionLimitsConfig, kPositionLimitsControl, control);
    for (int i = 0; i < 4 && complete; ++i)
        complete = editor.getValue(cfg::kPositionLimitsConfig, parameters[i], bounds[i]);
    if (complete && (control & kPositionLimitsOn) != 0) {
        limits.positionLimitsOn = true;
        limits.upperMeasured = bounds[0];
        limits.lowerMeasured = bounds[1];
        limits.upperTarget = bounds[2];
        limits.lowerTarget = bounds[3];
    }
    return limits;
}

// The velocity windows of the drive profile's objects, the in-position and in-home windows of the
// position limits with the home position and its event's response time, where the drive has them
// (counts a second, counts and milliseconds).
MotionSimulation::MotionWindows ReadMotionWindows(const cfg::CacheEditor& editor)
{
    MotionSimulation::MotionWindows windows;
    std::uint16_t value = 0;
    if (editor.getValue(cfg::kCANZeroVelocityWindowConfig, 0, value))
        windows.zeroVelocity = value;
    if (editor.getValue(kZeroVelocityDelay, 0, value))
        windows.zeroVelocitySeconds = value / 1000.0;
    if (editor.getValue(cfg::kCANAtVelocityWindowConfig, 0, value))
        windows.atCommand = value;
    if (editor.getValue(kAtVelocityDelay, 0, value))
        windows.atCommandSeconds = value / 1000.0;
    if (editor.getValue(cfg::kCANAtPositionDelayConfig, 0, value))
        windows.atPositionSeconds = value / 1000.0;
    std::int32_t inPosition = 0;
    if (editor.getValue(cfg::kPositionLimitsConfig, kInPositionWindow, inPosition))
        windows.inPosition = std::max(0, inPosition);
    std::int32_t inHome = 0;
    if (editor.getValue(cfg::kPositionLimitsConfig, kInHomeWindow, inHome)) {
        windows.inHome = std::max(0, inHome);
        windows.homePosition = HomePosition(editor);
    }
    if (editor.getValue(cfg::kFaultDelayConfig, kAtHomeResponseTime, value))
        windows.atHomeSeconds = (value & kResponseMilliseconds) / 1000.0;
    return windows;
}

// The peak current's hold and foldback times with the continuous current they fold back to.
std::optional<CurrentFoldback::Limits> ReadFoldback(const cfg::CacheEditor& editor)
{
    CurrentFoldback::Limits limits;
    std::uint16_t hold = 0;
    std::uint16_t foldback = 0;
    if (!Get(editor, kCurrentLimits, kContinuousCurrentLimit, limits.continuous) ||
        !editor.getValue(kCurrentLimits, kPeakHoldTime, hold) ||
        !editor.getValue(kCurrentLimits, kFoldbackTime, foldback))
        return std::nullopt;
    limits.peakSeconds = hold / 1000.0;
    limits.foldbackSeconds = foldback / 1000.0;
    return limits;
}

}  // namespace

void NativeMotionObjects::LoadSettings()
{
    const std::optional<LoopGains> gains = ReadGains(dictionary_);
    gainSet1_ = dictionary_.WithEditor([](cfg::CacheEditor& editor) { return GainSet1Selected(editor); });
    const double velocityRate = motion_.With([](MotionSimulation& drive) {
        const DriveHardware& hardware = drive.Settings().hardware;
        return hardware.currentLoopRate / hardware.velocityLoopDivider;
    });
    // Plain variables, not a structured binding: the lambda below captures them.
    MotionSimulation::MotionLimits limits;
    std::optional<CurrentFoldback::Limits> foldback;
    MotionSimulation::MotionWindows windows;
    double positionStop = 0;
    double velocityStop = 0;
    std::int32_t followingErrorWindow = 0;
    bool hasFollowingErrorWindow = false;
    bool velocityInverted = false;
    bool positionInverted = false;
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        velocityInverted = DirectionInverted(editor, kVelocityDirectionObjects, kVelocityDirection, gainSet1_);
        positionInverted = DirectionInverted(editor, kPositionDirectionObjects, kPositionDirection, gainSet1_);
        limits = ReadMotionLimits(editor, velocityRate);
        hasFollowingErrorWindow =
            editor.getValue(cfg::kPositionLimitsConfig, kFollowingErrorWindowParameter, followingErrorWindow);
        foldback = ReadFoldback(editor);
        windows = ReadMotionWindows(editor);
        Get(editor, kStopConfig, kPositionModeStop, positionStop);
        Get(editor, kStopConfig, kVelocityModeStop, velocityStop);
        return true;
    });
    std::int16_t offset = 0;
    const bool hasOffset = dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        return editor.getValue<std::int16_t>(kCurrentLimits, kCommutationOffset, offset);
    });
    // The commutation polarity of the encoder the drive commutates on (bit 6 of its commutation
    // word: set standard, clear inverted); a word of 0 sets up no commutation, and keeps the standard.
    const int encoder = motion_.With([](MotionSimulation& drive) {
        return drive.Settings().hardware.serialEncoder != 0 ? kSerialEncoderObject : kIncrementalEncoderObject;
    });
    std::uint32_t commutationWord = 0;
    const bool hasPolarity = dictionary_.WithEditor(
        [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint32_t>(encoder, 0, commutationWord); });
    const std::optional<MotionSimulation::HallCommutation> halls =
        encoder == kIncrementalEncoderObject
            ? dictionary_.WithEditor([](cfg::CacheEditor& editor) { return ReadHallCommutation(editor); })
            : std::nullopt;
    motion_.With([&](MotionSimulation& drive) {
        if (gains) {
            const auto problems = GainProblems(*gains);
            if (!problems.empty())
                log_.Write("parameter fault: " + problems.front());
            drive.SetGains(*gains);
        }
        if (hasOffset)
            drive.SetCommutationOffset(OffsetDegrees(offset));
        if (hasPolarity && commutationWord != 0)
            drive.SetCommutationInverted((commutationWord & kStandardPolarityBit) == 0);
        drive.SetFeedbackDirections(velocityInverted, positionInverted);
        drive.SetHallCommutation(halls);
        drive.SetMotionLimits(limits);
        if (hasFollowingErrorWindow)
            drive.SetFollowingErrorWindow(std::max(0, followingErrorWindow));
        drive.SetMotionWindows(windows);
        drive.SetQuickStopDecelerations(positionStop, velocityStop);
        if (foldback)
            drive.SetCurrentFoldback(*foldback);
    });
}

void NativeMotionObjects::SwitchBridgeOn()
{
    dictionary_.WithEditor([](cfg::CacheEditor& editor) {
        std::uint16_t control = 0;
        return editor.getValue<std::uint16_t>(kAmplifierControl, 0, control) &&
               editor.setValue<std::uint16_t>(kAmplifierControl, 0,
                                              static_cast<std::uint16_t>(control & ~(kDisableBit | kStopBit)));
    });
    ApplyAmplifierControl();
}

void NativeMotionObjects::ApplyAmplifierControl()
{
    std::uint16_t control = 0;
    if (!dictionary_.WithEditor(
            [&](cfg::CacheEditor& editor) { return editor.getValue<std::uint16_t>(kAmplifierControl, 0, control); }))
        return;
    const bool enabled = (control & kDisableBit) == 0;
    const bool enableEdge = enabled && !hostEnabled_;
    hostEnabled_ = enabled;
    motion_.With([&](MotionSimulation& drive) {
        using State = Cia402StateMachine::State;
        const State state = drive.PowerState().Current();
        if (!enabled) {
            drive.WriteControlword(Cia402StateMachine::kDisableVoltage);
        } else if ((control & kStopBit) != 0) {
            if (state == State::OperationEnabled)
                drive.WriteControlword(Cia402StateMachine::kQuickStopCommand);
        } else if (!drive.PowerState().BridgeOn()) {
            // A fault is latched: only the enable's edge (the disable bit cleared after it was
            // set) clears it, once its cause is gone, as a drive's enable input does. Another
            // write of the word with the drive still enabled (a homing or engine bit, a stop
            // released) leaves the fault and the bridge off.
            if (state == State::Fault) {
                if (!enableEdge)
                    return;
                drive.WriteControlword(Cia402StateMachine::kDisableVoltage);
                drive.WriteControlword(Cia402StateMachine::kFaultReset);
            }
            drive.WriteControlword(Cia402StateMachine::kShutdown);
            drive.WriteControlword(Cia402StateMachine::kEnableOperationCommand);
        }
    });
}

void NativeMotionObjects::ReportStatus()
{
    struct Judged {
        bool bridgeOn, foldedBack, zeroVelocity, atCommand, atHome, overSpeed;
        int overSpeedRaised;
    };
    const Judged judged = motion_.With([](MotionSimulation& drive) {
        return Judged{
            drive.PowerState().BridgeOn(), drive.CurrentFoldedBack(), drive.ZeroVelocity(),       drive.AtCommand(),
            drive.AtHomePosition(),        drive.OverSpeed(),         drive.TakeOverSpeedEvents()};
    });
    const bool bridgeOn = judged.bridgeOn;
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        // The current limit folded back from the peak: latched and counted each time it does.
        ReportEvent(editor, kFoldbackEvent, judged.foldedBack, judged.foldedBack && !foldedBack_, kFoldbackCounter);
        foldedBack_ = judged.foldedBack;
        ReportEvent(editor, kZeroVelocityEvent, judged.zeroVelocity, judged.zeroVelocity && !zeroVelocity_,
                    kZeroVelocityCounter);
        zeroVelocity_ = judged.zeroVelocity;
        ReportEvent(editor, kAtCommandEvent, judged.atCommand, judged.atCommand && !atCommand_, kAtCommandCounter);
        atCommand_ = judged.atCommand;
        ReportEvent(editor, kAtHomeEvent, judged.atHome, judged.atHome && !atHome_, kAtHomeCounter);
        atHome_ = judged.atHome;
        // Each time the motor went too fast since the last look is one count: at most one a look.
        ReportEvent(editor, kOverSpeedEvent, judged.overSpeed, judged.overSpeedRaised > 0, kOverSpeedCounter);
        std::uint16_t control = 0;
        editor.getValue<std::uint16_t>(kAmplifierControl, 0, control);
        // The bridge-active event, the host's software disable and stop, and "Absolute Position
        // Valid" (the drive counts its position from power-up), as a drive reports them in its
        // event status words (parameter, bit, active).
        const struct {
            unsigned parameter;
            unsigned bit;
            bool active;
        } events[] = {
            {0, 0, bridgeOn},
            {3, 1, (control & kDisableBit) != 0},
            {5, 6, (control & kStopBit) != 0},
            {6, 0, true},
        };
        for (const auto& event : events) {
            std::uint16_t status = 0;
            if (!editor.getValue<std::uint16_t>(kStatusState, event.parameter, status))
                continue;
            const auto mask = static_cast<std::uint16_t>(1u << event.bit);
            editor.setValue<std::uint16_t>(kStatusState, event.parameter,
                                           static_cast<std::uint16_t>(event.active ? status | mask : status & ~mask));
        }
        return true;
    });
}

void NativeMotionObjects::ReportBusVoltage()
{
    const double perUnit = motion_.With(
        [](MotionSimulation& drive) { return drive.Signals().busVoltage / drive.Settings().hardware.busVoltageScale; });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        editor.setValue<double>(kPowerBridgeState, 0, perUnit);
        return true;
    });
}

void NativeMotionObjects::ReportPosition()
{
    struct Positions {
        std::int64_t position, captured, raw;
    };
    const Positions positions = motion_.With([](MotionSimulation& drive) {
        return Positions{drive.Signals().position, drive.Signals().capturedPosition, drive.EncoderCount()};
    });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        editor.setValue<std::int32_t>(kPositionLoopState, 0, static_cast<std::int32_t>(positions.position));
        editor.setValue<std::int32_t>(kPositionLoopState, kIndexCaptureValue,
                                      static_cast<std::int32_t>(positions.captured));
        std::int32_t present = 0;
        if (editor.getValue<std::int32_t>(kIncrementalEncoderState, 0, present))
            editor.setValue<std::int32_t>(kIncrementalEncoderState, 0, static_cast<std::int32_t>(positions.raw));
        return true;
    });
}

void NativeMotionObjects::ReportVelocity()
{
    const double perCycle = motion_.With([](MotionSimulation& drive) {
        const DriveHardware& hardware = drive.Settings().hardware;
        return drive.Signals().velocity * hardware.velocityLoopDivider / hardware.currentLoopRate;
    });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        for (const int parameter : kMeasuredVelocities)
            editor.setValue<double>(kVelocityLoopState, parameter, perCycle);
        return true;
    });
}

void NativeMotionObjects::ReportCurrent()
{
    // While the commutation commander holds a current, the loop regulates its field's axis.
    struct Currents {
        double field;
        std::array<double, 3> phases;
    };
    const Currents currents = motion_.With([](MotionSimulation& drive) {
        const double scale = drive.Settings().hardware.currentScale;
        const StatorCurrents& phases = drive.Signals().phases;
        return Currents{drive.FieldCurrent() / scale, {phases.a / scale, phases.b / scale, phases.c / scale}};
    });
    dictionary_.WithEditor([&](cfg::CacheEditor& editor) {
        const auto report = [&editor](int parameter, double fraction) {
            double present = 0;
            if (editor.getValue<double>(kCurrentLoopState, parameter, present))
                editor.setValue<double>(kCurrentLoopState, parameter, fraction);
        };
        for (const int parameter : kMeasuredCurrents)
            report(parameter, currents.field);
        for (std::size_t phase = 0; phase < std::size(kOldPhaseCurrents); ++phase)
            report(kOldPhaseCurrents[phase], currents.phases[phase]);
        for (std::size_t phase = 0; phase < std::size(kPhaseCurrents); ++phase)
            report(kPhaseCurrents[phase], currents.phases[phase]);
        return true;
    });
}

StoreResult NativeMotionObjects::Read(ObjectAddress address, std::vector<std::uint8_t>& value)
{
    if (const EntryTarget* target = EntryTargetOf(dictionary_, address, false); target != nullptr) {
        if (target->objectId == kStatusState)
            ReportStatus();
        else if (target->objectId == kPowerBridgeState)
            ReportBusVoltage();
        else if (target->objectId == kPositionLoopState || target->objectId == kIncrementalEncoderState)
            ReportPosition();
        else if (target->objectId == kVelocityLoopState)
            ReportVelocity();
        else if (target->objectId == kCurrentLoopState)
            ReportCurrent();
    }
    return Next().Read(address, value);
}

StoreResult NativeMotionObjects::Write(ObjectAddress address, std::span<const std::uint8_t> data)
{
    StoreResult result = Next().Write(address, data);
    if (result.status != StoreStatus::Done)
        return result;
    const EntryTarget* target = EntryTargetOf(dictionary_, address, true);
    if (target == nullptr)
        return result;
    switch (target->objectId) {
        case kCurrentLimits:
        case cfg::kVelocityLimitsConfig:
        case cfg::kVelocityLimitsConfig2:
        case cfg::kVelocityLoopConfig:
        case cfg::kPositionLoopConfig:
        case cfg::kPositionLimitsConfig:
        case kCurrentLoop:
        case kVelocityLoop:
        case kPositionLoop:
        case kBiquadConfig:
        case cfg::kCANAtVelocityWindowConfig:
        case cfg::kCANZeroVelocityWindowConfig:
        case kZeroVelocityDelay:
        case kAtVelocityDelay:
        case cfg::kCANAtPositionDelayConfig:
        case cfg::kHomeOffsetConfig:
        case cfg::kFaultDelayConfig:
        case kIncrementalEncoderObject:
        case kSerialEncoderObject:
        case kDriveConfiguration:
        case kStopConfig:
        case kConfigRestore: LoadSettings(); break;
        case kAmplifierControl:
            if (std::any_of(target->parameters.begin(), target->parameters.end(),
                            [](const EntryParameter& p) { return p.parameter->GetParameterId() == 0; }))
                ApplyAmplifierControl();
            // Another gain set selected: the loops take its gains.
            if (std::any_of(target->parameters.begin(), target->parameters.end(), [](const EntryParameter& p) {
                    return p.parameter->GetParameterId() == kSelectorParameter;
                })) {
                const bool set1 =
                    dictionary_.WithEditor([](cfg::CacheEditor& editor) { return GainSet1Selected(editor); });
                if (set1 != gainSet1_)
                    LoadSettings();
            }
            break;
        default: break;
    }
    return result;
}

}  // namespace jov::motion::drivesim
