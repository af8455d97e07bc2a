#include "drivesim/motion/ServoLoops.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace jov::motion::drivesim {

LoopGains TunedGains(const SimulationSettings& settings)
{
    const MotorParameters& motor = settings.motor;
    const DriveHardware& drive = settings.hardware;
    const double pi = std::numbers::pi;
    const double velocityRate = drive.currentLoopRate / drive.velocityLoopDivider;
    const double currentBandwidth = drive.currentLoopRate / 16;
    LoopGains gains;
    // Volts per ampere for the bandwidth, in bus voltage per current scale.
    const double perUnit = drive.currentScale / drive.busVoltage;
    gains.currentKp = 2 * pi * currentBandwidth * motor.inductanceQ * perUnit;
    // The integrator's corner at the winding's pole R / L, in radians a cycle.
    gains.currentCutoff = motor.resistance / motor.inductanceQ / drive.currentLoopRate;
    gains.fluxKp = 2 * pi * currentBandwidth * motor.inductanceD * perUnit;
    gains.fluxCutoff = motor.resistance / motor.inductanceD / drive.currentLoopRate;
    if (motor.kind == MotorKind::BrushedDc) {
        gains.currentKp = gains.fluxKp;
        gains.currentCutoff = gains.fluxCutoff;
    }
    const double velocityBandwidth = currentBandwidth / 10;
    const double inertia = motor.inertia + motor.loadInertia;
    // Amperes per rad/s, then current scale per count a velocity cycle.
    const double radiansPerSecondPerCount = 2 * pi / (4.0 * drive.encoderLines) * velocityRate;
    gains.velocityKp =
        inertia * 2 * pi * velocityBandwidth / motor.torqueConstant * radiansPerSecondPerCount / drive.currentScale;
    // Integrator corner at a quarter of the bandwidth, in radians a velocity cycle.
    gains.velocityCutoff = 2 * pi * velocityBandwidth / 4 / velocityRate;
    gains.positionKp = 2 * pi * velocityBandwidth / 4 / velocityRate;
    gains.positionCutoff = 0;
    gains.velocityFeedForward = 1;
    gains.peakCurrent = 1;
    return gains;
}

std::vector<std::string> GainProblems(const LoopGains& gains)
{
    std::vector<std::string> problems;
    auto gain = [&problems](double value, const char* name) {
        if (!(value >= 0 && std::isfinite(value)))
            problems.push_back(std::string(name) + " must be a number, not negative");
    };
    // Cutoffs are angular: half the rate is pi radians a cycle.
    auto cutoff = [&problems](double value, const char* name) {
        if (!(value >= 0 && value < std::numbers::pi))
            problems.push_back(std::string(name) + " must lie from 0 to below half the loop rate");
    };
    gain(gains.currentKp, "current-loop gain");
    cutoff(gains.currentCutoff, "current-loop cutoff");
    gain(gains.fluxKp, "flux-loop gain");
    cutoff(gains.fluxCutoff, "flux-loop cutoff");
    gain(gains.velocityKp, "velocity-loop gain");
    cutoff(gains.velocityCutoff, "velocity-loop cutoff");
    gain(gains.positionKp, "position-loop gain");
    cutoff(gains.positionCutoff, "position-loop cutoff");
    gain(gains.positionDerivative, "position-loop derivative");
    if (!std::isfinite(gains.velocityFeedForward))
        problems.push_back("velocity feed-forward must be a number");
    if (!std::isfinite(gains.accelerationFeedForward))
        problems.push_back("acceleration feed-forward must be a number");
    for (const Biquad::Coefficients& stage : gains.commandFilters) {
        const double a1 = stage.a1;
        const double a2 = stage.a2;
        // Poles inside the unit circle (the stability triangle), with a margin.
        const bool stable = std::fabs(a2) < 0.9999 && std::fabs(a1) < 1 + a2 - 1e-6;
        if (!std::isfinite(stage.b0 + stage.b1 + stage.b2 + a1 + a2) || !stable)
            problems.push_back("a biquad stage must be a stable filter");
    }
    if (!(gains.peakCurrent > 0 && gains.peakCurrent <= 2))
        problems.push_back("peak current must lie above 0 and at most twice the current scale");
    return problems;
}

ServoLoops::ServoLoops(const DriveHardware& hardware, MotorKind kind) : hardware_(hardware), kind_(kind)
{}

void ServoLoops::SetGains(const LoopGains& gains)
{
    gains_ = gains;
    currentLimit_ = gains.peakCurrent;
    // PiController takes corners over the rate; the cutoffs are in radians a cycle.
    const double perTurn = 1 / (2 * std::numbers::pi);
    torque_.SetGains(gains.currentKp, gains.currentCutoff * perTurn);
    flux_.SetGains(gains.fluxKp, gains.fluxCutoff * perTurn);
    velocity_.SetGains(gains.velocityKp, gains.velocityCutoff * perTurn);
    position_.SetGains(gains.positionKp, gains.positionCutoff * perTurn, gains.positionDerivative);
    velocityFilter_ = gains.velocityFilter ? Biquad(*gains.velocityFilter) : Biquad();
    commandFilters_.clear();
    for (const Biquad::Coefficients& stage : gains.commandFilters)
        commandFilters_.emplace_back(stage);
}

void ServoLoops::Reset()
{
    torque_.Reset();
    flux_.Reset();
    velocity_.Reset();
    position_.Reset();
    velocityFilter_.Reset();
    for (Biquad& stage : commandFilters_)
        stage.Reset();
}

void ServoLoops::SetTorqueLoopOpen(bool open)
{
    if (open)
        torque_.Reset();
    torqueLoopOpen_ = open;
}

double ServoLoops::VoltageLimit() const
{
    // Space-vector modulation reaches the bus voltage over root 3 in every
    // direction; an H-bridge the whole bus voltage.
    return kind_ == MotorKind::Brushless ? hardware_.busVoltage / std::sqrt(3.0) : hardware_.busVoltage;
}

double ServoLoops::PositionCycle(double target, double position, double targetChange)
{
    // Velocity limited to a quarter turn a cycle: beyond it the encoder count aliases.
    const double limit = hardware_.encoderLines;
    return position_.Update(target - position, limit) + gains_.velocityFeedForward * targetChange;
}

double ServoLoops::VelocityCycle(double target, double measured, double targetAcceleration)
{
    double command = velocityFilter_.Filter(velocity_.Update(target - measured, currentLimit_)) +
                     gains_.accelerationFeedForward * targetAcceleration;
    for (Biquad& stage : commandFilters_)
        command = stage.Filter(command);
    // The filters may ring above the limit; the current command never does.
    command = std::clamp(command, -currentLimit_, currentLimit_);
    return command * hardware_.currentScale;
}

void ServoLoops::SetCurrentLimit(double fraction)
{
    currentLimit_ = std::clamp(fraction, 0.0, gains_.peakCurrent);
}

double ServoLoops::PositionOnCurrentCycle(double target, double position, double targetAcceleration)
{
    const double command =
        position_.Update(target - position, currentLimit_) + gains_.accelerationFeedForward * targetAcceleration;
    return std::clamp(command, -currentLimit_, currentLimit_);
}

double ServoLoops::FilteredCurrentCommand(double command)
{
    for (Biquad& stage : commandFilters_)
        command = stage.Filter(command);
    command = std::clamp(command, -currentLimit_, currentLimit_);
    return command * hardware_.currentScale;
}

ServoLoops::Voltages ServoLoops::CurrentCycle(double idTarget, double iqTarget, double id, double iq)
{
    const double scale = hardware_.currentScale;
    const double limit = VoltageLimit() / hardware_.busVoltage;
    Voltages out;
    const auto torque = [&](double torqueLimit) {
        return torqueLoopOpen_ ? 0.0 : torque_.Update((iqTarget - iq) / scale, torqueLimit);
    };
    if (kind_ == MotorKind::BrushedDc) {
        out.q = torque(limit) * hardware_.busVoltage;
        return out;
    }
    // The flux axis first: what is left of the voltage goes to the torque axis.
    const double d = flux_.Update((idTarget - id) / scale, limit);
    const double q = torque(std::sqrt(std::max(0.0, limit * limit - d * d)));
    out.d = d * hardware_.busVoltage;
    out.q = q * hardware_.busVoltage;
    return out;
}

}  // namespace jov::motion::drivesim
