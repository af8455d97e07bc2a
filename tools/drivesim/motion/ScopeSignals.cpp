#include "drivesim/motion/ScopeSignals.h"

#include "drivesim/motion/DriveEvents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace jov::motion::drivesim {

namespace {

// Signal ids of the host's catalogue.
enum Id : int {
    CumulativeCommutationPosition = 2,
    CapturedCommutationPosition = 3,
    HallState = 5,
    RotorAngle = 9,
    PhaseACurrent = 12,
    PhaseBCurrent = 14,
    PhaseCCurrent = 16,
    AlphaCurrent = 20,
    BetaCurrent = 21,
    CurrentTarget = 36,
    CurrentDemand = 37,
    CurrentMeasured = 38,
    CurrentError = 39,
    VoltageOutput = 40,
    Loop2CurrentTarget = 41,
    Loop2CurrentMeasured = 43,
    Loop2VoltageOutput = 45,
    VelocityTarget = 48,
    VelocityFeedback = 50,
    VelocityMeasured = 51,
    VelocityError = 52,
    PositionTarget = 55,
    PositionMeasured = 58,
    PositionError = 59,
    ProcessedDigitalInput = 81,
    ProcessedDigitalOutput = 83,
    BusVoltage = 104,
    EncoderCapturedPosition = 112,  // incremental encoder 1's position latched at its index
    ChirpGeneratorOutput = 164,
    EventActiveDrive = 191,
    EventActiveSystem = 192,
    SystemStatus1 = 193,
    SystemStatus2 = 194,
    SystemStatus3 = 195,
    AlgorithmStatus = 196,
    PvtStatus = 200,
};

// The event word each status word of the scope is, and the bits of it the word carries: the drive
// faults (events 64 to 79), the system faults (48 to 63), the three system status words (0 to 15,
// 16 to 31, 32 to 47), the algorithm status (96 to 111: bit 0 the reference frame is valid), and
// the PVT buffer's events (32 to 37) in the PVT status word, whose generator bits follow.
struct EventWordOf {
    int id;
    int word;
    std::uint16_t bits;
};
constexpr std::array<EventWordOf, 7> kEventWords{{
    {EventActiveDrive, 4, 0xFFFF},
    {EventActiveSystem, 3, 0xFFFF},
    {SystemStatus1, 0, 0xFFFF},
    {SystemStatus2, 1, 0xFFFF},
    {SystemStatus3, 2, 0xFFFF},
    {AlgorithmStatus, 6, 0xFFFF},
    {PvtStatus, 2, 0x003F},
}};

const EventWordOf* EventWordFor(int id)
{
    const auto* found =
        std::find_if(kEventWords.begin(), kEventWords.end(), [id](const EventWordOf& entry) { return entry.id == id; });
    return found == kEventWords.end() ? nullptr : found;
}

template <typename T>
std::int64_t Saturated(double value)
{
    constexpr double low = static_cast<double>(std::numeric_limits<T>::min());
    constexpr double high = static_cast<double>(std::numeric_limits<T>::max());
    if (!(value >= low))
        return std::numeric_limits<T>::min();
    if (value > high)
        return std::numeric_limits<T>::max();
    return std::llround(value);
}

std::int64_t Fraction16(double value)
{
    return Saturated<std::int16_t>(value * 16384);
}

std::int64_t Fixed32(double value)
{
    return Saturated<std::int32_t>(value * 65536);
}

}  // namespace

ScopeSignals::ScopeSignals(const SimulationSettings& settings)
    : currentScale_(settings.hardware.currentScale), busVoltage_(settings.hardware.busVoltage),
      busVoltageScale_(settings.hardware.busVoltageScale),
      velocityCycle_(settings.hardware.velocityLoopDivider / settings.hardware.currentLoopRate)
{}

std::optional<int> ScopeSignals::SampleSize(int id)
{
    switch (id) {
        case HallState:
        case RotorAngle:
        case PhaseACurrent:
        case PhaseBCurrent:
        case PhaseCCurrent:
        case AlphaCurrent:
        case BetaCurrent:
        case CurrentDemand:
        case CurrentMeasured:
        case CurrentError:
        case VoltageOutput:
        case Loop2CurrentMeasured:
        case Loop2VoltageOutput:
        case BusVoltage:
        case ChirpGeneratorOutput:
        case ProcessedDigitalInput:
        case ProcessedDigitalOutput:
        case EventActiveDrive:
        case EventActiveSystem:
        case SystemStatus1:
        case SystemStatus2:
        case SystemStatus3:
        case AlgorithmStatus:
        case PvtStatus: return 2;
        case CumulativeCommutationPosition:
        case CapturedCommutationPosition:
        case EncoderCapturedPosition:
        case CurrentTarget:
        case Loop2CurrentTarget:
        case VelocityTarget:
        case VelocityFeedback:
        case VelocityMeasured:
        case VelocityError:
        case PositionTarget:
        case PositionMeasured:
        case PositionError: return 4;
        default: return std::nullopt;
    }
}

bool ScopeSignals::IsSigned(int id)
{
    return id != HallState && id != RotorAngle && !IsStatusWord(id);
}

bool ScopeSignals::IsStatusWord(int id)
{
    return id == ProcessedDigitalInput || id == ProcessedDigitalOutput || EventWordFor(id) != nullptr;
}

std::int64_t ScopeSignals::Raw(int id, const DriveSignals& s) const
{
    const double turn = 2 * std::numbers::pi;
    // While the commutation commander holds a current, the drive's current
    // loop runs in the commander's field frame: its target, measurement and
    // output are the field axis's.
    const double iqTarget = s.fieldCommand ? s.idTarget : s.iqTarget;
    const double iq = s.fieldCommand ? s.id : s.iq;
    const double vq = s.fieldCommand ? s.vd : s.vq;
    switch (id) {
        case CumulativeCommutationPosition:
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(s.encoderPosition));
        case PositionMeasured: return static_cast<std::int32_t>(static_cast<std::uint32_t>(s.position));
        case CapturedCommutationPosition:
        case EncoderCapturedPosition: return static_cast<std::int32_t>(static_cast<std::uint32_t>(s.capturedPosition));
        case HallState: return s.hall;
        case RotorAngle: {
            const double fraction = std::fmod(std::fmod(s.commandedAngle, turn) + turn, turn) / turn;
            return static_cast<std::int64_t>(fraction * 65536) & 0xFFFF;
        }
        case PhaseACurrent: return Fraction16(s.phases.a / currentScale_);
        case PhaseBCurrent: return Fraction16(s.phases.b / currentScale_);
        case PhaseCCurrent: return Fraction16(s.phases.c / currentScale_);
        case AlphaCurrent: return Fraction16(s.phases.alpha / currentScale_);
        case BetaCurrent: return Fraction16(s.phases.beta / currentScale_);
        case CurrentTarget: return Fixed32(iqTarget / currentScale_);
        case CurrentDemand: return Fraction16(iqTarget / currentScale_);
        case CurrentMeasured: return Fraction16(iq / currentScale_);
        case CurrentError: return Fraction16((iqTarget - iq) / currentScale_);
        case VoltageOutput: return Fraction16(vq / busVoltage_);
        case Loop2CurrentTarget: return Fixed32(s.idTarget / currentScale_);
        case Loop2CurrentMeasured: return Fraction16(s.id / currentScale_);
        case Loop2VoltageOutput: return Fraction16(s.vd / busVoltage_);
        case VelocityTarget: return Fixed32(s.velocityTarget * velocityCycle_);
        case VelocityFeedback:
        case VelocityMeasured: return Fixed32(s.velocity * velocityCycle_);
        case VelocityError: return Fixed32((s.velocityTarget - s.velocity) * velocityCycle_);
        case PositionTarget: return Saturated<std::int32_t>(s.positionTarget);
        case PositionError: return Saturated<std::int32_t>(s.positionTarget - static_cast<double>(s.position));
        case BusVoltage: return Fraction16(s.busVoltage / busVoltageScale_);
        case ChirpGeneratorOutput: return Fraction16(s.testOutput);
        case ProcessedDigitalInput: return status_.digitalInputs;
        case ProcessedDigitalOutput: return status_.digitalOutputs;
        default: break;
    }
    if (const EventWordOf* event = EventWordFor(id); event != nullptr) {
        const auto word = static_cast<std::size_t>(event->word);
        const auto bits =
            static_cast<std::uint16_t>(EventWordAt(event->word, status_.events[word], s.faultCode) & event->bits);
        if (id != PvtStatus)
            return bits;
        // The generator's state, cycle by cycle: bit 6 "Generator Executing" while a point
        // executes. Bits 7 ("Gen. Armed Waiting Start Motion") and 8 ("Wait for Zero Speed") name
        // states this drive's generator never enters: it starts with the first point it takes and
        // holds the last one when its buffer runs dry.
        constexpr std::uint16_t kGeneratorExecuting = 1u << 6;
        return bits | (s.pvtExecuting ? kGeneratorExecuting : 0);
    }
    return 0;
}

}  // namespace jov::motion::drivesim
