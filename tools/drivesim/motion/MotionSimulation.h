#pragma once

#include "drivesim/motion/Cia402StateMachine.h"
#include "drivesim/motion/CurrentFoldback.h"
#include "drivesim/motion/DcBus.h"
#include "drivesim/motion/EventReaction.h"
#include "drivesim/motion/FeedbackSensors.h"
#include "drivesim/motion/FieldCommander.h"
#include "drivesim/motion/GaussianNoise.h"
#include "drivesim/motion/MotorModel.h"
#include "drivesim/motion/MotorParameters.h"
#include "drivesim/motion/MotionRoutines.h"
#include "drivesim/motion/ServoLoops.h"
#include "drivesim/motion/TestGenerator.h"
#include "drivesim/motion/ThermalBody.h"
#include "drivesim/motion/ThermalRegulator.h"

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

namespace jov::motion::drivesim {

// What the drive commands while its bridge is on.
enum class CommandMode {
    Current,   // torque (q-axis) and flux (d-axis) current targets
    Velocity,  // a velocity target, through the velocity and current loops
    Position,  // a position target, through all three loops
    // A position target, the position loop commanding the current loop
    // directly (no velocity loop between them).
    PositionOnCurrent,
    Voltage,  // a voltage vector at a fixed electrical angle, no loop (alignment, phase tests)
};

// The signals of one current-loop cycle, as a scope records them. Currents in
// amperes, voltages in volts, positions in encoder counts, velocities in
// counts per second, angles in electrical radians.
struct DriveSignals {
    double time = 0;
    double idTarget = 0;
    double iqTarget = 0;
    double id = 0;  // measured, in the drive's commutation frame
    double iq = 0;
    StatorCurrents phases;  // true phase currents
    double vd = 0;
    double vq = 0;
    double velocityTarget = 0;
    double velocity = 0;  // measured from the encoder at the velocity-loop rate
    double positionTarget = 0;
    std::int64_t position = 0;  // the position loop's feedback, in its feedback direction
    // The commutation feedback's position: the encoder's count in its own direction, with what
    // homing or a preset added to the position. It is the position while the position loop's
    // feedback direction is standard, and counts against it while that is inverted.
    std::int64_t encoderPosition = 0;
    bool index = false;
    // The position latched when the index last passed (the index pulse is
    // narrower than a cycle at speed, so the passing is found between counts),
    // as encoderPosition counts it.
    std::int64_t capturedPosition = 0;
    int hall = 0;
    double electricalAngle = 0;   // the rotor's true one
    double commutationAngle = 0;  // the one the drive works with
    double commandedAngle = 0;    // the commutation commander's field while it runs, else the one above
    double torque = 0;            // Nm
    double loadVelocity = 0;      // rad/s
    double busVoltage = 0;
    double testOutput = 0;  // the test generator's, a fraction of the bus voltage
    // The commutation commander drives the motor: its current loop runs on
    // the commander's field axis (idTarget, id and vd in its frame).
    bool fieldCommand = false;
    // The error code of the fault the power state machine holds (0: none).
    std::uint16_t faultCode = 0;
    bool pvtExecuting = false;  // a point of a PVT stream executes
};

// A drive with a motor, cycle by cycle: sensors are sampled, the loops the
// mode needs run (velocity and position every velocity-loop cycle), the
// bridge applies the voltages for one current-loop period and the motor model
// moves on. The power state machine decides whether the bridge is on; faults
// (over-current, following error, gains no drive can run) raise it. The
// simulation has no clock of its own: its user steps it, so a run is the same
// for the same settings, seed and commands. Not thread-safe.
class MotionSimulation {
public:
    // Error codes of the faults it raises (CiA 301 emergency codes).
    static constexpr std::uint16_t kOverCurrent = 0x2310;
    static constexpr std::uint16_t kFollowingError = 0x8611;
    static constexpr std::uint16_t kParameterError = 0x6320;
    static constexpr std::uint16_t kOverVoltage = 0x3210;
    static constexpr std::uint16_t kDriveOverTemperature = 0x4310;

    // Throws std::invalid_argument for settings SettingsProblems refuses.
    explicit MotionSimulation(const SimulationSettings& settings);

    const SimulationSettings& Settings() const { return settings_; }
    double CyclePeriod() const { return period_; }
    std::int64_t Cycles() const { return cycles_; }
    double Time() const { return static_cast<double>(cycles_) * period_; }

    Cia402StateMachine& PowerState() { return power_; }
    const Cia402StateMachine& PowerState() const { return power_; }
    void WriteControlword(std::uint16_t controlword);

    // Gains no drive can run give a parameter fault and are not taken.
    void SetGains(const LoopGains& gains);
    const LoopGains& Gains() const { return loops_.Gains(); }
    // The electrical angle (degrees) the drive adds to the encoder's angle: right when it equals the motor's offset.
    void SetCommutationOffset(double electricalDegrees) { commutationOffset_ = electricalDegrees; }
    double CommutationOffset() const { return commutationOffset_; }
    // The commutation polarity: inverted, the drive's electrical angle runs against the encoder's
    // count (a motor whose phases are wired the other way round, as commutation set-up finds it).
    void SetCommutationInverted(bool inverted) { commutationInverted_ = inverted; }
    // Commutation on the Hall sensors until the index registers the encoder: from power-up the drive
    // takes its electrical angle from the Hall state, the table giving each valid state's angle (of
    // the torque axis, in the frame the commutation offset gives, degrees); once the index has
    // passed it commutates on the encoder. Without a table it commutates on the encoder from
    // power-up. A state the mask does not make valid keeps the angle of the last valid one.
    struct HallCommutation {
        std::array<double, 8> torqueAngles{};
        std::uint8_t validStates = 0;  // bit n: state n
    };
    void SetHallCommutation(const std::optional<HallCommutation>& halls) { hallCommutation_ = halls; }
    // The index has passed since power-up: the encoder is registered.
    bool IndexRegistered() const { return indexRegistered_; }
    // The loops' feedback directions: inverted, the velocity loop measures the encoder's velocity
    // with the other sign, or the position loop reads (and holds) the encoder's count negated, as a
    // host sets them up for a motor a positive current turns against the encoder's count. The
    // commutation works on the encoder's own count whatever they are.
    void SetFeedbackDirections(bool velocityInverted, bool positionInverted);

    void SetMode(CommandMode mode);
    CommandMode Mode() const { return mode_; }
    void SetCurrentTargets(double iq, double id = 0);
    void SetVelocityTarget(double countsPerSecond) { velocityTarget_ = countsPerSecond; }
    void SetPositionTarget(double counts) { positionTarget_ = counts; }
    void SetVoltageVector(double volts, double electricalDegrees);
    void SetFollowingErrorWindow(double counts) { followingErrorWindow_ = counts; }
    double FollowingErrorWindow() const { return followingErrorWindow_; }

    // The limits the drive's configuration puts on motion, whoever commands it (the host, a jog, a
    // homing, a move): the velocity command stays within the target velocity limits; with the
    // position limits on, a position target stays within the target position limits and the motor
    // is not driven further beyond a measured position limit. Velocities in counts a second (the
    // negative limit as a magnitude), positions in counts; by default nothing is limited.
    struct MotionLimits {
        static constexpr double kNone = std::numeric_limits<double>::infinity();
        double positiveVelocity = kNone;
        double negativeVelocity = kNone;
        bool positionLimitsOn = false;
        double upperMeasured = kNone;
        double lowerMeasured = -kNone;
        double upperTarget = kNone;
        double lowerTarget = -kNone;
        // The motor's over-speed limit (counts a second): faster, "Motor Over Speed".
        double overSpeed = kNone;
    };
    void SetMotionLimits(const MotionLimits& limits) { limits_ = limits; }
    const MotionLimits& Limits() const { return limits_; }
    // The quick stop's decelerations (counts per velocity-loop cycle squared): the velocity command
    // ramps down to rest at the position modes' or the velocity modes' (a current mode stops as a
    // velocity mode does); 0: at the current limit.
    void SetQuickStopDecelerations(double positionModes, double velocityModes)
    {
        quickStopDeceleration_ = {positionModes, velocityModes};
    }
    // The peak current (the gains') held only so long, then folded back to the continuous current
    // (a fraction of the current scale); none by default.
    void SetCurrentFoldback(const CurrentFoldback::Limits& limits) { foldback_.SetLimits(limits); }
    // The torque current's limit now (A).
    double CurrentLimit() const { return loops_.CurrentLimit() * settings_.hardware.currentScale; }
    // The peak current's time is used up and the limit stands below it: "Continuous Current Foldback".
    bool CurrentFoldedBack() const { return foldback_.Limit(loops_.Gains().peakCurrent) < loops_.Gains().peakCurrent; }
    // The peak current's whole time is there again.
    bool CurrentBudgetRested() const { return foldback_.Rested(); }

    // The winding and the power stage heat with the current they carry (first-order models from
    // the motor file); the thermal regulation, as the drive's configuration sets it, lowers the
    // current limit as they get hot ("Thermal Regulator Active" while it does). The power stage
    // at its board's cutoff temperature faults "Drive Over Temp" (kDriveOverTemperature) until
    // it has cooled to the board's re-enable temperature. Degrees Celsius.
    void SetThermalRegulation(const ThermalRegulator::Settings& settings) { regulator_.SetSettings(settings); }
    double MotorTemperature() const { return winding_.Temperature(); }
    double StageTemperature() const { return stage_.Temperature(); }
    // The share of the current limit the regulation lets through (0 to 1).
    double RatingFactor() const { return regulator_.Factor(); }
    bool ThermalRegulatorActive() const { return regulator_.Active(); }

    // The current-loop test generator; while it runs in current mode its
    // output is added to the torque axis's voltage.
    TestGenerator& Generator() { return generator_; }
    // The open-loop test supervisor: while it is selected and the test
    // generator runs, the waveform generator (when it is on) commands the
    // torque current, through the current loop unless that is open. In it the
    // current loop of a brushless motor works in a frame held still, its
    // torque axis on electrical angle 0 (where the host's commutation
    // commander aligned the rotor's d axis before): the test current makes no
    // torque and the rotor does not turn, so its back EMF stays out of what
    // the test measures.
    void SetOpenLoopTestSelected(bool selected) { openLoopTest_ = selected; }
    bool OpenLoopTestSelected() const { return openLoopTest_; }
    // Zeroed test gains open the torque current loop: no loop voltage on the
    // torque axis, as the open-loop current test wants.
    void SetTorqueLoopOpen(bool open) { loops_.SetTorqueLoopOpen(open); }

    // The commutation commander: while it is active (and the bridge on) it
    // drives its own current at its own field angle instead of the mode's
    // loops. Actions as FieldCommander takes them; a start resets the loops,
    // a latch keeps the encoder position. Brushed motors have none (false).
    FieldCommander& Commander() { return commander_; }
    bool CommanderAction(std::uint16_t action);
    std::int64_t LatchedPosition() const { return latchedPosition_; }
    // The current on the commander's field axis, or the torque axis's when it is idle (A).
    double FieldCurrent() const { return fieldCurrent_; }

    // The waveform test, homing and jogging: while one runs (and the bridge
    // is on) it commands the loops instead of the mode's targets. Homing and
    // jogging end when the bridge goes off; the waveform waits for it.
    MotionRoutines& Routines() { return routines_; }
    const MotionRoutines& Routines() const { return routines_; }

    // The position reads `counts` from here on; every position the drive
    // keeps (targets, the loops' memory) moves with it, so the motor stays.
    void PresetPosition(std::int64_t counts);

    // Limit and home switches: the axis's own (the motor file's, where the
    // motor stands) and those the drive's digital inputs give through their
    // functions, which homing takes beside the axis's.
    struct Switches {
        bool negativeLimit = false;
        bool positiveLimit = false;
        bool homeSwitch = false;
    };
    Switches AxisSwitches() const;

    // The drive's digital inputs as they are wired: the levels put on them from outside, the axis's
    // own switches on inputs 1 (negative limit), 2 (positive limit) and 3 (home switch), and the
    // configuration a host gave them: the inputs read active low, and the inputs of each function.
    // The drive judges them every cycle, as the motor moves.
    static constexpr std::uint16_t kNegativeLimitInput = 1u << 0;
    static constexpr std::uint16_t kPositiveLimitInput = 1u << 1;
    static constexpr std::uint16_t kHomeSwitchInput = 1u << 2;
    struct InputWiring {
        std::uint32_t levels = 0;
        std::uint16_t activeLow = 0;
        std::uint16_t negativeLimit = 0;
        std::uint16_t positiveLimit = 0;
        std::uint16_t homeSwitch = 0;
    };
    void SetInputWiring(const InputWiring& wiring) { wiring_ = wiring; }
    // The inputs active now (after their active level), and the functions they give.
    std::uint16_t ActiveInputs() const;
    Switches InputSwitches() const;

    // The user limit switches (the inputs' limit functions) and what the drive does when one is
    // active, as its event configuration says (EventActionCode; by default it stops driving the motor
    // in the switch's direction). Judged every cycle; a host reads whether each is active and how
    // often it became active since it last asked (the event history and counters).
    void SetLimitSwitchActions(int positive, int negative)
    {
        positiveLimitAction_ = positive;
        negativeLimitAction_ = negative;
    }
    struct LimitSwitchEvents {
        bool positive = false;
        bool negative = false;
        int positiveRaised = 0;
        int negativeRaised = 0;
    };
    // Takes the counts of becoming active: the next call counts from here.
    LimitSwitchEvents TakeLimitSwitchEvents();
    // The velocity and position windows: "Zero Velocity" while the measured velocity has stood
    // within the zero window (counts a second) for its time, "At Command" while it has stood within
    // the window of the velocity loop's target for its time, with the bridge on (seconds); in a
    // position mode "At Command" while the position has stood within the in-position window (counts)
    // of the position loop's target for the at-position delay. "In Home Position" while the
    // measured position has stood within the in-home window (counts) of the home position for the
    // event's response time, bridge on or off and whether or not the drive has homed (its "Homing
    // Complete" tells that): a comparator, as the drive's other windows are. None without a window.
    struct MotionWindows {
        double zeroVelocity = 1000;
        double zeroVelocitySeconds = 0;
        double atCommand = 1000;
        double atCommandSeconds = 0;
        double inPosition = 10;
        double atPositionSeconds = 0;
        std::optional<double> inHome;
        double homePosition = 0;
        double atHomeSeconds = 0;
    };
    // Judges the home window at once: a drive reports where it stands from its first cycle.
    void SetMotionWindows(const MotionWindows& windows);
    bool ZeroVelocity() const { return zeroVelocityFor_ >= 0 && zeroVelocityFor_ >= windows_.zeroVelocitySeconds; }
    bool AtCommand() const { return atCommandFor_ >= 0 && atCommandFor_ >= atCommandDelay_ && power_.BridgeOn(); }
    bool AtHomePosition() const { return atHomeFor_ >= 0 && atHomeFor_ >= windows_.atHomeSeconds; }
    // Faster than the over-speed limit ("Motor Over Speed"), and what the drive then does, as its
    // event configuration gives it (EventActionCode; none by default). Judged every cycle; how often
    // it came since the last call.
    void SetOverSpeedAction(int action) { overSpeedAction_ = action; }
    bool OverSpeed() const { return overSpeed_; }
    int TakeOverSpeedEvents() { return std::exchange(overSpeedRaised_, 0); }
    // What the drive does about its other events active now (the objects that judge them set it).
    void SetEventReaction(const EventReaction& reaction) { eventReaction_ = reaction; }

    // The DC bus the bridge draws from and the motor feeds while it brakes; its shunt regulator as
    // the drive's configuration sets it (none until then). The loops compensate the bus: the
    // voltages they apply do not change with it.
    DcBus& Bus() { return bus_; }
    const DcBus& Bus() const { return bus_; }

    // One current-loop cycle, or many.
    void Step();
    void Run(std::int64_t cycles);

    const DriveSignals& Signals() const { return signals_; }
    const MotorModel& Motor() const { return motor_; }
    MotorModel& Motor() { return motor_; }
    const IncrementalEncoder& Encoder() const { return encoder_; }
    // The encoder's own count, whatever homing or a preset made the position read.
    std::int64_t EncoderCount() const { return measuredCount_; }

    // Called after every cycle with its signals (the scope samples here).
    void SetSampler(std::function<void(const DriveSignals&)> sampler) { sampler_ = std::move(sampler); }
    // The legacy trace samples here, after the acquisition module.
    void SetTraceSampler(std::function<void(const DriveSignals&)> sampler) { traceSampler_ = std::move(sampler); }
    // Called every cycle, after the measurement, with the inputs active and the signals measured
    // (the capture units latch here); none, and an idle drive's cycles cost nothing again.
    void SetInputSampler(std::function<void(std::uint16_t activeInputs, const DriveSignals&)> sampler)
    {
        inputSampler_ = std::move(sampler);
    }

private:
    void Measure();
    struct Targets {
        CommandMode mode;
        double iq, id, velocity, position;
    };
    Targets RunRoutine();
    void RunLoops(bool velocityCycle, const Targets& targets);
    // A position target within the target position limits, a velocity command (counts a cycle)
    // within the velocity limits and short of a measured position limit passed.
    double LimitedTarget(double position) const;
    double LimitedVelocity(double perCycle) const;
    // The quick stop's velocity command this velocity cycle (counts a cycle): its ramp to rest.
    double QuickStopCommand();
    // The current drawn this long (s) at the present current: the limit folds back or recovers,
    // the winding and the power stage heat or cool, and the thermal regulation follows them.
    void FoldBack(double seconds);
    // The position target's change and acceleration since the last position-loop cycle (counts).
    std::pair<double, double> PositionTargetMotion(double target);
    // The targets start again from where the motor stands.
    void HoldPosition();
    // The position loop's position at an encoder count.
    std::int64_t PositionOf(std::int64_t count) const { return positionSign_ * count + positionShift_; }
    // The open-loop test supervisor holds the current loop's frame (see SetOpenLoopTestSelected).
    bool TestFrameHeld() const;
    // The waveform's current while the closed-loop current test runs, else none.
    std::optional<double> CurrentTestTarget();
    // The test generator's voltage on the torque axis while it runs in a current mode.
    void InsertTestVoltage(CommandMode mode, ServoLoops::Voltages& out);
    void Supervise();
    // The events' actions for this cycle: the bridge off, a quick stop, directions held back.
    void React();
    // The velocity windows and the over-speed limit, every velocity-loop cycle.
    void JudgeWindows(double seconds);
    void JudgeHome(double seconds);
    // The torque current command (A) held back in a direction the events disable.
    double InhibitedCurrent(double amperes) const;
    void Enable();
    // Homing and jogging need the bridge; the waveform waits for it.
    void EndPoweredRoutines();
    void RunCommander();
    // The motor file's mechanical end stops: the rotor cannot pass them.
    void HoldAtEndStops();
    // The electrical angle the drive commutates with (rad): the encoder's, or the Hall state's
    // until the index registers the encoder.
    double CommutationAngle(std::int64_t count) const;
    // Bridge off, no current flowing and nothing moving: a cycle changes nothing.
    bool AtRest() const;

    SimulationSettings settings_;
    double period_;
    double substepPeriod_;          // the motor model's step: the period over the substeps
    FixedDivisor velocityDivider_;  // every how many cycles the velocity loop runs
    MotorModel motor_;
    IncrementalEncoder encoder_;
    HallSensors halls_;
    ServoLoops loops_;
    Cia402StateMachine power_;
    DcBus bus_;
    ThermalBody winding_;
    ThermalBody stage_;
    ThermalRegulator regulator_;
    bool stageOverTemperature_ = false;
    TestGenerator generator_;
    bool openLoopTest_ = false;
    FieldCommander commander_;
    MotionRoutines routines_;
    std::int64_t positionShift_ = 0;  // what homing or a preset added to the position
    std::int64_t lastCount_ = 0;      // the encoder's count in the cycle before
    int positionSign_ = 1;            // -1: the position loop's feedback direction is inverted
    int velocitySign_ = 1;            // -1: the velocity loop's
    std::int64_t measuredCount_ = 0;  // the count Measure saw last, for the index capture
    InputWiring wiring_;
    int positiveLimitAction_ = kDisablePositiveDirection;
    int negativeLimitAction_ = kDisableNegativeDirection;
    LimitSwitchEvents limitEvents_;
    EventReaction eventReaction_;
    MotionWindows windows_;
    double zeroVelocityFor_ = 0;  // seconds within the window; below 0 outside it
    double atCommandFor_ = -1;
    double atCommandDelay_ = 0;  // s, of the mode judged last
    double atHomeFor_ = -1;
    bool overSpeed_ = false;
    int overSpeedRaised_ = 0;
    int overSpeedAction_ = kNoAction;
    EventReaction reaction_;  // this cycle's: the limit switches' and the other events'
    bool stopReacted_ = false;
    std::pair<double, double> quickStopDeceleration_{0, 0};  // position modes, velocity modes
    bool wasStopping_ = false;
    double quickStopVelocity_ = 0;  // the ramp's velocity command, counts per velocity cycle
    double quickStopRate_ = 0;      // its deceleration, counts per velocity cycle squared
    std::optional<CommandMode> routineMode_;
    CommandMode effectiveMode_ = CommandMode::Current;
    double effectivePositionTarget_ = 0;
    std::int64_t latchedPosition_ = 0;
    double fieldCurrent_ = 0;
    double measuredAlpha_ = 0;
    double measuredBeta_ = 0;
    GaussianNoise noise_;

    std::int64_t cycles_ = 0;
    CommandMode mode_ = CommandMode::Current;
    double commutationOffset_ = 0;
    bool commutationInverted_ = false;
    std::optional<HallCommutation> hallCommutation_;
    bool indexRegistered_ = false;
    double iqTarget_ = 0;
    double idTarget_ = 0;
    double velocityTarget_ = 0;  // counts/s
    double positionTarget_ = 0;
    double lastPositionTarget_ = 0;
    double lastPositionChange_ = 0;      // counts a position-loop cycle
    double positionCurrentCommand_ = 0;  // the position loop's, a fraction of the current scale
    double voltage_ = 0;
    double voltageAngle_ = 0;  // rad
    double followingErrorWindow_;
    MotionLimits limits_;
    CurrentFoldback foldback_;
    std::int64_t lastVelocityCount_ = 0;  // the encoder's count at the last velocity-loop cycle
    double measuredVelocity_ = 0;         // counts per velocity cycle
    int stillCycles_ = 0;
    double commutationCosine_ = 1;  // of the drive's commutation angle this cycle
    double commutationSine_ = 0;
    double vAlpha_ = 0;
    double vBeta_ = 0;
    DriveSignals signals_;
    std::function<void(const DriveSignals&)> sampler_;
    std::function<void(const DriveSignals&)> traceSampler_;
    std::function<void(std::uint16_t, const DriveSignals&)> inputSampler_;
};

}  // namespace jov::motion::drivesim
