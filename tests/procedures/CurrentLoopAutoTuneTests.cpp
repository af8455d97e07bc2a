// The current-loop engine end to end on the simulated drive: the open-loop
// run identifies the winding, the gains follow from it, the closed-loop
// analysis stores them and steps the closed loop; and the engine's own rules
// (gain limit, sweep limit, the integral gain's forms, the refusal during a
// run, the abort).

#include "control/TunedDrive.h"
#include "procedures/FakeTuneCommanders.h"
#include "procedures/ProceduresTestSupport.h"
#include "procedures/RecordingSubscriber.h"

#include "procedures/autotune/AutoTuneException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "procedures/autotune/AutoTuneMachines.h"
#include "procedures/autotune/CurrentLoopAutoTune.h"
#include "procedures/autotune/CurrentLoopSweepCommanders.h"
#include "procedures/autotune/TuneDriveValues.h"
#include "procedures/autotune/VelocityLoopAutoTune.h"

#include "drivesim/motion/MotorParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <numbers>
#include <sstream>
#include <thread>

namespace jov::motion::host::AutoTune {
namespace {

using testing::MotorFromText;

using testing::FakeStep;
using testing::FakeSweep;
using testing::RecordingSubscriber;
using testing::Script;

// What the identified plant says of the winding: its resistance (the inverse
// of the gain at DC, amperes per volt) and inductance (from the slower pole).
struct TunedWinding {
    double resistance = 0;
    double inductance = 0;
};

TunedWinding TunedWindingOf(const TransferFunctionData& plant)
{
    double numerator = 0;
    double denominator = 0;
    for (const double c : plant.numerator)
        numerator += c;
    for (const double c : plant.denominator)
        denominator += c;
    TunedWinding winding;
    winding.resistance = denominator / numerator;
    // Coefficients ascend in z: d0 + d1 z + d2 z^2.
    const double d0 = plant.denominator.at(0);
    const double d1 = plant.denominator.at(1);
    const double d2 = plant.denominator.at(2);
    const double root = std::sqrt(d1 * d1 - 4 * d2 * d0);
    const double slowPole = std::max((-d1 + root) / (2 * d2), (-d1 - root) / (2 * d2));
    winding.inductance = -winding.resistance * plant.sampleTime / std::log(slowPole);
    return winding;
}

// A discrete transfer function (coefficients ascending in z) at a frequency.
std::complex<double> ResponseAt(const TransferFunctionData& tf, double frequency)
{
    const std::complex<double> z = std::polar(1.0, 2 * std::numbers::pi * frequency * tf.sampleTime);
    const auto polynomial = [&z](const std::vector<double>& coefficients) {
        std::complex<double> value = 0;
        for (auto c = coefficients.rbegin(); c != coefficients.rend(); ++c)
            value = value * z + *c;
        return value;
    };
    return polynomial(tf.numerator) / polynomial(tf.denominator);
}

// How far a step overshoots its final value, as a share of it.
double Overshoot(const std::vector<StepPoint>& step)
{
    const auto highest = std::max_element(step.begin(), step.end(),
                                          [](const StepPoint& a, const StepPoint& b) { return a.output < b.output; });
    return highest->output / step.back().output - 1;
}

// Two windings on the same power stage, their rotors held. (The amplitude
// estimation holds a current with the commutation commander, which the
// simulated drive has only for brushless motors.)
const std::string kServoMotor = "type = brushless\n"
                                "resistance = 0.9\n"
                                "inductance_d = 1.1e-3\n"
                                "inductance_q = 1.3e-3\n"
                                "rotor_locked = 1\n"
                                "bus_voltage = 48\n";
const std::string kLargeWindingMotor = "type = brushless\n"
                                       "resistance = 2.5\n"
                                       "inductance_d = 4e-3\n"
                                       "inductance_q = 4e-3\n"
                                       "rotor_locked = 1\n"
                                       "bus_voltage = 48\n";

const FrequencySweepFrequenciesConfig kCurrentSweep{10.0, 2000.0, 30};

AutoTuneTestSettings CurrentLoopTestSettings()
{
    AutoTuneTestSettings settings;
    settings.busVoltage = 48.0;
    settings.maxAmplitude = 2.0;       // A
    settings.peakCurrentLimit = 15.0;  // A
    return settings;
}

using testing::WaitUntil;

class CurrentLoopAutoTuneDriveTest : public testing::DriveFixture {
protected:
    explicit CurrentLoopAutoTuneDriveTest(const std::string& motor) : DriveFixture(true, MotorFromText(motor)) {}

    // Runs the engine's open-loop run to its end.
    AutoTuneResults RunOpenLoop(CurrentLoopAutoTune& engine)
    {
        engine.SetRunMode(0);
        engine.Start();
        EXPECT_TRUE(WaitUntil([&] { return engine.IsIdle(); }));
        return engine.GetResults();
    }

    // The open-loop run identifies the winding within 1 % and the gains follow from it.
    AutoTuneResults IdentifiesTheWinding()
    {
        const drivesim::MotorParameters& motor = motion.motor;
        RecordingSubscriber subscriber;
        CurrentLoopAutoTune engine(&subscriber, CurrentLoopTestSettings(), kCurrentSweep, &Resources(), {});
        const AutoTuneResults results = RunOpenLoop(engine);
        const auto events = subscriber.Events();
        EXPECT_EQ(
            std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("error", 0) == 0; }),
            0)
            << [&] {
                   std::string all;
                   for (const auto& e : events)
                       if (e.find("amplitude estimation") == std::string::npos)
                           all += e + "\n";
                   return all;
               }();
        EXPECT_EQ(events.back(), "results");
        if (results.plantModel.denominator.size() < 3)
            return results;

        // The test excites the winding at 0 electrical degrees, where the
        // commutation commander pulled the rotor's d axis (a held rotor
        // stands there from the start): what it finds is the d axis's
        // inductance.
        const TunedWinding winding = TunedWindingOf(results.plantModel);
        EXPECT_NEAR(winding.resistance, motor.resistance, 0.01 * motor.resistance);
        EXPECT_NEAR(winding.inductance, motor.inductanceD, 0.01 * motor.inductanceD);
        // The step record ends while the step is still applied.
        EXPECT_FALSE(results.measuredStep.empty());
        if (!results.measuredStep.empty()) {
            EXPECT_GT(results.measuredStep.back().input, 0.0);
        }
        EXPECT_EQ(results.modelStep.size(), results.measuredStep.size());

        const LoopGains gains = engine.CalculateGains(results, 0.0, 0.0);
        EXPECT_GT(gains.values[0], 0.0);
        EXPECT_GT(gains.values[1], 0.0);
        return results;
    }

    // The closed-loop analysis stores the gains and steps the closed loop; the
    // drive's current loop then runs them and is the closed loop the engine
    // aimed for, in its step and in its frequency response.
    void AnalyzesTheClosedLoop(const AutoTuneResults& results)
    {
        CurrentLoopAutoTune engine(nullptr, CurrentLoopTestSettings(), kCurrentSweep, &Resources(), results);
        AutoTuneResults source = results;
        source.gains = engine.CalculateGains(results, 0.0, 0.0);
        RecordingSubscriber analysis;
        CurrentLoopAutoTune checker(&analysis, CurrentLoopTestSettings(), kCurrentSweep, &Resources(), results);
        checker.AnalyzeClosedLoop(source);
        ASSERT_EQ(analysis.Events().back(), "results") << ::testing::PrintToString(analysis.Events());
        const AutoTuneResults checked = checker.GetResults();
        ASSERT_GT(checked.bandwidth, 0.0);

        // The drive runs what was stored: the gain per current scale (16.9
        // fixed point) and the corner in radians a cycle (16.16).
        const auto [gain, cutoff] = RunningCurrentGains();
        EXPECT_NEAR(gain, source.gains.values[0] * kPeakCurrent, 1.0 / 512);
        EXPECT_NEAR(cutoff, source.gains.values[1] * kTwoPi * kServoPeriod, 1.0 / 65536);

        // The identified plant (a second-order fit with its zeros at -1) has
        // the winding's resistance and inductance within 1 %, but near a tenth
        // of the loop rate it departs from the sampled winding's gain (by
        // about 10 % at 2 kHz), so near its bandwidth the drive's loop is the
        // engine's model only to within 10 %.

        // The measured step: the test current, rising as fast as the model's
        // step to within two samples of the 50 us record, with its overshoot
        // within 2 % of the step.
        const std::vector<StepPoint>& measured = checked.measuredClosedLoopStep;
        const std::vector<StepPoint>& model = checked.modelClosedLoopStep;
        ASSERT_GT(measured.size(), 100U);
        ASSERT_EQ(model.size(), measured.size());
        const double amps = CurrentLoopTestSettings().maxAmplitude;
        EXPECT_NEAR(measured.back().output, amps, 0.01 * amps);
        const double sample = measured[1].time - measured[0].time;
        EXPECT_NEAR(StepRiseTime(measured), StepRiseTime(model), 2 * sample);
        EXPECT_NEAR(Overshoot(measured), Overshoot(model), 0.02);

        // The closed loop swept on the drive at half its bandwidth (within 3 %
        // of the model's magnitude) and at its bandwidth (within 10 %).
        std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition;
        DataAcquisition::CreateDataAcquisition(acquisition, DataAcquisition::IDataAcquisition::kDrive, &Resources());
        ClosedLoopCurrent_FrequencySweepCommander sweep(
            CurrentLoopTestSettings(), {[](const std::string&) {}, [](int) {}, {}},
            {checked.bandwidth / 2, checked.bandwidth, 2}, &Resources(), Link(), acquisition.get());
        sweep.Start();
        ASSERT_TRUE(WaitUntil([&] { return !sweep.IsBusy(); }));
        ASSERT_FALSE(sweep.HasFailed()) << sweep.GetErrorMessage();
        ASSERT_EQ(sweep.GetData().size(), 2U);
        for (const auto& [frequency, points] : sweep.GetData()) {
            // The waveform generator's period is a whole number of 100 us.
            const double wave = 1e4 / std::round(1e4 / frequency);
            std::vector<std::pair<double, double>> target;
            std::vector<std::pair<double, double>> current;
            for (const Data_OpenLoopDataPoint& point : points) {
                target.emplace_back(point.time, point.input);
                current.emplace_back(point.time, point.output);
            }
            const double w = 2 * std::numbers::pi * wave;
            const std::complex<double> response = testing::Phasor(current, w) / testing::Phasor(target, w);
            const double ratio = std::abs(response) / std::abs(ResponseAt(checked.closedLoopModel, wave));
            if (frequency < 0.75 * checked.bandwidth) {
                EXPECT_NEAR(ratio, 1, 0.03) << frequency << " Hz";
            } else {
                EXPECT_NEAR(ratio, 1, 0.10) << frequency << " Hz";
            }
        }
    }
};

class ServoMotorTest : public CurrentLoopAutoTuneDriveTest {
protected:
    ServoMotorTest() : CurrentLoopAutoTuneDriveTest(kServoMotor) {}
};
class LargeWindingMotorTest : public CurrentLoopAutoTuneDriveTest {
protected:
    LargeWindingMotorTest() : CurrentLoopAutoTuneDriveTest(kLargeWindingMotor) {}
};

TEST_F(ServoMotorTest, TheCurrentLoopEngineIdentifiesTheWinding)
{
    IdentifiesTheWinding();
}

TEST_F(LargeWindingMotorTest, TheCurrentLoopEngineIdentifiesTheWinding)
{
    IdentifiesTheWinding();
}

TEST_F(ServoMotorTest, TheCurrentLoopEngineStepsTheTunedClosedLoop)
{
    AnalyzesTheClosedLoop(IdentifiesTheWinding());
}

// A rotor that turns freely (the screenshots' light rotor, a little viscous
// friction and nothing holding it), tuned as the pages tune it: the current
// loop, then the velocity loop around the closed current loop the analysis
// measured, its bandwidth limited to a quarter of that loop's as on the page.
class FreeRotorTest : public CurrentLoopAutoTuneDriveTest {
protected:
    FreeRotorTest() : CurrentLoopAutoTuneDriveTest(motion::testing::kLightRotorMotor) {}
};

TEST_F(FreeRotorTest, TheWindingIsFoundAndTheVelocityLoopTunedAroundItsCurrentLoopSettles)
{
    // The rotor's back EMF stays out of the identification: the test current
    // lies on the rotor's d axis and makes no torque, so the winding is found
    // within 1 % as on a held rotor.
    const AutoTuneResults identified = IdentifiesTheWinding();
    ASSERT_GE(identified.plantModel.denominator.size(), 3U);

    CurrentLoopAutoTune current(nullptr, CurrentLoopTestSettings(), kCurrentSweep, &Resources(), identified);
    AutoTuneResults tunedCurrent = identified;
    tunedCurrent.gains = current.CalculateGains(identified, 0.0, 0.0);
    RecordingSubscriber currentAnalysis;
    CurrentLoopAutoTune currentChecker(&currentAnalysis, CurrentLoopTestSettings(), kCurrentSweep, &Resources(),
                                       identified);
    currentChecker.AnalyzeClosedLoop(tunedCurrent);
    ASSERT_EQ(currentAnalysis.Events().back(), "results") << ::testing::PrintToString(currentAnalysis.Events());
    const AutoTuneResults currentLoop = currentChecker.GetResults();
    // (With the back EMF in the record the winding read as a 26 Hz plant and
    // the velocity loop got a ceiling of 6.5 Hz.)
    EXPECT_GT(currentLoop.bandwidth, 1000.0);

    AutoTuneTestSettings settings = CurrentLoopTestSettings();
    // 2e6 counts a second, a step of a tenth of it, in radians a second as the drive model holds them.
    const double radiansPerCount = 2 * std::numbers::pi / (4.0 * motion.hardware.encoderLines);
    settings.velocity1 = 2e6 * radiansPerCount;
    settings.velocity2 = 1e6 * radiansPerCount;
    const FrequencySweepFrequenciesConfig velocitySweep{2.0, 100.0, 12};
    RecordingSubscriber identification;
    VelocityLoopAutoTune velocity(&identification, settings, velocitySweep, velocitySweep, &Resources(),
                                  currentLoop.closedLoopModel, {});
    velocity.SetRunMode(0);
    velocity.Start();
    ASSERT_TRUE(WaitUntil([&] { return velocity.IsIdle(); }));
    ASSERT_EQ(identification.Events().back(), "results") << ::testing::PrintToString(identification.Events());
    const AutoTuneResults plant = velocity.GetResults();
    AutoTuneResults tunedVelocity = plant;
    tunedVelocity.gains = velocity.CalculateGains(plant, 0.25 * currentLoop.bandwidth, 1.0);

    RecordingSubscriber velocityAnalysis;
    VelocityLoopAutoTune velocityChecker(&velocityAnalysis, settings, velocitySweep, velocitySweep, &Resources(),
                                         currentLoop.closedLoopModel, plant);
    velocityChecker.AnalyzeClosedLoop(tunedVelocity);
    ASSERT_EQ(velocityAnalysis.Events().back(), "results") << ::testing::PrintToString(velocityAnalysis.Events());
    const AutoTuneResults velocityLoop = velocityChecker.GetResults();
    EXPECT_GT(velocityLoop.bandwidth, 50.0);

    // The drive's velocity step with these gains settles: from the middle of
    // the record on it stays within one step of the velocity feedback (a
    // count a velocity-loop cycle) of the target.
    const std::vector<StepPoint>& step = velocityLoop.measuredClosedLoopStep;
    ASSERT_GT(step.size(), 100U);
    const double feedbackStep = motion.hardware.currentLoopRate / motion.hardware.velocityLoopDivider;
    EXPECT_GT(step.back().input, 0.0);
    for (std::size_t i = step.size() / 2; i < step.size(); ++i)
        ASSERT_NEAR(step[i].output, step[i].input, 1.01 * feedbackStep) << "at " << step[i].time << " s";
}

TEST(CurrentLoopAutoTuneRulesTest, TheProportionalGainIsLimitedAndTheClosedLoopSweepEndsAt2000Hz)
{
    struct GainCase {
        double scaled;  // Kp x Imax / Vbus
        double expected;
    };
    const double vbus = 48.0;
    const double imax = 20.0;
    for (const GainCase& c : {GainCase{63.9, 63.9 * vbus / imax}, GainCase{64.0, vbus * 64.0 / imax},
                              GainCase{500.0, vbus * 64.0 / imax}, GainCase{1.0, vbus / imax}})
        EXPECT_DOUBLE_EQ(CurrentLoopAutoTune::LimitProportionalGain(c.scaled * vbus / imax, vbus, imax), c.expected)
            << c.scaled;

    struct FrequencyCase {
        double end;
        double closedLoopEnd;
    };
    for (const FrequencyCase& c :
         {FrequencyCase{5000.0, 2000.0}, FrequencyCase{2000.0, 2000.0}, FrequencyCase{1500.0, 1500.0}}) {
        const FrequencySweepFrequenciesConfig closedLoop =
            CurrentLoopAutoTune::ClosedLoopFrequencies({10.0, c.end, 50});
        EXPECT_EQ(closedLoop.endFrequency, c.closedLoopEnd);
        EXPECT_EQ(closedLoop.startFrequency, 10.0);
        EXPECT_EQ(closedLoop.count, 50);
    }
}

TEST(CurrentLoopAutoTuneRulesTest, IntegralGainsCrossAsFrequenciesFromTheirProtocolIndexOn)
{
    struct Case {
        int protocolIndex;
        int fromIndex;
        double drive;  // the drive's form of kp 0.5 and 200 Hz
    };
    const double kp = 0.5;
    const double corner = 200.0;
    for (const Case& c : {Case{21, kIntegralAsFrequency, kp * kTwoPi * corner}, Case{22, kIntegralAsFrequency, corner},
                          Case{23, kIntegralAsFrequencyAroundVelocity, kp * kTwoPi * corner},
                          Case{24, kIntegralAsFrequencyAroundVelocity, corner}}) {
        const double drive = IntegralToDrive(kp, corner, c.protocolIndex, c.fromIndex);
        EXPECT_DOUBLE_EQ(drive, c.drive) << c.protocolIndex;
        EXPECT_DOUBLE_EQ(IntegralFromDrive(kp, drive, c.protocolIndex, c.fromIndex), corner) << c.protocolIndex;
    }
}

// The winding of kServoMotor as a discrete plant (amperes per volt, 50 us).
TransferFunctionData ServoWinding()
{
    const double sampleTime = 5e-5;
    const double pole = std::exp(-0.9 * sampleTime / 1.3e-3);
    return {{(1.0 - pole) / 0.9, 0.0}, {-pole, 1.0}, sampleTime};
}

// An open-loop current machine whose commanders are fakes.
class FakeOpenLoopMachine : public OpenLoopCurrent_AutoTuneSM {
public:
    FakeOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies, const AutoTuneTestSettings& settings,
                        IAutoTuneSubscriber* subscriber, HostResources* drive, const AutoTuneResults& results,
                        Script script)
        : OpenLoopCurrent_AutoTuneSM(frequencies, settings, subscriber, nullptr, drive, results), script_(script)
    {}
    bool AreFaultsCleared() override { return true; }

protected:
    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override
    {
        return std::make_unique<FakeSweep>(script_, SweepCallbacks(), 0.5, SweepRecords{});
    }
    std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double) override { return nullptr; }
    void AnalyzeData(const SweepRecords&, const std::vector<StepPoint>&) override {}

private:
    Script script_;
};

// The current-loop engine with fake machines and step commander; it notes
// what it handed them.
class FakeCurrentLoopAutoTune : public CurrentLoopAutoTune {
public:
    using CurrentLoopAutoTune::CurrentLoopAutoTune;
    ~FakeCurrentLoopAutoTune() override { StopForDestruction(); }

    Script sweepScript;
    Script stepScript;
    std::vector<StepPoint> step{{0.0, 0.0, 0.0}, {1e-4, 1.0, 0.3}, {2e-4, 1.0, 0.6}, {2.5e-4, 1.0, 0.7}};
    FrequencySweepFrequenciesConfig machineFrequencies;
    LoopGains machineGains;
    double stepAmplitude = 0;

protected:
    std::unique_ptr<DataAcquisition::IDataAcquisition> CreateAcquisition() override { return nullptr; }
    std::unique_ptr<AutoTuneSM> CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                                      std::unique_ptr<DataAcquisition::IDataAcquisition>,
                                                      const AutoTuneResults& results) override
    {
        machineFrequencies = frequencies;
        machineGains = results.gains;
        return std::make_unique<FakeOpenLoopMachine>(frequencies, Settings(), Subscriber(), Drive(), results,
                                                     sweepScript);
    }
    std::unique_ptr<AutoTuneSM> CreateClosedLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                                        std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                                        const AutoTuneResults& results) override
    {
        return CreateOpenLoopMachine(frequencies, std::move(acquisition), results);
    }
    std::unique_ptr<IStepResponseCommander> CreateClosedLoopStepCommander(const CommanderCallbacks& callbacks,
                                                                          double amplitude,
                                                                          DataAcquisition::IDataAcquisition*) override
    {
        stepAmplitude = amplitude;
        return std::make_unique<FakeStep>(stepScript, callbacks, step);
    }
};

class CurrentLoopAutoTuneTest : public testing::DriveFixture {
protected:
    CurrentLoopAutoTuneTest()
    {
        for (const int copy : {0, 1})
            drive::model::GetDriveModel(&connected.controller, copy)->GetControl().powerBridgeStatus.values[0] =
                kBusVoltage;
    }
    static constexpr double kBusVoltage = 48.0;

    AutoTuneResults Identified()
    {
        AutoTuneResults results;
        results.plantModel = ServoWinding();
        results.measuredResponse = {{10.0, 0.0, 0.0}, {100.4, 0.0, 0.0}, {999.6, 0.0, 0.0}};
        return results;
    }
};

TEST_F(CurrentLoopAutoTuneTest, AClosedLoopRunGetsTheLimitedGainsAndTheLimitedSweep)
{
    RecordingSubscriber subscriber;
    FakeCurrentLoopAutoTune engine(&subscriber, CurrentLoopTestSettings(), {10.0, 5000.0, 50}, &Resources(), {});
    LoopGains gains;
    gains.values = {200.0, 250.0, 3.0, 4.0, 5.0, 6.0};  // 200 x 20 A / 48 V is above 64
    engine.SetClosedLoopGains(gains);
    engine.SetRunMode(1);
    engine.Start();
    ASSERT_TRUE(WaitUntil([&] { return engine.IsIdle(); }));
    EXPECT_EQ(engine.machineFrequencies.endFrequency, 2000.0);
    EXPECT_DOUBLE_EQ(engine.machineGains.values[0], kBusVoltage * 64.0 / kPeakCurrent);
    EXPECT_EQ(engine.machineGains.values[1], 250.0);
    EXPECT_EQ(engine.machineGains.values[2], 0.0);

    engine.SetRunMode(0);
    engine.Start();
    ASSERT_TRUE(WaitUntil([&] { return engine.IsIdle(); }));
    EXPECT_EQ(engine.machineFrequencies.endFrequency, 5000.0);
}

TEST_F(CurrentLoopAutoTuneTest, AnAnalysisIsRefusedWhileARunIsInProgressAndAnAbortEndsTheRun)
{
    RecordingSubscriber subscriber;
    FakeCurrentLoopAutoTune engine(&subscriber, CurrentLoopTestSettings(), {10.0, 2000.0, 50}, &Resources(),
                                   Identified());
    engine.sweepScript.runUntilStopped = true;
    engine.Abort();  // nothing runs: nothing happens
    engine.SetRunMode(0);
    engine.Start();
    ASSERT_TRUE(WaitUntil([&] {
        const auto events = subscriber.Events();
        return std::find(events.begin(), events.end(), "log excited") != events.end();
    }));
    EXPECT_FALSE(engine.IsIdle());
    try {
        engine.AnalyzeClosedLoop(Identified());
        FAIL() << "the analysis ran during a run";
    } catch (const AutoTuneException& refusal) {
        EXPECT_EQ(refusal.GetCode(), 0);
        EXPECT_STREQ(refusal.what(), "Cannot do closed loop analysis while open loop analysis is running.");
    }
    EXPECT_EQ(engine.stepAmplitude, 0.0);

    engine.Abort();
    EXPECT_TRUE(engine.IsIdle());
    const auto events = subscriber.Events();
    EXPECT_EQ(events.back(), "results");
    EXPECT_EQ(
        std::count_if(events.begin(), events.end(), [](const std::string& e) { return e.rfind("error", 0) == 0; }), 0);
}

TEST_F(CurrentLoopAutoTuneTest, TheClosedLoopAnalysisBuildsTheModelAndComparesTheStep)
{
    RecordingSubscriber subscriber;
    FakeCurrentLoopAutoTune engine(&subscriber, CurrentLoopTestSettings(), {10.0, 2000.0, 50}, &Resources(),
                                   Identified());
    AutoTuneResults source = Identified();
    source.gains = engine.CalculateGains(source, 0.0, 0.0);
    // Bandwidth and damping do not change the current loop's gains.
    EXPECT_EQ(engine.CalculateGains(source, 500.0, 0.3).values, source.gains.values);
    EXPECT_GT(source.gains.values[0], 0.0);

    engine.AnalyzeClosedLoop(source);
    ASSERT_EQ(subscriber.Events().back(), "results") << ::testing::PrintToString(subscriber.Events());
    const AutoTuneResults& results = engine.GetResults();
    EXPECT_EQ(engine.stepAmplitude, CurrentLoopTestSettings().maxAmplitude);
    EXPECT_EQ(results.gains.values, source.gains.values);
    EXPECT_FALSE(results.closedLoopModel.denominator.empty());
    EXPECT_GT(results.bandwidth, 0.0);
    // The model at the measured frequencies rounded to whole hertz.
    ASSERT_EQ(results.modelClosedLoopResponse.size(), 3U);
    EXPECT_EQ(results.modelClosedLoopResponse[1].frequency, 100.0);
    EXPECT_EQ(results.modelClosedLoopResponse[2].frequency, 1000.0);
    EXPECT_EQ(results.measuredClosedLoopStep.size(), engine.step.size());
    // Every measured time lies on the model's 50 us grid.
    EXPECT_EQ(results.modelClosedLoopStep.size(), engine.step.size());
}

TEST_F(CurrentLoopAutoTuneTest, AFailedStepReportsItsCodeAndKeepsTheModelButNotTheStep)
{
    RecordingSubscriber subscriber;
    FakeCurrentLoopAutoTune engine(&subscriber, CurrentLoopTestSettings(), {10.0, 2000.0, 50}, &Resources(),
                                   Identified());
    engine.stepScript = {true, false, "Step lost.", 8};
    AutoTuneResults source = Identified();
    source.gains = engine.CalculateGains(source, 0.0, 0.0);
    engine.AnalyzeClosedLoop(source);
    EXPECT_EQ(subscriber.Events(), (std::vector<std::string>{"log excited", "error 8 Step lost."}));
    EXPECT_FALSE(engine.GetResults().closedLoopModel.denominator.empty());
    EXPECT_TRUE(engine.GetResults().measuredClosedLoopStep.empty());
}

TEST_F(CurrentLoopAutoTuneTest, AFailedLibraryCallReachesTheSubscriberWithCode102)
{
    RecordingSubscriber subscriber;
    FakeCurrentLoopAutoTune engine(&subscriber, CurrentLoopTestSettings(), {10.0, 2000.0, 50}, &Resources(), {});
    AutoTuneResults source;  // no plant
    source.gains.values[0] = 1.0;
    source.gains.values[1] = 100.0;
    engine.AnalyzeClosedLoop(source);
    const auto events = subscriber.Events();
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(events[0].rfind("error 102 ", 0), 0U) << events[0];
    EXPECT_EQ(engine.GetResults().gains.values[1], 100.0);
    EXPECT_THROW(engine.CalculateGains(source, 0.0, 0.0), std::runtime_error);
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
