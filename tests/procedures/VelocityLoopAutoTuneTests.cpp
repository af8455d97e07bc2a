// The velocity-loop engine end to end on the simulated drive: the open-loop
// run identifies the rotor's inertia and friction, the gains follow from
// them, the closed-loop analysis stores them and steps the closed loop; and
// the engine's own rules (the gains' drive form, the unlimited closed-loop
// sweep, the step amplitude, a model step that runs away, a failed step).

#include "control/TunedDrive.h"
#include "procedures/FakeTuneCommanders.h"
#include "procedures/ProceduresTestSupport.h"
#include "procedures/RecordingSubscriber.h"

#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/AutoTuneMachines.h"
#include "procedures/autotune/TuneDriveValues.h"
#include "procedures/autotune/VelocityLoopAutoTune.h"

#include "drivesim/motion/MotorParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace jov::motion::host::AutoTune {
namespace {

using testing::MotorFromText;

using testing::FakeStep;
using testing::FakeSweep;
using testing::RecordingSubscriber;
using testing::Script;

using testing::WaitUntil;

bool HasError(const std::vector<std::string>& events)
{
    return std::any_of(events.begin(), events.end(), [](const std::string& e) { return e.rfind("error", 0) == 0; });
}

// A tuned closed current loop as the velocity loop's inner loop: a PI whose
// integrator cancels the winding's pole closes a first-order loop (the
// simulated drive's factory tuning, 1250 Hz), sampled every 50 us.
TransferFunctionData TunedCurrentLoop(double bandwidth = 1250.0)
{
    const double sampleTime = 5e-5;
    const double k = std::tan(std::numbers::pi * bandwidth * sampleTime);
    const double g = k / (k + 1);
    return {{g, g}, {(k - 1) / (k + 1), 1.0}, sampleTime};
}

// A velocity plant as the identification gives it: gain K (raw velocity per
// ampere) and time constant tau, sampled at the 10 kHz velocity-loop rate.
TransferFunctionData VelocityPlant(double gain, double timeConstant)
{
    const double sampleTime = 1e-4;
    const double k = std::tan(sampleTime / (2 * timeConstant));
    const double g = gain * k / (k + 1);
    return {{g, g}, {(k - 1) / (k + 1), 1.0}, sampleTime};
}

// The velocity step in counts a second of the encoder (the default one: 65536 a revolution); the
// settings hold it, as the drive model does, in radians a second.
AutoTuneTestSettings VelocityLoopTestSettings(double velocityStep = 2e6, double countsPerRevolution = 65536)
{
    const double radiansPerCount = 2 * std::numbers::pi / countsPerRevolution;
    AutoTuneTestSettings settings;
    settings.busVoltage = 48.0;
    settings.maxAmplitude = 2.0;       // A
    settings.peakCurrentLimit = 15.0;  // A
    settings.velocity1 = velocityStep * radiansPerCount;
    settings.velocity2 = velocityStep / 2 * radiansPerCount;
    return settings;
}

// ---------------------------------------------------------------- rules

TEST(VelocityLoopAutoTuneRulesTest, TheLibrarysGainsCrossInTheDrivesFormAndBack)
{
    struct Case {
        double kdTerm;
        int protocolIndex;
        double integral;    // of the model's kp and a 20 Hz corner
        double derivative;  // the drive's derivative gain
    };
    // Per raw velocity unit (counts a 10 kHz cycle, 16 fraction bits): 6.5536 a count a second.
    const double rate = 10000.0;
    const double kp = 0.5;
    const double modelKp = kp * 6.5536;
    const double corner = 20.0;
    for (const Case& c :
         {Case{0.0, 22, corner, 0.0}, Case{0.5, 22, corner, 2.0}, Case{0.5, 21, modelKp * kTwoPi * corner, 2.0},
          Case{0.0, 21, modelKp * kTwoPi * corner, 0.0}}) {
        const AutoTuneDLL_VelocityLoopGains library{kp, corner, c.kdTerm, 0.25, 80.0};
        const LoopGains drive = VelocityLoopAutoTune::GainsToDrive(library, c.protocolIndex, rate);
        const std::array<double, 6> expected{modelKp, c.integral, c.derivative, 80.0, 0.25 * 6.5536, 0.0};
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(drive.values[i], expected[i], 1e-12 * std::abs(expected[i]))
                << "value " << i << ", " << c.kdTerm << " at " << c.protocolIndex;
        // The closed-loop model gets the library's terms back (a derivative gain of 0 as a term of 0).
        const LoopGains terms = VelocityLoopAutoTune::GainsFromDrive(drive, c.protocolIndex, rate);
        EXPECT_DOUBLE_EQ(terms.values[0], kp);
        EXPECT_DOUBLE_EQ(terms.values[1], corner);
        EXPECT_EQ(terms.values[2], c.kdTerm);
    }
    EXPECT_THROW(VelocityLoopAutoTune::GainsToDrive({kp, corner, 0.0, 0.25, 80.0}, 22, 0.0), std::runtime_error);
}

// An open-loop machine whose commanders are fakes.
class FakeVelocityMachine : public OpenLoopVelocity_AutoTuneSM {
public:
    FakeVelocityMachine(const FrequencySweepFrequenciesConfig& frequencies, const AutoTuneTestSettings& settings,
                        IAutoTuneSubscriber* subscriber, HostResources* drive, const AutoTuneResults& results)
        : OpenLoopVelocity_AutoTuneSM(frequencies, settings, subscriber, nullptr, drive, results)
    {}
    bool AreFaultsCleared() override { return true; }

protected:
    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override
    {
        return std::make_unique<FakeSweep>(Script{}, SweepCallbacks(), 0.5, SweepRecords{});
    }
    void AnalyzeData(const SweepRecords&, const std::vector<StepPoint>&) override {}
};

// The velocity-loop engine with fake machines and step commander; it notes
// what it handed them.
class FakeVelocityLoopAutoTune : public VelocityLoopAutoTune {
public:
    using VelocityLoopAutoTune::VelocityLoopAutoTune;
    ~FakeVelocityLoopAutoTune() override { StopForDestruction(); }

    Script stepScript;
    std::vector<StepPoint> step;
    std::vector<FrequencySweepFrequenciesConfig> machineFrequencies;
    double stepAmplitude = -1;

protected:
    std::unique_ptr<DataAcquisition::IDataAcquisition> CreateAcquisition() override { return nullptr; }
    std::unique_ptr<AutoTuneSM> CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                                      std::unique_ptr<DataAcquisition::IDataAcquisition>,
                                                      const AutoTuneResults& results) override
    {
        machineFrequencies.push_back(frequencies);
        return std::make_unique<FakeVelocityMachine>(frequencies, Settings(), Subscriber(), Drive(), results);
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

class VelocityLoopAutoTuneTest : public testing::DriveFixture {
protected:
    // A rotor of 10 ms time constant behind a tuned current loop, measured at 10 kHz.
    static constexpr double kPlantGain = 5000.0;
    static constexpr double kTimeConstant = 0.01;
    static constexpr double kStep = 100.0;

    AutoTuneResults Identified()
    {
        AutoTuneResults results;
        results.plantModel = VelocityPlant(kPlantGain, kTimeConstant);
        results.identifiedValue1 = kPlantGain;
        results.identifiedValue2 = kTimeConstant;
        results.measuredResponse = {{10.0, 0.0, 0.0}, {49.6, 0.0, 0.0}, {100.4, 0.0, 0.0}};
        return results;
    }
    // A measured step on the model's grid: 0.1 s at 10 kHz.
    static std::vector<StepPoint> MeasuredStep()
    {
        std::vector<StepPoint> points;
        for (int i = 0; i < 1000; ++i)
            points.push_back({i * 1e-4, i == 0 ? 0.0 : kStep, i == 0 ? 0.0 : kStep});
        return points;
    }
    std::unique_ptr<FakeVelocityLoopAutoTune> Engine(RecordingSubscriber& subscriber,
                                                     const AutoTuneTestSettings& settings = VelocityLoopTestSettings())
    {
        auto engine = std::make_unique<FakeVelocityLoopAutoTune>(
            &subscriber, settings, FrequencySweepFrequenciesConfig{5.0, 5000.0, 50},
            FrequencySweepFrequenciesConfig{2.0, 5000.0, 50}, &Resources(), TunedCurrentLoop(), Identified());
        engine->step = MeasuredStep();
        return engine;
    }
};

TEST_F(VelocityLoopAutoTuneTest, RunsSweepTheirOwnFrequenciesWithoutTheCurrentLoopsLimit)
{
    RecordingSubscriber subscriber;
    auto engine = Engine(subscriber);
    for (const std::int32_t mode : {1, 0}) {
        engine->SetRunMode(mode);
        engine->Start();
        ASSERT_TRUE(WaitUntil([&] { return engine->IsIdle(); }, std::chrono::seconds(300)));
    }
    ASSERT_EQ(engine->machineFrequencies.size(), 2U);
    EXPECT_EQ(engine->machineFrequencies[0].startFrequency, 5.0);
    EXPECT_EQ(engine->machineFrequencies[0].endFrequency, 5000.0) << "the closed loop is swept to 5000 Hz";
    EXPECT_EQ(engine->machineFrequencies[1].startFrequency, 2.0);
    EXPECT_EQ(engine->machineFrequencies[1].endFrequency, 5000.0);
    EXPECT_FALSE(HasError(subscriber.Events()));
}

TEST_F(VelocityLoopAutoTuneTest, TheAnalysisStoresTheGainsComparesTheStepAndStepsATenthOfTheVelocityValue)
{
    RecordingSubscriber subscriber;
    auto engine = Engine(subscriber);
    AutoTuneResults source = Identified();
    source.gains = engine->CalculateGains(source, 50.0, 0.7);
    EXPECT_GT(source.gains.values[0], 0.0);
    EXPECT_GT(source.gains.values[3], 0.0) << "a low-pass";
    // The library's per raw unit (counts a 10 kHz cycle, 16 fraction bits) becomes per count a second.
    EXPECT_DOUBLE_EQ(source.gains.values[4], 0.5 * kTimeConstant / kPlantGain * 6.5536)
        << "the acceleration feed-forward";
    EXPECT_FALSE(source.gains.closedLoop.denominator.empty());

    engine->AnalyzeClosedLoop(source);
    ASSERT_EQ(subscriber.Events().back(), "results") << ::testing::PrintToString(subscriber.Events());
    EXPECT_FALSE(HasError(subscriber.Events()));
    const AutoTuneResults& results = engine->GetResults();
    // A tenth of the velocity step, 200000 counts a second, in the working units (rev a second).
    const double step = 200000.0 / (4.0 * motion.hardware.encoderLines);
    EXPECT_NEAR(engine->stepAmplitude, step, 1e-12 * step);
    EXPECT_EQ(results.gains.values, source.gains.values);
    EXPECT_GT(results.bandwidth, 0.0);
    ASSERT_EQ(results.modelClosedLoopResponse.size(), 3U);
    EXPECT_EQ(results.modelClosedLoopResponse[1].frequency, 50.0);
    EXPECT_EQ(results.measuredClosedLoopStep.size(), engine->step.size());
    EXPECT_EQ(results.modelClosedLoopStep.size(), engine->step.size());
    // The gains went into the cache (the model's working copy), the velocity step's last value is the amplitude.
    const auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
    EXPECT_NEAR(model->GetControl().gainSet0.velocityGain1, source.gains.values[0], 1e-3 * source.gains.values[0]);

    RecordingSubscriber none;
    auto still = Engine(none, VelocityLoopTestSettings(0.0));
    still->AnalyzeClosedLoop(source);
    EXPECT_EQ(still->stepAmplitude, 0.0) << "no velocity step value, no step";
}

TEST_F(VelocityLoopAutoTuneTest, AModelStepThatRunsAwayIsDroppedAndTheMeasuredStepStillReported)
{
    RecordingSubscriber subscriber;
    auto engine = Engine(subscriber);
    AutoTuneResults source = Identified();
    source.gains.values = {0.01, 4000.0, 0.0, 200.0, 0.0, 0.0};  // an integrator far too fast: the model is unstable
    engine->AnalyzeClosedLoop(source);
    EXPECT_EQ(subscriber.Events(), (std::vector<std::string>{"log excited", "results"}));
    EXPECT_TRUE(engine->GetResults().modelClosedLoopStep.empty());
    EXPECT_EQ(engine->GetResults().measuredClosedLoopStep.size(), engine->step.size());
}

TEST_F(VelocityLoopAutoTuneTest, AFailedStepReportsItsCodeThenTheResultsWithTheNewModel)
{
    RecordingSubscriber subscriber;
    auto engine = Engine(subscriber);
    engine->stepScript = {true, false, "Step lost.", 100};
    AutoTuneResults source = Identified();
    source.gains = engine->CalculateGains(source, 50.0, 0.7);
    engine->AnalyzeClosedLoop(source);
    EXPECT_EQ(subscriber.Events(), (std::vector<std::string>{"log excited", "error 100 Step lost.", "results"}));
    EXPECT_FALSE(engine->GetResults().closedLoopModel.denominator.empty());
    EXPECT_TRUE(engine->GetResults().measuredClosedLoopStep.empty());

    // No plant: the library's failure, code 102, and no step.
    RecordingSubscriber failed;
    auto refused = Engine(failed);
    AutoTuneResults nothing;
    nothing.gains = source.gains;
    refused->AnalyzeClosedLoop(nothing);
    ASSERT_EQ(failed.Events().size(), 1U);
    EXPECT_EQ(failed.Events()[0].rfind("error 102 ", 0), 0U) << failed.Events()[0];
    EXPECT_EQ(refused->stepAmplitude, -1.0);
    EXPECT_THROW(refused->CalculateGains(nothing, 50.0, 0.7), std::runtime_error);
}

// ------------------------------------------------------------ end to end

// Two rotors with viscous friction and no Coulomb friction, whose corner
// (friction over inertia) the sweep spans; a fine encoder keeps the velocity
// feedback's quantisation small.
const std::string kLightRotor = motion::testing::kLightRotorMotor;
const std::string kHeavyRotor = "type = brushless\n"
                                "resistance = 2.5\n"
                                "inductance_d = 4e-3\n"
                                "inductance_q = 4e-3\n"
                                "torque_constant = 0.3\n"
                                "inertia = 1e-4\n"
                                "viscous_friction = 4e-3\n"
                                "encoder_lines = 65536\n"
                                "bus_voltage = 48\n";

const FrequencySweepFrequenciesConfig kVelocitySweep{2.0, 100.0, 12};

class VelocityLoopAutoTuneDriveTest : public testing::DriveFixture {
protected:
    explicit VelocityLoopAutoTuneDriveTest(const std::string& motor) : DriveFixture(true, MotorFromText(motor)) {}

    // Raw velocity feedback (counts per velocity-loop cycle, 16 fraction bits) per rad/s.
    double RawPerRadianPerSecond() const
    {
        const double countsPerRadian = 4.0 * motion.hardware.encoderLines / (2 * std::numbers::pi);
        return countsPerRadian / VelocityLoopRate() * 65536.0;
    }
    double VelocityLoopRate() const { return motion.hardware.currentLoopRate / motion.hardware.velocityLoopDivider; }
    AutoTuneTestSettings DriveSettings() const
    {
        return VelocityLoopTestSettings(2e6, 4.0 * motion.hardware.encoderLines);
    }
    double RunningVelocityGain()
    {
        return moving.Motion().With([](drivesim::MotionSimulation& drive) { return drive.Gains().velocityKp; });
    }

    // The open-loop run identifies the rotor's friction and inertia within 1 %,
    // gains follow for 30 Hz and damping 0.7, and the closed-loop analysis
    // stores them, which the drive's velocity loop then runs with, and steps
    // the closed loop. The analysis's results. `withoutLowPass` stores the
    // gains without the low-pass they carry (at 4 times the bandwidth), which
    // the engine's closed-loop model leaves out: with it the drive's step
    // overshoots by about a quarter.
    AutoTuneResults TunesTheVelocityLoop(bool withoutLowPass = false)
    {
        const drivesim::MotorParameters& motor = motion.motor;
        RecordingSubscriber subscriber;
        VelocityLoopAutoTune engine(&subscriber, DriveSettings(), kVelocitySweep, kVelocitySweep, &Resources(),
                                    TunedCurrentLoop(), {});
        engine.SetRunMode(0);
        engine.Start();
        EXPECT_TRUE(WaitUntil([&] { return engine.IsIdle(); }, std::chrono::seconds(300)));
        const auto events = subscriber.Events();
        EXPECT_FALSE(HasError(events)) << ::testing::PrintToString(events);
        EXPECT_EQ(events.back(), "results");
        const AutoTuneResults results = engine.GetResults();

        // Gain K = Kt / B (raw velocity per ampere) and time constant J / B.
        const double friction = motor.torqueConstant * RawPerRadianPerSecond() / results.identifiedValue1;
        const double inertia = results.identifiedValue2 * friction;
        EXPECT_NEAR(friction, motor.viscousFriction, 0.01 * motor.viscousFriction);
        EXPECT_NEAR(inertia, motor.inertia, 0.01 * motor.inertia);
        EXPECT_EQ(results.measuredResponse.size(), static_cast<std::size_t>(kVelocitySweep.count));
        EXPECT_EQ(results.modelResponse.size(), results.measuredResponse.size());
        EXPECT_TRUE(results.measuredStep.empty());

        AutoTuneResults source = results;
        source.gains = engine.CalculateGains(results, 30.0, 0.7);
        EXPECT_GT(source.gains.values[0], 0.0);
        EXPECT_GT(source.gains.values[1], 0.0);
        if (withoutLowPass)
            source.gains.values[3] = 5000;  // the gains manager stores no filter from 5000 Hz

        const double factoryGain = RunningVelocityGain();
        RecordingSubscriber analysis;
        VelocityLoopAutoTune checker(&analysis, DriveSettings(), kVelocitySweep, kVelocitySweep, &Resources(),
                                     TunedCurrentLoop(), results);
        checker.AnalyzeClosedLoop(source);
        const auto analysed = analysis.Events();
        EXPECT_FALSE(HasError(analysed)) << ::testing::PrintToString(analysed);
        EXPECT_EQ(analysed.back(), "results");
        const AutoTuneResults checked = checker.GetResults();
        EXPECT_GT(checked.bandwidth, 0.0);
        EXPECT_FALSE(checked.measuredClosedLoopStep.empty());
        EXPECT_FALSE(checked.modelClosedLoopStep.empty());
        // The proportional gain in the drive's word: current-scale fractions per count a cycle.
        const double stored = source.gains.values[0] * VelocityLoopRate() / motion.hardware.currentScale;
        EXPECT_NE(RunningVelocityGain(), factoryGain);
        EXPECT_NEAR(RunningVelocityGain(), stored, 0.1 * stored);
        EXPECT_FALSE(BridgeEnabled());
        return checked;
    }

    // The closed loop on the drive as the model has it: a rise time within
    // 15 % of the model's read as the drive's feedback reads, and no overshoot
    // beyond the model's and one step of the drive's velocity feedback (one
    // count a velocity-loop cycle, a twentieth of this step), which the
    // feedback dithers by once settled.
    //
    // The feedback's counts make the measured rise time jump: StepRiseTime
    // takes the first reading above 90 % of the last one, and with the last at
    // 20 counts that is the first reading of 19 counts, which comes anywhere
    // from when the velocity passes 18 counts to when it reaches 19, as the
    // encoder stood between two counts when the step began. Near 90 % the step
    // rises slowly: the two lie 3 to 4 ms apart, a third of the rise time.
    void MeetsTheModel(const AutoTuneResults& checked) const
    {
        const std::vector<StepPoint>& measured = checked.measuredClosedLoopStep;
        const std::vector<StepPoint>& model = checked.modelClosedLoopStep;
        ASSERT_FALSE(measured.empty());
        ASSERT_FALSE(model.empty());
        const double feedbackStep = VelocityLoopRate();  // counts a second
        const auto [shortest, longest] = RiseReadInCounts(model, measured.back().output, feedbackStep);
        const double rise = StepRiseTime(measured);
        EXPECT_GE(rise, 0.85 * shortest) << "the model's shortest rise read in counts: " << shortest;
        EXPECT_LE(rise, 1.15 * longest) << "the model's longest rise read in counts: " << longest;
        const double modelOvershoot = std::max(0.0, StepOvershoot(model));
        EXPECT_LE(StepOvershoot(measured), modelOvershoot + feedbackStep);
    }

    // The first time the step's output lies above the level (its last time when it never does).
    static double Crossing(const std::vector<StepPoint>& step, double level)
    {
        const auto above = std::find_if(step.begin(), step.end(), [&](const StepPoint& p) { return p.output > level; });
        return above != step.end() ? above->time : step.back().time;
    }

    // The shortest and longest 10 % to 90 % rise StepRiseTime can find in the
    // model's step read in whole counts of `count`, the levels taken from the
    // last reading `final`: the first reading above a level is the next count
    // above it, seen from when the velocity passes the count below that one.
    static std::pair<double, double> RiseReadInCounts(const std::vector<StepPoint>& model, double final, double count)
    {
        const auto readingAbove = [&](double level) {
            const double next = (std::floor(level / count) + 1) * count;
            return std::pair{Crossing(model, next - count), Crossing(model, next)};
        };
        const auto [low10, high10] = readingAbove(0.1 * final);
        const auto [low90, high90] = readingAbove(0.9 * final);
        return {low90 - high10, high90 - low10};
    }
};

class LightRotorTest : public VelocityLoopAutoTuneDriveTest {
protected:
    LightRotorTest() : VelocityLoopAutoTuneDriveTest(kLightRotor) {}
};
class HeavyRotorTest : public VelocityLoopAutoTuneDriveTest {
protected:
    HeavyRotorTest() : VelocityLoopAutoTuneDriveTest(kHeavyRotor) {}
};

TEST_F(LightRotorTest, TheVelocityLoopEngineIdentifiesTheRotorAndStepsTheClosedLoop)
{
    TunesTheVelocityLoop();
}

TEST_F(HeavyRotorTest, TheVelocityLoopEngineIdentifiesTheRotorAndStepsTheClosedLoop)
{
    TunesTheVelocityLoop();
}

TEST_F(HeavyRotorTest, TheTunedClosedLoopStepMeetsTheModel)
{
    MeetsTheModel(TunesTheVelocityLoop(true));
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
