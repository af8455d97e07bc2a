// The position loop's commanders and engines end to end on a simulated drive
// with a turning motor: the closed-loop sweep and step follow their target and
// give the drive back as they found it (also when the drive refuses a step of
// them); the open-loop run around the current loop identifies two motors'
// mechanics, and the gains it stores run in the drive's position loop, whose
// swept closed loop meets the engine's model up to twice its bandwidth; the
// open-loop run around the velocity loop measures the position integrating
// the velocity target as the plant derived from the velocity loop says, and
// the gains that engine computes run on the drive as its model says, swept
// and stepped.

#include "procedures/ProceduresTestSupport.h"
#include "procedures/RecordingSubscriber.h"

#include "daq/acquisition/IDataAcquisition.h"
#include "drivesim/FaultInjector.h"
#include "model/control/CommandConfiguration.h"
#include "model/devices/FeedbackDevices.h"
#include "procedures/autotune/TuneConversions.h"
#include "tunecore/AutoTuneDLL.h"
#include "procedures/autotune/PositionLoopAutoTune.h"
#include "procedures/autotune/PositionLoopCommanders.h"

#include "drivesim/motion/MotorParameters.h"
#include "drivesim/motion/ServoLoops.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <sstream>
#include <thread>

namespace jov::motion::host::AutoTune {
namespace {

using testing::MotorFromText;

namespace daq = DataAcquisition;
using namespace std::chrono_literals;
using testing::RecordingSubscriber;

// Two motors whose friction puts the mechanics' corner inside the sweep.
const std::string kSmallMotor = "type = brushless\n"
                                "torque_constant = 0.1\n"
                                "inertia = 1e-4\n"
                                "viscous_friction = 5e-3\n";
const std::string kLargeMotor = "type = brushless\n"
                                "torque_constant = 0.2\n"
                                "inertia = 3e-4\n"
                                "viscous_friction = 1e-2\n";

using testing::WaitUntil;

template <class Commander>
void RunToEnd(Commander& commander)
{
    commander.Start();
    ASSERT_TRUE(WaitUntil([&] { return !commander.IsBusy(); })) << "the commander never ended";
}

class PositionLoopDriveTest : public testing::DriveFixture {
protected:
    explicit PositionLoopDriveTest(const std::string& motor = kSmallMotor) : DriveFixture(true, MotorFromText(motor)) {}

    void SetUp() override
    {
        DriveFixture::SetUp();
        settings.busVoltage = motion.hardware.busVoltage;
        settings.maxAmplitude = 1.0;
        settings.peakCurrentLimit = 15.0;
        // 20000 and 10000 counts a second, in radians a second as the drive model holds them.
        const double radiansPerCount = 2 * std::numbers::pi / (4.0 * motion.hardware.encoderLines);
        settings.velocity1 = 20000 * radiansPerCount;
        settings.velocity2 = 10000 * radiansPerCount;
        // The drive's configuration, motor and feedback in the model, as a
        // connected program holds them; the motor's poles and the encoder's
        // lines as the motor file gives them.
        auto* transfers = drive::transfer::TransferSet::Get(&connected.controller);
        for (const int group : {18, 38, 14, 10, 20, 23, 30, 34, 15, 36, 54}) {
            transfers->EnsureTransfer(group);
            transfers->TransferFromCache(group, drive::model::kReferenceModel);
            transfers->SyncTransfer(group);
            transfers->TransferFromCache(group, drive::model::kWorkingModel);
        }
        for (const int copy : {0, 1}) {
            auto model = drive::model::GetDriveModel(&connected.controller, copy);
            model->GetControl().powerBridgeStatus.values[0] = motion.hardware.busVoltage;
            model->GetElectrical().GetMotor().poles = motion.motor.polePairs;
            auto* encoder = dynamic_cast<drive::model::Device_Feedback_Encoder*>(
                model->GetDevice(6, drive::model::DriveModel::kDriveLevel));
            ASSERT_NE(encoder, nullptr) << "the position loop runs on the drive's encoder";
            encoder->SetResolution(motion.hardware.encoderLines);
        }
        // The factory gains are those of a position loop around the velocity loop.
        SetOperatingMode(drive::model::OperatingMode::PositionOverVelocity);
    }

    // The drive's first command configuration set to the operating mode, as an
    // engineer sets the drive up: the position tests run the loop structure it names.
    void SetOperatingMode(std::int32_t mode)
    {
        auto* transfers = drive::transfer::TransferSet::Get(&connected.controller);
        drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel)
            ->GetControl()
            .driveConfiguration.GetConfiguration(0)
            .SetMode(mode);
        ASSERT_TRUE(transfers->TransferToCache(18, false, true));
        transfers->TransferFromCache(18, drive::model::kReferenceModel);
        ASSERT_EQ(drive::model::GetDriveModel(&connected.controller, drive::model::kReferenceModel)
                      ->GetControl()
                      .driveConfiguration.GetConfiguration(0)
                      .GetMode(),
                  mode);
    }

    CommanderCallbacks Callbacks()
    {
        return {[this](const std::string& line) {
                    std::lock_guard guard(lock);
                    log.push_back(line);
                },
                [](int) {},
                {}};
    }
    std::unique_ptr<daq::IDataAcquisition> Acquisition()
    {
        std::unique_ptr<daq::IDataAcquisition> acquisition;
        daq::CreateDataAcquisition(acquisition, daq::IDataAcquisition::kDrive, &Resources());
        return acquisition;
    }
    std::int64_t Position()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Signals().position; });
    }

    // What a run must give back: the drive's mode, bridge and current-loop gains.
    struct DriveState {
        int mode;
        bool bridge;
        std::pair<double, double> gains;
        bool operator==(const DriveState&) const = default;
    };
    DriveState State() { return {DriveMode(), BridgeEnabled(), RunningCurrentGains()}; }

    AutoTuneTestSettings settings;
    std::mutex lock;
    std::vector<std::string> log;
};

// The largest swing of the points' inputs and outputs.
template <class Point>
std::pair<double, double> Swing(const std::vector<Point>& points)
{
    double input = 0;
    double output = 0;
    for (const Point& point : points) {
        input = std::max(input, std::fabs(point.input));
        output = std::max(output, std::fabs(point.output));
    }
    return {input, output};
}

TEST_F(PositionLoopDriveTest, TheClosedLoopSweepAndStepFollowTheTargetAndGiveTheDriveBack)
{
    const DriveState before = State();
    const auto acquisition = Acquisition();
    ClosedLoopPosition_FrequencySweepCommander sweep(settings, Callbacks(), {3.0, 12.0, 3}, &Resources(), Link(),
                                                     acquisition.get());
    RunToEnd(sweep);
    ASSERT_FALSE(sweep.HasFailed()) << sweep.GetErrorCode() << " " << sweep.GetErrorMessage();
    // Half an electrical cycle of a four-pole-pair motor on a 65536-count encoder, in rev.
    const double count = 1.0 / (4.0 * motion.hardware.encoderLines);
    EXPECT_DOUBLE_EQ(sweep.GetInitialAmplitude(), 8192.0 * count);
    ASSERT_EQ(sweep.GetData().size(), 3U);
    // Well inside the loop's bandwidth the motor follows the target's swing.
    const auto [target, measured] = Swing(sweep.GetData().begin()->second);
    EXPECT_NEAR(target, 8192.0 * count, count);
    EXPECT_NEAR(measured, target, 0.02 * target);
    EXPECT_EQ(State(), before);

    // The step starts away from 0: its points are relative to there, and it
    // ends at the step's level. Where the sweep stopped its sine is chance, so
    // the drive's position is preset further from 0 first (the motor stays).
    moving.Motion().With([](drivesim::MotionSimulation& drive) {
        const std::int64_t position = drive.Signals().position;
        drive.PresetPosition(position >= 0 ? position + 5000 : position - 5000);
    });
    const std::int64_t start = Position();
    ASSERT_GT(std::llabs(start), 1000) << "the step starts away from 0";
    const double amplitude = 2000 * count;
    ClosedLoopPosition_StepResponseCommander step(settings, Callbacks(), amplitude, acquisition.get(), &Resources(),
                                                  Link());
    RunToEnd(step);
    ASSERT_FALSE(step.HasFailed()) << step.GetErrorCode() << " " << step.GetErrorMessage();
    const std::vector<StepPoint>& points = step.GetData();
    ASSERT_GT(points.size(), 100U);
    EXPECT_NEAR(points.back().input, amplitude, count);
    EXPECT_NEAR(points.back().output, amplitude, 0.02 * amplitude) << "the loop reaches its target";
    EXPECT_EQ(State(), before);
}

TEST_F(PositionLoopDriveTest, AClosedLoopRunMeasuresTheClosedPositionLoopAndItsStep)
{
    struct Line {
        const char* name;
        double lateReplies;  // fraction of the drive's replies that come after the link gave up on them
    };
    const DriveState before = State();
    // A loaded host answers now and then later than the link waits: the link
    // asks again, and the late reply must not fail the requests after it (the
    // scope's polls during the sweep among them).
    for (const Line& line : {Line{"a quick line", 0.0}, Line{"a line with late replies", 0.05}}) {
        SCOPED_TRACE(line.name);
        drivesim::FaultSettings faults;
        faults.delayFraction = line.lateReplies;
        faults.delayTime = 350ms;  // the link waits 300 ms
        faults.target = drivesim::FaultTarget::RepliesOnly;
        served.drive.Faults().SetSettings(faults);
        RecordingSubscriber subscriber;
        PositionAroundCurrentAutoTune engine(&subscriber, settings, {3.0, 12.0, 3}, {10.0, 40.0, 4}, &Resources(), {},
                                             {});
        engine.SetRunMode(1);
        engine.Start();
        ASSERT_TRUE(WaitUntil([&] { return engine.IsIdle(); }));
        served.drive.Faults().SetSettings({});
        const auto events = subscriber.Events();
        ASSERT_EQ(events.back(), "results") << ::testing::PrintToString(events);
        // A run that failed reports its results too, after the error.
        ASSERT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.rfind("error", 0) == 0; }),
                  0)
            << ::testing::PrintToString(events);
        EXPECT_TRUE(connected.Failures().empty()) << ::testing::PrintToString(connected.Failures());
        const AutoTuneResults results = engine.GetResults();
        ASSERT_EQ(results.measuredClosedLoopResponse.size(), 3U);
        // 3 Hz lies well inside the drive's position loop.
        EXPECT_NEAR(results.measuredClosedLoopResponse.front().magnitude, 0.0, 0.5);
        // The machine steps by the sweep's amplitude up to one working unit (here
        // a count); the drive takes the square wave's half-count levels in whole counts.
        ASSERT_FALSE(results.measuredClosedLoopStep.empty());
        EXPECT_NEAR(results.measuredClosedLoopStep.back().input, 1.0, 1.0);
        EXPECT_EQ(State(), before);
    }
}

TEST_F(PositionLoopDriveTest, ARefusedStepOfTheClosedLoopSweepOrStepFailsItAndGivesTheDriveBack)
{
    struct Fault {
        const char* step;
        std::uint16_t index;
        int nth;
    };
    const DriveState before = State();
    const auto acquisition = Acquisition();
    {
        ClosedLoopPosition_FrequencySweepCommander sweep(settings, Callbacks(), {5.0, 10.0, 2}, &Resources(), Link(),
                                                         acquisition.get());
        refusing.Arm(1, 0x2012);  // where the motor stands
        RunToEnd(sweep);
        refusing.Disarm();
        EXPECT_TRUE(refusing.Refused());
        EXPECT_TRUE(sweep.HasFailed()) << "a run whose drive refused a step reports no success";
        EXPECT_EQ(sweep.GetErrorCode(), 5);
        EXPECT_EQ(sweep.GetErrorMessage(), "Failed to setup ClosedLoopPosition_FrequencySweepCommander.");
        EXPECT_EQ(State(), before);
    }
    for (const Fault& fault :
         {Fault{"reading where the motor stands", 0x2012, 1}, Fault{"reading it again", 0x2012, 2}}) {
        SCOPED_TRACE(fault.step);
        ClosedLoopPosition_StepResponseCommander step(settings, Callbacks(), 1000, acquisition.get(), &Resources(),
                                                      Link());
        refusing.Arm(fault.nth, fault.index);
        RunToEnd(step);
        refusing.Disarm();
        EXPECT_TRUE(refusing.Refused());
        EXPECT_TRUE(step.HasFailed());
        EXPECT_EQ(State(), before);
    }

    // A drive that runs a test of its own already is left to it.
    constexpr int kWaveformGenerator = 1;
    ASSERT_TRUE(Link()->GetModeController().SelectSupervisor({0, 1, 1, 0, 1}, kWaveformGenerator));
    ClosedLoopPosition_FrequencySweepCommander sweep(settings, Callbacks(), {5.0, 10.0, 2}, &Resources(), Link(),
                                                     acquisition.get());
    RunToEnd(sweep);
    EXPECT_TRUE(sweep.HasFailed());
    EXPECT_EQ(sweep.GetErrorCode(), 3) << sweep.GetErrorMessage();
    EXPECT_EQ(DriveMode(), kWaveformGenerator);
}

// What the identified position plant K / (s (tau s + 1)), from the current in
// amperes to the position in counts, should be for the motor: its gain is the
// speed a current holds against the viscous friction, and its time constant
// the inertia over that friction.
struct Mechanics {
    double gain;          // counts/s per A
    double timeConstant;  // s
};
Mechanics MechanicsOf(const drivesim::SimulationSettings& motion)
{
    const double countsPerTurn = 4.0 * motion.hardware.encoderLines;
    const drivesim::MotorParameters& motor = motion.motor;
    return {motor.torqueConstant / motor.viscousFriction * countsPerTurn / (2 * std::numbers::pi),
            motor.inertia / motor.viscousFriction};
}

// The closed-loop sweeps of the engines' checks: from well inside the loops
// they aim for to twice their bandwidth.
const FrequencySweepFrequenciesConfig kClosedLoopSweep{1.0, 24.0, 6};

// Where the magnitude has fallen 3 dB below its value at the first (lowest)
// frequency, as the tuning library measures a bandwidth; interpolated on a
// logarithmic frequency axis, 0 when it never falls that far.
double BandwidthOf(const std::vector<FrequencyPoint>& points)
{
    if (points.empty())
        return 0.0;
    const double level = points.front().magnitude - 3.0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const FrequencyPoint& below = points[i - 1];
        const FrequencyPoint& at = points[i];
        if (at.magnitude <= level) {
            const double share = (below.magnitude - level) / (below.magnitude - at.magnitude);
            return below.frequency * std::pow(at.frequency / below.frequency, share);
        }
    }
    return 0.0;
}

// A closed loop swept on the drive against the engine's model of it: each
// point within the given decibels and degrees, the frequency where it has
// fallen 3 dB within a tenth of the model's, and, critically damped as both
// engines aim here, no point more than 0.2 dB above the first.
void MeetsTheModel(const std::vector<FrequencyPoint>& measured, const AutoTuneResults& checked, double decibels,
                   double degrees)
{
    ASSERT_EQ(measured.size(), static_cast<std::size_t>(kClosedLoopSweep.count));
    const auto loop = ToLibraryTransferFunction(checked.closedLoopModel);
    const auto response = MakeFrequencyRespData(0);
    ASSERT_EQ(AutoTuneDLL_CalculateFreqResp(loop.get(), response.get()), 0);
    const std::vector<FrequencyPoint> model = PickAtMeasuredFrequencies(measured, ToFrequencyPoints(*response));
    ASSERT_EQ(model.size(), measured.size());
    for (std::size_t i = 0; i < model.size(); ++i) {
        EXPECT_NEAR(measured[i].magnitude, model[i].magnitude, decibels) << measured[i].frequency << " Hz";
        EXPECT_NEAR(measured[i].phase, model[i].phase, degrees) << measured[i].frequency << " Hz";
        EXPECT_LE(measured[i].magnitude, measured.front().magnitude + 0.2) << measured[i].frequency << " Hz";
    }
    // Read off both at the swept frequencies alike.
    const double modelBandwidth = BandwidthOf(model);
    EXPECT_GT(modelBandwidth, 0.0);
    EXPECT_NEAR(BandwidthOf(measured), modelBandwidth, 0.1 * modelBandwidth);
}

class PositionEngineTest : public PositionLoopDriveTest, public ::testing::WithParamInterface<std::string> {
protected:
    PositionEngineTest() : PositionLoopDriveTest(GetParam()) {}

    // The drive's closed current loop as it comes from the factory: first
    // order, a sixteenth of the current-loop rate wide.
    TransferFunctionData InnerLoop() const
    {
        const double sampleTime = 1.0 / motion.hardware.currentLoopRate;
        const double k = std::tan(std::numbers::pi / 16);
        const double g = k / (k + 1);
        return {{g, g}, {(k - 1) / (k + 1), 1.0}, sampleTime};
    }
    drivesim::LoopGains RunningGains()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Gains(); });
    }
};

TEST_P(PositionEngineTest, TheEngineAroundTheCurrentLoopIdentifiesTheMechanicsAndTheDriveRunsItsGainsAsModelled)
{
    const DriveState before = State();
    const TransferFunctionData inner = InnerLoop();
    RecordingSubscriber subscriber;
    PositionAroundCurrentAutoTune engine(&subscriber, settings, {3.0, 12.0, 3}, {10.0, 40.0, 4}, &Resources(), inner,
                                         {});
    engine.SetRunMode(0);
    engine.Start();
    ASSERT_TRUE(WaitUntil([&] { return engine.IsIdle(); }));
    const auto events = subscriber.Events();
    ASSERT_EQ(events.back(), "results") << ::testing::PrintToString(events);
    ASSERT_EQ(std::count_if(events.begin(), events.end(), [](const auto& e) { return e.rfind("error", 0) == 0; }), 0)
        << ::testing::PrintToString(events);
    const AutoTuneResults identified = engine.GetResults();
    EXPECT_EQ(identified.measuredResponse.size(), 4U);
    EXPECT_TRUE(identified.measuredStep.empty()) << "the position plant has no step test";
    const Mechanics expected = MechanicsOf(motion);
    EXPECT_NEAR(identified.identifiedValue1, expected.gain, 0.03 * expected.gain);
    EXPECT_NEAR(identified.identifiedValue2, expected.timeConstant, 0.05 * expected.timeConstant);
    EXPECT_EQ(State(), before);

    // Gains for 10 Hz, critically damped.
    AutoTuneResults source = identified;
    source.gains = engine.CalculateGains(identified, 10.0, 1.0);
    EXPECT_GT(source.gains.values[0], 0.0);
    EXPECT_GT(source.gains.values[4], 0.0) << "half the mechanics' inverse is fed forward";
    EXPECT_EQ(source.gains.values[5], 0.0);
    EXPECT_FALSE(source.gains.closedLoop.denominator.empty());
    // The engine's closed-loop model is of the feedback loop alone; the
    // acceleration fed forward lifts the drive's response above it (towards
    // half the target where the feedback has fallen away), so the loop is
    // measured against the model without it.
    source.gains.values[4] = 0.0;

    // A drive whose position loop commands the current loop: the stored gains
    // are scaled for it and its position tests run that loop.
    SetOperatingMode(drive::model::OperatingMode::PositionOverCurrent);
    RecordingSubscriber analysis;
    PositionAroundCurrentAutoTune checker(&analysis, settings, kClosedLoopSweep, {10.0, 40.0, 4}, &Resources(), inner,
                                          identified);
    checker.AnalyzeClosedLoop(source);
    ASSERT_EQ(analysis.Events().back(), "results") << ::testing::PrintToString(analysis.Events());
    const AutoTuneResults checked = checker.GetResults();
    EXPECT_GT(checked.bandwidth, 0.0);
    EXPECT_FALSE(checked.closedLoopModel.denominator.empty());
    EXPECT_EQ(checked.modelClosedLoopResponse.size(), identified.measuredResponse.size());
    // The step of half an electrical cycle, recorded on the drive and
    // simulated on the model. The model's derivative answers the step with an
    // impulse, hundreds of amperes for one position-loop cycle, which no drive
    // delivers: the drive's step rises at the pace its proportional term and
    // peak current allow, slower than the model's, and like the model's never
    // beyond the target.
    ASSERT_FALSE(checked.measuredClosedLoopStep.empty());
    const double count = 1.0 / (4.0 * motion.hardware.encoderLines);
    EXPECT_NEAR(checked.measuredClosedLoopStep.back().input, 8192.0 * count, count);
    ASSERT_FALSE(checked.modelClosedLoopStep.empty());
    EXPECT_LE(StepOvershoot(checked.modelClosedLoopStep), 0.0);
    EXPECT_LE(StepOvershoot(checked.measuredClosedLoopStep), 0.0);
    EXPECT_GT(checked.measuredClosedLoopStep.back().output, 0.5 * 8192.0 * count);
    EXPECT_EQ(State(), before);

    // The drive runs the stored gains: current (a fraction of the current
    // scale) per count, the integrator's and the derivative's corners in
    // radians a position-loop cycle.
    const auto& g = source.gains.values;
    const double positionRate = motion.hardware.currentLoopRate / motion.hardware.velocityLoopDivider;
    const drivesim::LoopGains running = RunningGains();
    EXPECT_NEAR(running.positionKp, g[0] / kPeakCurrent, 1e-3 * g[0] / kPeakCurrent);
    const double cutoff = 2 * std::numbers::pi * g[1] / positionRate;
    EXPECT_NEAR(running.positionCutoff, cutoff, 1e-3 * cutoff + 1e-9);
    const double derivative = 2 * std::numbers::pi * g[2] / positionRate;
    EXPECT_NEAR(running.positionDerivative, derivative, 1e-3 * derivative);
    // The low-pass at the inner loop's bandwidth, in biquad stages 0 and 2.
    EXPECT_EQ(running.commandFilters.size(), 2U);

    // The closed loop swept on the drive from well inside to twice its
    // bandwidth follows the model within 0.3 dB and 3 degrees (the model takes
    // the current loop as first order), falls 3 dB where the model does and,
    // critically damped, rises nowhere above its level at 1 Hz. The sweep's
    // half electrical cycle keeps the current within the drive's peak up to
    // 24 Hz.
    checker.SetRunMode(1);
    checker.Start();
    ASSERT_TRUE(WaitUntil([&] { return checker.IsIdle(); }));
    const AutoTuneResults swept = checker.GetResults();
    MeetsTheModel(swept.measuredClosedLoopResponse, checked, 0.3, 3.0);
    EXPECT_EQ(State(), before);
}

TEST_F(PositionLoopDriveTest, TheEngineAroundTheVelocityLoopShowsTheMeasuredPositionBesideThePlantOfTheVelocityLoop)
{
    // The drive's velocity loop as a tuning would give it: a first-order loop
    // of 100 Hz at the velocity-loop rate. Its raw target is in 1/65536 count
    // per velocity-loop cycle, which the plant scale turns into counts.
    const double velocityRate = motion.hardware.currentLoopRate / motion.hardware.velocityLoopDivider;
    const double pole = std::exp(-2 * std::numbers::pi * 100.0 / velocityRate);
    const TransferFunctionData velocityLoop{{1.0 - pole, 0.0}, {-pole, 1.0}, 1.0 / velocityRate};
    const double plantScale = 65536.0 / velocityRate;
    const DriveState before = State();
    RecordingSubscriber subscriber;
    PositionAroundVelocityAutoTune engine(&subscriber, settings, {3.0, 12.0, 3}, {4.0, 16.0, 3}, &Resources(),
                                          velocityLoop, plantScale, 1.0, 0.01, {});
    engine.SetRunMode(0);
    engine.Start();
    ASSERT_TRUE(WaitUntil([&] { return engine.IsIdle(); }));
    const auto events = subscriber.Events();
    ASSERT_EQ(events.back(), "results") << ::testing::PrintToString(events);
    const AutoTuneResults results = engine.GetResults();
    // Well inside both velocity loops the position integrates the velocity
    // target as the derived plant does.
    ASSERT_EQ(results.measuredResponse.size(), 3U);
    ASSERT_EQ(results.modelResponse.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(results.measuredResponse[i].magnitude, results.modelResponse[i].magnitude, 0.5)
            << results.measuredResponse[i].frequency << " Hz";
        EXPECT_NEAR(results.measuredResponse[i].phase, -90.0, 5.0) << results.measuredResponse[i].frequency << " Hz";
    }
    EXPECT_TRUE(results.measuredStep.empty());
    EXPECT_EQ(State(), before);
}

// The drive's velocity loop as it comes from the factory, in the tuning
// library's form: the proportional-integral loop of the simulated drive's
// factory gains around the rotor, whose friction adds to the loop's damping.
// Bilinear at the velocity-loop rate.
TransferFunctionData FactoryVelocityLoop(const drivesim::SimulationSettings& motion)
{
    const drivesim::LoopGains factory = drivesim::TunedGains(motion);
    const double rate = motion.hardware.currentLoopRate / motion.hardware.velocityLoopDivider;
    const double inertia = motion.motor.inertia + motion.motor.loadInertia;
    // The gain in current-scale fractions per count a cycle, as amperes per rad/s, times Kt / J.
    const double radiansPerSecondPerCount = 2 * std::numbers::pi / (4.0 * motion.hardware.encoderLines) * rate;
    const double crossover = factory.velocityKp * motion.hardware.currentScale / radiansPerSecondPerCount *
                             motion.motor.torqueConstant / inertia;
    // The integrator's corner in radians a cycle, as radians a second.
    const double corner = factory.velocityCutoff * rate;
    const double friction = motion.motor.viscousFriction / inertia;
    // T(s) = wc (s + wi) / (s^2 + (b + wc) s + wc wi), s = k (z - 1) / (z + 1).
    const double k = 2 * rate;
    const double zero = crossover * corner;
    return {
        {-crossover * k + zero, 2 * zero, crossover * k + zero},
        {k * k - (friction + crossover) * k + zero, -2 * k * k + 2 * zero, k * k + (friction + crossover) * k + zero},
        1.0 / rate};
}

TEST_P(PositionEngineTest, TheEngineAroundTheVelocityLoopStoresGainsTheDriveRunsAsModelled)
{
    // The plant scale the program gives: the position loop's gain is in counts
    // a second per count, as the drive's gain set holds it.
    const TransferFunctionData velocityLoop = FactoryVelocityLoop(motion);
    const DriveState before = State();
    RecordingSubscriber subscriber;
    PositionAroundVelocityAutoTune engine(&subscriber, settings, kClosedLoopSweep, {4.0, 16.0, 3}, &Resources(),
                                          velocityLoop, 1.0, 1.0, 0.01, {});
    // The open-loop run derives the plant from the velocity loop, which the
    // analysis models the closed loop with.
    engine.SetRunMode(0);
    engine.Start();
    ASSERT_TRUE(WaitUntil([&] { return engine.IsIdle(); }));
    ASSERT_EQ(subscriber.Events().back(), "results") << ::testing::PrintToString(subscriber.Events());
    const AutoTuneResults derived = engine.GetResults();
    ASSERT_FALSE(derived.plantModel.denominator.empty());
    AutoTuneResults source = derived;
    source.gains = engine.CalculateGains(derived, 10.0, 1.0);
    EXPECT_GT(source.gains.values[0], 0.0);
    EXPECT_EQ(source.gains.values[3], 0.0) << "no low-pass";
    EXPECT_EQ(source.gains.values[5], 1.0) << "the velocity target fed forward whole";
    // The engine's model is of the feedback loop alone: the velocity and
    // acceleration fed forward, which make the drive follow its target closer
    // than the model, are left out for the comparison.
    source.gains.values[4] = 0.0;
    source.gains.values[5] = 0.0;

    RecordingSubscriber analysis;
    PositionAroundVelocityAutoTune checker(&analysis, settings, kClosedLoopSweep, {4.0, 16.0, 3}, &Resources(),
                                           velocityLoop, 1.0, 1.0, 0.01, derived);
    checker.AnalyzeClosedLoop(source);
    ASSERT_EQ(analysis.Events().back(), "results") << ::testing::PrintToString(analysis.Events());
    const AutoTuneResults checked = checker.GetResults();
    EXPECT_NEAR(checked.bandwidth, 10.0, 0.5);
    EXPECT_EQ(State(), before);

    // Without a derivative the drive's step is the model's: the rise within
    // 15 % of it, and no overshoot beyond it.
    ASSERT_FALSE(checked.measuredClosedLoopStep.empty());
    ASSERT_FALSE(checked.modelClosedLoopStep.empty());
    const double modelRise = StepRiseTime(checked.modelClosedLoopStep);
    EXPECT_NEAR(StepRiseTime(checked.measuredClosedLoopStep), modelRise, 0.15 * modelRise);
    EXPECT_LE(StepOvershoot(checked.measuredClosedLoopStep), std::max(0.0, StepOvershoot(checked.modelClosedLoopStep)));

    // Swept from well inside to twice its bandwidth.
    checker.SetRunMode(1);
    checker.Start();
    ASSERT_TRUE(WaitUntil([&] { return checker.IsIdle(); }));
    MeetsTheModel(checker.GetResults().measuredClosedLoopResponse, checked, 0.3, 3.0);
    EXPECT_EQ(State(), before);
}

INSTANTIATE_TEST_SUITE_P(TwoMotors, PositionEngineTest, ::testing::Values(kSmallMotor, kLargeMotor),
                         [](const auto& motor) { return motor.index == 0 ? "Small" : "Large"; });

}  // namespace
}  // namespace jov::motion::host::AutoTune
