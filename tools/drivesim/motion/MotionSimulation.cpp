#include "drivesim/motion/MotionSimulation.h"

#include "drivesim/motion/CosSin.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace jov::motion::drivesim {

namespace {

constexpr double kPi = std::numbers::pi;

const SimulationSettings& Checked(const SimulationSettings& settings)
{
    if (const auto problems = SettingsProblems(settings); !problems.empty())
        throw std::invalid_argument("the drive cannot simulate this motor: " + problems.front());
    return settings;
}

// Where the encoder reads 0: the rotor's d axis then lies at the configured electrical offset.
double EncoderZero(const SimulationSettings& settings)
{
    if (settings.motor.kind != MotorKind::Brushless)
        return 0;
    return settings.hardware.electricalOffset * kPi / 180 / settings.motor.polePairs;
}

}  // namespace

MotionSimulation::MotionSimulation(const SimulationSettings& settings)
    : settings_(Checked(settings)), period_(1.0 / settings.hardware.currentLoopRate),
      substepPeriod_(period_ / settings.substeps), velocityDivider_(settings.hardware.velocityLoopDivider),
      motor_(settings.motor), encoder_(settings.hardware, EncoderZero(settings)), halls_(settings.hardware),
      loops_(settings.hardware, settings.motor.kind),
      bus_(settings.hardware.busVoltage, settings.hardware.busCapacitance),
      winding_({settings.motor.thermalResistance, settings.motor.thermalTimeConstant},
               settings.hardware.ambientTemperature),
      stage_({settings.hardware.stageThermalResistance, settings.hardware.stageTimeConstant},
             settings.hardware.ambientTemperature),
      noise_(settings.seed), followingErrorWindow_(settings.hardware.followingErrorLimit)
{
    loops_.SetGains(TunedGains(settings_));
    // The power stage's own shunt, in use from the factory's turn-on voltage until the drive's
    // configuration says otherwise.
    bus_.SetShunt(DcBus::Shunt{settings.hardware.FactoryShuntTurnOn(), settings.hardware.shuntResistance});
    commutationOffset_ = settings.hardware.electricalOffset;
    lastVelocityCount_ = encoder_.Count(motor_.State().motorAngle);
    power_.PowerUp();
    Measure();
}

void MotionSimulation::WriteControlword(std::uint16_t controlword)
{
    const bool wasOn = power_.BridgeOn();
    power_.Write(controlword);
    if (!wasOn && power_.BridgeOn())
        Enable();
    if (wasOn && !power_.BridgeOn())
        EndPoweredRoutines();
}

void MotionSimulation::SetGains(const LoopGains& gains)
{
    if (!GainProblems(gains).empty()) {
        power_.RaiseFault(kParameterError);
        return;
    }
    loops_.SetGains(gains);
}

void MotionSimulation::SetMode(CommandMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    // A routine running keeps the loops; the host's mode takes over from where it ends.
    if (routines_.Active() != MotionRoutines::Routine::None || routineMode_)
        return;
    loops_.Reset();
    HoldPosition();
}

void MotionSimulation::HoldPosition()
{
    positionTarget_ = lastPositionTarget_ = static_cast<double>(signals_.position);
    lastPositionChange_ = 0;
    positionCurrentCommand_ = 0;
}

void MotionSimulation::SetCurrentTargets(double iq, double id)
{
    iqTarget_ = iq;
    idTarget_ = id;
}

void MotionSimulation::SetVoltageVector(double volts, double electricalDegrees)
{
    voltage_ = volts;
    voltageAngle_ = electricalDegrees * kPi / 180;
}

void MotionSimulation::Measure()
{
    const MotorState& state = motor_.State();
    const std::int64_t count = encoder_.Count(state.motorAngle);
    signals_.position = PositionOf(count);
    signals_.encoderPosition = count + positionSign_ * positionShift_;
    signals_.index = encoder_.Index(count);
    if (cycles_ > 0 && encoder_.IndexTurn(count) != encoder_.IndexTurn(measuredCount_)) {
        const std::int64_t turn = std::max(encoder_.IndexTurn(count), encoder_.IndexTurn(measuredCount_));
        signals_.capturedPosition = encoder_.IndexCount(turn) + positionSign_ * positionShift_;
        indexRegistered_ = true;
    }
    measuredCount_ = count;
    signals_.electricalAngle = motor_.ElectricalAngle();
    signals_.hall = settings_.motor.kind == MotorKind::Brushless ? halls_.State(signals_.electricalAngle) : 0;
    signals_.phases = motor_.Currents();
    if (settings_.hardware.phasesReversed) {
        std::swap(signals_.phases.b, signals_.phases.c);
        signals_.phases.beta = -signals_.phases.beta;
    }
    signals_.torque = motor_.Torque();
    signals_.loadVelocity = state.loadVelocity;
    signals_.busVoltage = bus_.Voltage();

    double alpha = signals_.phases.alpha;
    double beta = signals_.phases.beta;
    if (settings_.hardware.currentNoise > 0) {
        alpha += settings_.hardware.currentNoise * noise_();
        beta += settings_.hardware.currentNoise * noise_();
    }
    measuredAlpha_ = alpha;
    measuredBeta_ = beta;
    if (settings_.motor.kind == MotorKind::BrushedDc) {
        signals_.commutationAngle = signals_.commandedAngle = 0;
        commutationCosine_ = 1;
        commutationSine_ = 0;
        signals_.id = 0;
        signals_.iq = alpha;
        return;
    }
    signals_.commutationAngle = TestFrameHeld() ? -kPi / 2  // the torque axis on electrical angle 0
                                                : CommutationAngle(count);
    signals_.commandedAngle = signals_.commutationAngle;
    const CosSin commutation = CosSinOf(signals_.commutationAngle);
    commutationCosine_ = commutation.cosine;
    commutationSine_ = commutation.sine;
    signals_.id = alpha * commutationCosine_ + beta * commutationSine_;
    signals_.iq = -alpha * commutationSine_ + beta * commutationCosine_;
}

double MotionSimulation::CommutationAngle(std::int64_t count) const
{
    if (hallCommutation_ && !indexRegistered_) {
        const int state = signals_.hall;
        if ((hallCommutation_->validStates >> state & 1u) == 0)
            return signals_.commutationAngle;  // the last valid state's
        // The table's angle is the torque axis's; the d axis lies a quarter turn before it.
        return (hallCommutation_->torqueAngles[static_cast<std::size_t>(state)] - 90) * kPi / 180;
    }
    const double turns = static_cast<double>(count) / static_cast<double>(encoder_.CountsPerTurn());
    // The offset is the electrical angle at count 0 as the encoder counts; inverted, the whole
    // angle runs the other way (the stator's frame is mirrored on a motor with two phases swapped).
    return (commutationInverted_ ? -1 : 1) *
           (settings_.motor.polePairs * 2 * kPi * turns + commutationOffset_ * kPi / 180);
}

bool MotionSimulation::TestFrameHeld() const
{
    return openLoopTest_ && mode_ == CommandMode::Current && settings_.motor.kind == MotorKind::Brushless;
}

// The bridge comes on: the loops start from rest and hold the motor where it is.
void MotionSimulation::Enable()
{
    loops_.Reset();
    HoldPosition();
    effectivePositionTarget_ = positionTarget_;
    lastVelocityCount_ = measuredCount_;
    lastCount_ = measuredCount_;
    measuredVelocity_ = 0;
}

void MotionSimulation::SetFeedbackDirections(bool velocityInverted, bool positionInverted)
{
    velocitySign_ = velocityInverted ? -1 : 1;
    const int positionSign = positionInverted ? -1 : 1;
    if (positionSign == positionSign_)
        return;
    // The position reads the other way from here (what homing added with it); the commutation
    // feedback's position goes on as it was, and a held axis stays where it stands.
    positionSign_ = positionSign;
    positionShift_ = -positionShift_;
    signals_.position = PositionOf(measuredCount_);
    HoldPosition();
    effectivePositionTarget_ = positionTarget_;
}

void MotionSimulation::EndPoweredRoutines()
{
    const MotionRoutines::Routine routine = routines_.Active();
    if (routine == MotionRoutines::Routine::Homing || routine == MotionRoutines::Routine::Jog ||
        routine == MotionRoutines::Routine::Move || routine == MotionRoutines::Routine::Pvt)
        routines_.Abort();
}

bool MotionSimulation::CommanderAction(std::uint16_t action)
{
    if (settings_.motor.kind != MotorKind::Brushless)
        return false;
    if (action == FieldCommander::Start)
        loops_.Reset();
    if (action == FieldCommander::LatchPosition)
        latchedPosition_ = signals_.position;
    return commander_.Act(action);
}

void MotionSimulation::PresetPosition(std::int64_t counts)
{
    const std::int64_t shift = counts - signals_.position;
    positionShift_ += shift;
    signals_.position += shift;
    signals_.encoderPosition += positionSign_ * shift;
    positionTarget_ += static_cast<double>(shift);
    lastPositionTarget_ += static_cast<double>(shift);
    effectivePositionTarget_ += static_cast<double>(shift);
}

void MotionSimulation::RunCommander()
{
    commander_.Cycle(period_);
    const double field = 2 * kPi * commander_.FieldTurns();
    // While the commander runs, the scope's rotor angle is the commanded field's.
    signals_.commandedAngle = field;
    const double cosine = std::cos(field);
    const double sine = std::sin(field);
    // The current loop in the field's frame: the commanded current on its d axis.
    const double id = measuredAlpha_ * cosine + measuredBeta_ * sine;
    const double iq = -measuredAlpha_ * sine + measuredBeta_ * cosine;
    signals_.idTarget = commander_.Current() * settings_.hardware.currentScale;
    signals_.iqTarget = 0;
    fieldCurrent_ = id;
    const ServoLoops::Voltages out = loops_.CurrentCycle(signals_.idTarget, 0, id, iq);
    signals_.vd = out.d;
    signals_.vq = out.q;
    signals_.testOutput = 0;
    vAlpha_ = out.d * cosine - out.q * sine;
    vBeta_ = out.d * sine + out.q * cosine;
}

void MotionSimulation::HoldAtEndStops()
{
    const DriveHardware& hardware = settings_.hardware;
    if (hardware.negativeStop <= -DriveHardware::kNoSwitch && hardware.positiveStop >= DriveHardware::kNoSwitch)
        return;
    MotorState state = motor_.State();
    const auto count = static_cast<double>(encoder_.Count(state.motorAngle));
    const double beyond = count < hardware.negativeStop   ? count - hardware.negativeStop
                          : count > hardware.positiveStop ? count - hardware.positiveStop
                                                          : 0.0;
    if (beyond == 0)
        return;
    // The axis stands at the stop: put back to it, its motion into the stop taken up.
    const double back = beyond * 2 * std::numbers::pi / static_cast<double>(encoder_.CountsPerTurn());
    state.motorAngle -= back;
    state.loadAngle -= back;
    if (state.motorVelocity * beyond > 0)
        state.motorVelocity = 0;
    if (state.loadVelocity * beyond > 0)
        state.loadVelocity = 0;
    motor_.SetState(state);
}

MotionSimulation::Switches MotionSimulation::AxisSwitches() const
{
    const auto raw = static_cast<double>(measuredCount_);
    return {raw <= settings_.hardware.negativeLimit, raw >= settings_.hardware.positiveLimit,
            raw >= settings_.hardware.homeSwitch};
}

std::uint16_t MotionSimulation::ActiveInputs() const
{
    std::uint32_t levels = wiring_.levels;
    const Switches axis = AxisSwitches();
    if (axis.negativeLimit)
        levels |= kNegativeLimitInput;
    if (axis.positiveLimit)
        levels |= kPositiveLimitInput;
    if (axis.homeSwitch)
        levels |= kHomeSwitchInput;
    return static_cast<std::uint16_t>((levels ^ wiring_.activeLow) & 0xFFFF);
}

MotionSimulation::Switches MotionSimulation::InputSwitches() const
{
    const std::uint16_t active = ActiveInputs();
    return {(active & wiring_.negativeLimit) != 0, (active & wiring_.positiveLimit) != 0,
            (active & wiring_.homeSwitch) != 0};
}

MotionSimulation::LimitSwitchEvents MotionSimulation::TakeLimitSwitchEvents()
{
    const LimitSwitchEvents events = limitEvents_;
    limitEvents_.positiveRaised = limitEvents_.negativeRaised = 0;
    return events;
}

void MotionSimulation::React()
{
    const Switches inputs = InputSwitches();
    if (inputs.positiveLimit && !limitEvents_.positive)
        ++limitEvents_.positiveRaised;
    if (inputs.negativeLimit && !limitEvents_.negative)
        ++limitEvents_.negativeRaised;
    limitEvents_.positive = inputs.positiveLimit;
    limitEvents_.negative = inputs.negativeLimit;
    EventReaction reaction = eventReaction_;
    if (overSpeed_)
        reaction.Add(overSpeedAction_);
    if (inputs.positiveLimit)
        reaction.Add(positiveLimitAction_);
    if (inputs.negativeLimit)
        reaction.Add(negativeLimitAction_);
    reaction_ = reaction;
    // While the event lasts the drive keeps to its action: an enable meanwhile is undone at once.
    if (reaction.disableBridge && power_.BridgeOn())
        WriteControlword(Cia402StateMachine::kDisableVoltage);
    else if (reaction.stop && power_.Current() == Cia402StateMachine::State::OperationEnabled)
        WriteControlword(Cia402StateMachine::kQuickStopCommand);
}

void MotionSimulation::JudgeWindows(double seconds)
{
    const double velocity = signals_.velocity;
    zeroVelocityFor_ = std::fabs(velocity) <= windows_.zeroVelocity ? std::max(0.0, zeroVelocityFor_) + seconds : -1.0;
    // A current command is reached within 2 % of the current scale, as the statusword judges it; a
    // position within the in-position window.
    const bool positionMode =
        effectiveMode_ == CommandMode::Position || effectiveMode_ == CommandMode::PositionOnCurrent;
    bool reached = false;
    if (effectiveMode_ == CommandMode::Current)
        reached = std::fabs(signals_.iq - signals_.iqTarget) <= 0.02 * settings_.hardware.currentScale;
    else if (positionMode)
        reached = std::fabs(effectivePositionTarget_ - static_cast<double>(signals_.position)) <= windows_.inPosition;
    else
        reached = std::fabs(velocity - signals_.velocityTarget) <= windows_.atCommand;
    atCommandDelay_ = positionMode ? windows_.atPositionSeconds : windows_.atCommandSeconds;
    atCommandFor_ = power_.BridgeOn() && reached ? std::max(0.0, atCommandFor_) + seconds : -1.0;
    JudgeHome(seconds);
    const bool overSpeed = std::fabs(velocity) > limits_.overSpeed;
    if (overSpeed && !overSpeed_)
        ++overSpeedRaised_;
    overSpeed_ = overSpeed;
}

void MotionSimulation::JudgeHome(double seconds)
{
    const bool atHome = windows_.inHome &&
                        std::fabs(static_cast<double>(signals_.position) - windows_.homePosition) <= *windows_.inHome;
    atHomeFor_ = atHome ? std::max(0.0, atHomeFor_) + seconds : -1.0;
}

void MotionSimulation::SetMotionWindows(const MotionWindows& windows)
{
    windows_ = windows;
    JudgeHome(0);
}

double MotionSimulation::InhibitedCurrent(double amperes) const
{
    if ((reaction_.inhibitPositive && amperes > 0) || (reaction_.inhibitNegative && amperes < 0))
        return 0;
    return amperes;
}

MotionSimulation::Targets MotionSimulation::RunRoutine()
{
    Targets host{mode_, iqTarget_, idTarget_, velocityTarget_, positionTarget_};
    const std::int64_t count = measuredCount_;
    if (routines_.Active() == MotionRoutines::Routine::None && !routineMode_) {
        // No routine, none ending: the host's targets, as the routines' cycle would leave them.
        lastCount_ = count;
        return host;
    }
    MotionRoutines::Feedback feedback{Time(), period_, static_cast<double>(signals_.position), signals_.velocity};
    const Switches axis = AxisSwitches();
    const Switches inputs = InputSwitches();
    feedback.negativeLimit = axis.negativeLimit || inputs.negativeLimit;
    feedback.positiveLimit = axis.positiveLimit || inputs.positiveLimit;
    feedback.homeSwitch = axis.homeSwitch || inputs.homeSwitch;
    // The index pulse may lie between two cycles' counts at speed; only homing looks for it.
    const bool homing = routines_.Active() == MotionRoutines::Routine::Homing;
    for (std::int64_t c = std::min(lastCount_, count) + (count > lastCount_ ? 1 : 0),
                      last = std::max(lastCount_, count) - (count < lastCount_ ? 1 : 0);
         homing && c <= last && last - c < encoder_.CountsPerTurn(); ++c) {
        if (encoder_.Index(c)) {
            feedback.index = true;
            feedback.indexPosition = static_cast<double>(PositionOf(c));
            break;
        }
    }
    lastCount_ = count;
    const std::optional<MotionRoutines::Command> command = routines_.Cycle(feedback);
    const std::optional<CommandMode> mode = command ? std::optional(command->mode) : std::nullopt;
    if (command && command->presetPosition) {
        // Home found: the position reads the preset from here on, and every position kept moves with it.
        PresetPosition(std::llround(*command->presetPosition));
    }
    if (mode != routineMode_) {
        // A routine starts, ends or changes loops: they start again from where the motor is.
        loops_.Reset();
        HoldPosition();
        host.position = positionTarget_;
        routineMode_ = mode;
    }
    if (!command)
        return host;
    Targets targets{command->mode, 0, 0, 0, static_cast<double>(signals_.position)};
    switch (command->mode) {
        case CommandMode::Current: targets.iq = command->target; break;
        case CommandMode::Velocity: targets.velocity = command->target; break;
        case CommandMode::Position:
        case CommandMode::PositionOnCurrent: targets.position = command->target; break;
        case CommandMode::Voltage: break;
    }
    return targets;
}

void MotionSimulation::RunLoops(bool velocityCycle, const Targets& targets)
{
    signals_.fieldCommand = commander_.Active();
    if (commander_.Active()) {
        RunCommander();
        return;
    }
    fieldCurrent_ = signals_.iq;
    const double velocityRate = settings_.hardware.currentLoopRate / settings_.hardware.velocityLoopDivider;
    const bool stopping = power_.Current() == Cia402StateMachine::State::QuickStopActive;
    if (stopping && !wasStopping_) {
        // The ramp starts from the speed the motor has, at the deceleration of the mode it stops from.
        quickStopVelocity_ = measuredVelocity_;
        const bool positionMode =
            targets.mode == CommandMode::Position || targets.mode == CommandMode::PositionOnCurrent;
        quickStopRate_ = positionMode ? quickStopDeceleration_.first : quickStopDeceleration_.second;
    }
    wasStopping_ = stopping;
    const CommandMode mode = stopping ? CommandMode::Velocity : targets.mode;
    effectiveMode_ = mode;
    const double positionTarget = LimitedTarget(targets.position);
    effectivePositionTarget_ = positionTarget;
    const double peak = CurrentLimit();

    if (mode == CommandMode::Voltage) {
        vAlpha_ = voltage_ * std::cos(voltageAngle_);
        vBeta_ = settings_.motor.kind == MotorKind::Brushless ? voltage_ * std::sin(voltageAngle_) : 0;
        signals_.vd = vAlpha_ * commutationCosine_ + vBeta_ * commutationSine_;
        signals_.vq = -vAlpha_ * commutationSine_ + vBeta_ * commutationCosine_;
        signals_.idTarget = signals_.iqTarget = 0;
        return;
    }
    if (mode == CommandMode::Current) {
        signals_.iqTarget = InhibitedCurrent(std::clamp(CurrentTestTarget().value_or(targets.iq), -peak, peak));
        signals_.idTarget = std::clamp(targets.id, -peak, peak);
    } else if (mode == CommandMode::PositionOnCurrent) {
        // The position loop runs at the velocity-loop rate; its command passes
        // the filters at the current loop's input every cycle.
        if (velocityCycle) {
            const double acceleration = PositionTargetMotion(positionTarget).second;
            signals_.positionTarget = positionTarget;
            signals_.velocityTarget = 0;
            positionCurrentCommand_ =
                loops_.PositionOnCurrentCycle(positionTarget, static_cast<double>(signals_.position), acceleration);
        }
        signals_.iqTarget = InhibitedCurrent(loops_.FilteredCurrentCommand(positionCurrentCommand_));
        signals_.idTarget = 0;
    } else if (velocityCycle) {
        double velocityCommand = 0;  // counts per velocity cycle
        double acceleration = 0;     // of the position target, counts a cycle squared
        if (mode == CommandMode::Position) {
            const auto [change, targetAcceleration] = PositionTargetMotion(positionTarget);
            acceleration = targetAcceleration;
            signals_.positionTarget = positionTarget;
            velocityCommand = loops_.PositionCycle(positionTarget, static_cast<double>(signals_.position), change);
        } else {
            velocityCommand = stopping ? QuickStopCommand() : targets.velocity / velocityRate;
        }
        velocityCommand = LimitedVelocity(velocityCommand);
        signals_.velocityTarget = velocityCommand * velocityRate;
        signals_.iqTarget = loops_.VelocityCycle(velocityCommand, measuredVelocity_, acceleration);
        signals_.idTarget = 0;
    }
    ServoLoops::Voltages out = loops_.CurrentCycle(signals_.idTarget, signals_.iqTarget, signals_.id, signals_.iq);
    InsertTestVoltage(mode, out);
    signals_.vd = out.d;
    signals_.vq = out.q;
    if (settings_.motor.kind == MotorKind::BrushedDc) {
        vAlpha_ = out.q;
        vBeta_ = 0;
        return;
    }
    vAlpha_ = out.d * commutationCosine_ - out.q * commutationSine_;
    vBeta_ = out.d * commutationSine_ + out.q * commutationCosine_;
}

double MotionSimulation::QuickStopCommand()
{
    if (!(quickStopRate_ > 0))
        return 0;  // at the current limit
    const double step = std::min(std::fabs(quickStopVelocity_), quickStopRate_);
    quickStopVelocity_ -= std::copysign(step, quickStopVelocity_);
    return quickStopVelocity_;
}

double MotionSimulation::LimitedTarget(double position) const
{
    return limits_.positionLimitsOn ? std::clamp(position, limits_.lowerTarget, limits_.upperTarget) : position;
}

double MotionSimulation::LimitedVelocity(double perCycle) const
{
    const double velocityRate = settings_.hardware.currentLoopRate / settings_.hardware.velocityLoopDivider;
    const double limited =
        std::clamp(perCycle, -limits_.negativeVelocity / velocityRate, limits_.positiveVelocity / velocityRate);
    // A direction an event disables: the motor is brought to rest and not driven that way.
    if ((reaction_.inhibitPositive && limited > 0) || (reaction_.inhibitNegative && limited < 0))
        return 0;
    if (limits_.positionLimitsOn) {
        const auto position = static_cast<double>(signals_.position);
        if ((limited > 0 && position >= limits_.upperMeasured) || (limited < 0 && position <= limits_.lowerMeasured))
            return 0;
    }
    return limited;
}

void MotionSimulation::FoldBack(double seconds)
{
    const double peak = loops_.Gains().peakCurrent;
    const double magnitude =
        std::sqrt(signals_.id * signals_.id + signals_.iq * signals_.iq) / settings_.hardware.currentScale;
    foldback_.Cycle(magnitude, peak, seconds);
    // Copper losses of the winding and conduction losses of the bridge, from the currents that
    // flow (amplitude-invariant: a three-phase winding takes 3/2 of R times the vector's square).
    const StatorCurrents currents = motor_.Currents();
    const double squared = currents.alpha * currents.alpha + currents.beta * currents.beta;
    const double phases = settings_.motor.kind == MotorKind::Brushless ? 1.5 : 1.0;
    winding_.Heat(phases * settings_.motor.resistance * squared, seconds);
    stage_.Heat(phases * settings_.hardware.bridgeResistance * squared, seconds);
    regulator_.Cycle(winding_.Temperature(), stage_.Temperature(), seconds);
    const DriveHardware& hardware = settings_.hardware;
    if (stage_.Temperature() >= hardware.stageCutoffTemperature)
        stageOverTemperature_ = true;
    else if (stage_.Temperature() <= hardware.stageReEnableTemperature)
        stageOverTemperature_ = false;
    loops_.SetCurrentLimit(foldback_.Limit(peak) * regulator_.Factor());
}

std::pair<double, double> MotionSimulation::PositionTargetMotion(double target)
{
    const double change = target - lastPositionTarget_;
    const double acceleration = change - lastPositionChange_;
    lastPositionTarget_ = target;
    lastPositionChange_ = change;
    return {change, acceleration};
}

std::optional<double> MotionSimulation::CurrentTestTarget()
{
    const WaveformGenerator& waveform = routines_.Waveform();
    if (!openLoopTest_ || !generator_.Running() || !waveform.On())
        return std::nullopt;
    // The wave starts with the test, after its dwell.
    const double elapsed = generator_.Elapsed(Time());
    return elapsed < 0 ? 0.0 : waveform.Output(elapsed);
}

void MotionSimulation::InsertTestVoltage(CommandMode mode, ServoLoops::Voltages& out)
{
    if (mode != CommandMode::Current || !generator_.Running()) {
        signals_.testOutput = 0;
        return;
    }
    // On top of what the current loop puts there: nothing while the loop is open.
    signals_.testOutput = generator_.Output(Time());
    const double limit = loops_.VoltageLimit();
    out.q = std::clamp(out.q + signals_.testOutput * settings_.hardware.busVoltage, -limit, limit);
}

void MotionSimulation::Step()
{
    Measure();
    if (inputSampler_)
        inputSampler_(ActiveInputs(), signals_);
    const bool velocityCycle = velocityDivider_.Remainder(cycles_) == 0;
    if (velocityCycle) {
        measuredVelocity_ = static_cast<double>(velocitySign_ * (measuredCount_ - lastVelocityCount_));
        lastVelocityCount_ = measuredCount_;
        signals_.velocity =
            measuredVelocity_ * settings_.hardware.currentLoopRate / settings_.hardware.velocityLoopDivider;
        JudgeWindows(period_ * settings_.hardware.velocityLoopDivider);
    }
    FoldBack(period_);
    React();
    const bool bridgeOn = power_.BridgeOn();
    if (!bridgeOn && commander_.Active())
        commander_.Stop();  // the commander needs the bridge
    if (!bridgeOn)
        EndPoweredRoutines();  // so do homing and jogging
    if (bridgeOn) {
        RunLoops(velocityCycle, RunRoutine());
    } else {
        vAlpha_ = vBeta_ = 0;
        signals_.vd = signals_.vq = 0;
        signals_.idTarget = signals_.iqTarget = 0;
        signals_.fieldCommand = false;
        fieldCurrent_ = signals_.iq;  // what the winding still carries as it dies away
    }
    signals_.time = Time();
    signals_.faultCode = power_.ErrorCode();
    signals_.pvtExecuting = routines_.PvtExecuting();
    if (sampler_)
        sampler_(signals_);
    if (traceSampler_)
        traceSampler_(signals_);

    // What the bridge draws from the bus over the cycle (amplitude-invariant frame: 3/2 of the
    // alpha-beta product for three phases); a braking motor feeds it back.
    const double phases = settings_.motor.kind == MotorKind::Brushless ? 1.5 : 1.0;
    bus_.Step(phases * (vAlpha_ * signals_.phases.alpha + vBeta_ * signals_.phases.beta), period_);
    const int substeps = settings_.substeps;
    for (int step = 0; step < substeps; ++step)
        motor_.Step(vAlpha_, settings_.hardware.phasesReversed ? -vBeta_ : vBeta_, substepPeriod_, bridgeOn);
    HoldAtEndStops();
    ++cycles_;
    Supervise();
}

void MotionSimulation::Run(std::int64_t cycles)
{
    for (std::int64_t cycle = 0; cycle < cycles; ++cycle) {
        if (AtRest()) {
            // Nothing changes but the time: a drive idle for hours catches up at once (its
            // current limit recovers and it cools meanwhile); its sensors read what now flows and
            // its inputs are judged as they now stand.
            Measure();
            fieldCurrent_ = signals_.iq;
            FoldBack(static_cast<double>(cycles - cycle) * period_);
            JudgeWindows(static_cast<double>(cycles - cycle) * period_);
            React();
            cycles_ += cycles - cycle;
            signals_.time = Time();
            return;
        }
        Step();
    }
}

bool MotionSimulation::AtRest() const
{
    const MotorState& state = motor_.State();
    return !sampler_ && !traceSampler_ && !inputSampler_ && !generator_.Running() && !commander_.Active() &&
           routines_.Active() == MotionRoutines::Routine::None &&
           power_.Current() != Cia402StateMachine::State::FaultReactionActive && !power_.BridgeOn() &&
           state.motorVelocity == 0 && state.loadVelocity == 0 && state.id == 0 && state.iq == 0 &&
           measuredVelocity_ == 0 && bus_.Settled() &&
           (!motor_.HasCompliantLoad() || state.motorAngle == state.loadAngle);
}

void MotionSimulation::Supervise()
{
    using State = Cia402StateMachine::State;
    if (power_.Current() == State::FaultReactionActive) {
        // The bridge is already off: the reaction is done.
        power_.CompleteFaultReaction();
        return;
    }
    const MotorState& state = motor_.State();
    // The model's step resolves the field's turning up to an electrical angle of 2.5 radians a
    // step; beyond it the integration no longer follows the motor.
    const double poles = settings_.motor.kind == MotorKind::Brushless ? settings_.motor.polePairs : 1.0;
    const double fastest = std::max(std::fabs(state.motorVelocity), std::fabs(state.loadVelocity));
    if (!std::isfinite(state.id + state.iq + state.motorAngle + state.motorVelocity + state.loadAngle +
                       state.loadVelocity) ||
        !(poles * fastest * substepPeriod_ < 2.5)) {
        // Values the drive cannot work with (loop gains far beyond stability, a motor run away
        // from its model): it faults and stops the model rather than carry them on.
        motor_.SetState({});
        power_.RaiseFault(kParameterError);
        return;
    }
    if (!power_.BridgeOn())
        return;
    const StatorCurrents phases = motor_.Currents();
    const double peak = std::max({std::fabs(phases.a), std::fabs(phases.b), std::fabs(phases.c)});
    if (!(peak <= settings_.hardware.overCurrentLevel * settings_.hardware.currentScale)) {
        power_.RaiseFault(kOverCurrent);
        return;
    }
    if (bus_.Voltage() > settings_.hardware.OverVoltageTrip()) {
        power_.RaiseFault(kOverVoltage);
        return;
    }
    if (stageOverTemperature_) {
        power_.RaiseFault(kDriveOverTemperature);
        return;
    }
    const bool positionMode =
        effectiveMode_ == CommandMode::Position || effectiveMode_ == CommandMode::PositionOnCurrent;
    if (positionMode && power_.Current() == State::OperationEnabled) {
        const double position = static_cast<double>(PositionOf(encoder_.Count(motor_.State().motorAngle)));
        if (std::fabs(effectivePositionTarget_ - position) > followingErrorWindow_) {
            power_.RaiseFault(kFollowingError);
            return;
        }
    }
    if (power_.Current() == State::QuickStopActive) {
        // At rest once the encoder has not moved for 16 velocity cycles.
        stillCycles_ = measuredVelocity_ == 0 ? stillCycles_ + 1 : 0;
        if (settings_.motor.rotorLocked || stillCycles_ >= 16 * settings_.hardware.velocityLoopDivider) {
            power_.CompleteQuickStop();
            stillCycles_ = 0;
        }
    } else {
        stillCycles_ = 0;
    }
}

}  // namespace jov::motion::drivesim
