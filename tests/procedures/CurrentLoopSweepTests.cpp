// The current loop's sweep and step commanders on a simulated drive whose
// rotor is blocked, running in real time: what they record is the winding's
// response as the drive samples it, and the drive keeps its own gains, mode
// and a disabled bridge after every run, also when a step of the run fails.

#include "procedures/ProceduresTestSupport.h"

#include "daq/acquisition/IDataAcquisition.h"
#include "procedures/autotune/AutoTuneBase.h"
#include "procedures/autotune/CurrentLoopSweepCommanders.h"
#include "procedures/autotune/StepResponseCommander.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <mutex>
#include <numbers>
#include <thread>

namespace jov::motion::host::AutoTune {
namespace {

namespace daq = DataAcquisition;
using namespace std::chrono_literals;

// With the rotor locked the winding is a plain resistance and inductance. The models below have no
// term for speed, so they only match the drive with this setting.
drivesim::SimulationSettings BlockedRotor()
{
    drivesim::SimulationSettings settings;
    settings.motor.rotorLocked = true;
    return settings;
}

// What the commanders report, taken on their task and read on the test's thread.
class Reports {
public:
    // The callbacks hold a pointer to this object, so a Reports must outlive the commander that
    // was given them. That is why the tests declare it before the sweep. The third callback stays
    // empty.
    CommanderCallbacks Callbacks()
    {
        return {[this](const std::string& line) {
                    std::lock_guard guard(lock_);
                    log_.push_back(line);
                },
                [this](int percent) {
                    std::lock_guard guard(lock_);
                    progress_.push_back(percent);
                },
                {}};
    }
    // The list is returned as a copy made under the lock, so a test can look at it while the
    // commander is still adding lines.
    std::vector<std::string> Log()
    {
        std::lock_guard guard(lock_);
        return log_;
    }
    std::vector<int> Progress()
    {
        std::lock_guard guard(lock_);
        return progress_;
    }
    // Matching by prefix lets a test name a line that ends in a measured number. It is also usable
    // during a run, as the wait in the stop test does.
    bool Logged(const std::string& prefix)
    {
        std::lock_guard guard(lock_);
        return std::any_of(log_.begin(), log_.end(), [&](const std::string& line) { return line.starts_with(prefix); });
    }

private:
    std::mutex lock_;
    std::vector<std::string> log_;
    std::vector<int> progress_;
};

class CurrentLoopSweepTest : public testing::DriveFixture {
protected:
    CurrentLoopSweepTest() : DriveFixture(true, BlockedRotor()) {}

    // The acquisition is built on Resources(), so it is created after the base's SetUp. For the
    // same reason TearDown releases it before the base's TearDown runs.
    void SetUp() override
    {
        DriveFixture::SetUp();
        daq::CreateDataAcquisition(acquisition, daq::IDataAcquisition::kDrive, &Resources());
        settings.busVoltage = motion.hardware.busVoltage;
        // A current in amperes: the open-loop test below multiplies it by the winding's resistance
        // to get the voltage it expects.
        settings.maxAmplitude = 2.0;
        settings.peakCurrentLimit = 15.0;
    }
    void TearDown() override
    {
        acquisition.reset();
        DriveFixture::TearDown();
    }

    // Starts the commander and polls it until it is idle. The deadline only keeps a hung run from
    // blocking the suite. The function returns void because ASSERT_LT needs that, and a failed
    // assertion leaves this helper, not the test that called it.
    template <class Commander>
    static void RunToEnd(Commander& commander)
    {
        commander.Start();
        const auto deadline = std::chrono::steady_clock::now() + 180s;
        while (commander.IsBusy()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the commander never ended";
            std::this_thread::sleep_for(20ms);
        }
    }
    // What the drive holds and runs with that a tuning run must give back.
    struct DriveState {
        std::vector<std::vector<std::uint8_t>> testGains;
        std::pair<double, double> loopGains;
        int mode;
        // The comparison is exact, also for the two doubles: gains that were given back must read
        // the same as before, not merely close.
        bool operator==(const DriveState&) const = default;
    };
    // Reads all three parts from the drive at the time of the call. Tests take one before the run
    // and compare it with a new one after it.
    DriveState State() { return {DriveGains(), RunningCurrentGains(), DriveMode()}; }

    // The blocked winding as the drive samples it: the RL solution between
    // samples with the voltage held for a cycle, one cycle late.
    std::complex<double> Winding(double frequency) const
    {
        const double period = 1 / motion.hardware.currentLoopRate;
        // The share of the current that is left after one cycle with no voltage, exp(-R T / L).
        const double a = std::exp(-motion.motor.resistance * period / motion.motor.inductanceQ);
        // Chosen so that a held voltage settles at b / (1 - a) = 1 / R, which is Ohm's law for the
        // blocked winding.
        const double b = (1 - a) / motion.motor.resistance;
        // One cycle of delay at this frequency, as a unit phasor.
        const std::complex<double> delay = std::polar(1.0, -2 * std::numbers::pi * frequency * period);
        // The response of i[k+1] = a i[k] + b v[k]. At 0 Hz the delay is 1 and the result is 1 /
        // R. ClosedLoopStep runs the same recursion in time, so the two must be changed together.
        return b * delay / (1.0 - a * delay);
    }

    // The drive's own current loop closed around the blocked winding: its PI
    // law, with the gain and integrator corner it runs, on the sampled winding.
    struct CurrentLoop {
        double volts;   // proportional gain, V/A
        double corner;  // integrator corner, radians a cycle
    };
    // Turns the gain the drive runs into volts per ampere by way of the bus voltage and the
    // current scale. The corner is taken over as it is. Call it before a run, while the drive
    // still holds its own gains.
    CurrentLoop RunningLoop()
    {
        const auto [gain, cutoff] = RunningCurrentGains();
        return {gain * motion.hardware.busVoltage / motion.hardware.currentScale, cutoff};
    }
    std::complex<double> ClosedLoop(const CurrentLoop& loop, double frequency) const
    {
        const std::complex<double> delay =
            std::polar(1.0, -2 * std::numbers::pi * frequency / motion.hardware.currentLoopRate);
        // The integrator term 1 / (1 - delay) includes the error of the present cycle, as
        // ClosedLoopStep does when it adds to the integral before using it. The frequency must not
        // be 0, where the divisor vanishes.
        const std::complex<double> open = loop.volts * (1.0 + loop.corner / (1.0 - delay)) * Winding(frequency);
        return open / (1.0 + open);
    }
    // Its response to a step of the target from rest, one value a cycle from
    // the cycle that first sees the new target.
    std::vector<double> ClosedLoopStep(const CurrentLoop& loop, double amps, int cycles) const
    {
        const double period = 1 / motion.hardware.currentLoopRate;
        const double a = std::exp(-motion.motor.resistance * period / motion.motor.inductanceQ);
        const double b = (1 - a) / motion.motor.resistance;
        // The largest voltage the model applies, the bus voltage over the square root of 3. A 48 V
        // bus would give about 27.7 V.
        const double limit = motion.hardware.busVoltage / std::sqrt(3.0);
        double current = 0;
        double integral = 0;
        std::vector<double> samples;
        for (int k = 0; k < cycles; ++k) {
            // The sample is stored before the current is advanced, so the first value is 0, the
            // current at rest in the cycle that first sees the target.
            samples.push_back(current);
            const double error = amps - current;
            const double next = integral + loop.volts * loop.corner * error;
            double volts = loop.volts * error + next;
            // At the voltage limit the output is clamped and the new integral is dropped, so the
            // integrator does not wind up during the rise. Keeping it would make the predicted
            // current overshoot more than the loop's law allows.
            if (std::fabs(volts) > limit)
                volts = std::copysign(limit, volts);
            else
                integral = next;
            // The voltage of this cycle shows in the sample of the next one, which is the one
            // cycle of delay in Winding.
            current = a * current + b * volts;
        }
        return samples;
    }

    std::unique_ptr<daq::IDataAcquisition> acquisition;
    AutoTuneTestSettings settings;
    Reports reports;
};

// The frequency the drive's waveform generator runs at for a requested one:
// its period is a whole number of 100 us.
double WaveFrequency(double requested)
{
    // For 271.4 Hz the period is 36.8 units, rounded to 37, so the wave runs at 270.3 Hz. 2000 Hz
    // is exactly 5 units and stays as it is.
    return 1e4 / std::round(1e4 / requested);
}

TEST_F(CurrentLoopSweepTest, TheOpenLoopSweepRecordsTheWindingsResponseAndGivesTheDriveBackItsGains)
{
    const DriveState before = State();
    OpenLoopCurrent_FrequencySweepCommander sweep(settings, reports.Callbacks(), {50, 1600, 4}, &Resources(), Link(),
                                                  acquisition.get());
    RunToEnd(sweep);
    ASSERT_FALSE(sweep.HasFailed()) << sweep.GetErrorCode() << " " << sweep.GetErrorMessage();
    // The voltage that holds the test current through the winding's resistance.
    EXPECT_NEAR(sweep.GetInitialAmplitude(), settings.maxAmplitude * motion.motor.resistance, 0.3);
    ASSERT_EQ(sweep.GetData().size(), 4u);
    // One entry for each of the four frequencies, which are spaced evenly on a logarithmic scale.
    // An entry can hold more than one capture in a row, so each is cut out and compared by itself.
    for (const auto& [frequency, points] : sweep.GetData()) {
        // Each capture starts its own time axis.
        std::vector<std::pair<double, double>> voltage;
        std::vector<std::pair<double, double>> current;
        // Compares the capture gathered so far and passes over one of fewer than 100 points. The
        // structured binding is captured as a copy under its own name.
        const auto compare = [&, frequency = frequency] {
            if (voltage.size() < 100)
                return;
            // The requested frequency is used as it is. Only the closed-loop sweep has to go
            // through WaveFrequency.
            const double w = 2 * std::numbers::pi * frequency;
            // Dividing the two phasors cancels the amplitude and the starting phase of the
            // excitation, so only the winding's response is left. The check below is on its
            // magnitude alone.
            const std::complex<double> measured = testing::Phasor(current, w) / testing::Phasor(voltage, w);
            EXPECT_NEAR(std::abs(measured) / std::abs(Winding(frequency)), 1, 0.01) << frequency << " Hz";
        };
        for (std::size_t k = 0; k < points.size(); ++k) {
            // A time that does not advance marks the start of the next capture. The finished one
            // is compared and then cleared, so that two time axes never mix in one phasor.
            if (k > 0 && points[k].time <= points[k - 1].time) {
                compare();
                voltage.clear();
                current.clear();
            }
            voltage.emplace_back(points[k].time, points[k].input);
            current.emplace_back(points[k].time, points[k].output);
        }
        // No later capture follows the last one to trigger its comparison, so it is made here.
        compare();
    }
    // The sweep starts at 10 and shares the other 90 among four frequencies, 22.5 each: 32.5 is
    // reported as 33, then 55, 77.5 as 78, and 100. The second 100 comes from the end of the
    // sweep.
    EXPECT_EQ(reports.Progress(), (std::vector<int>{10, 33, 55, 78, 100, 100}));
    EXPECT_TRUE(reports.Logged("Current Measured during amplitude estimation = "));
    EXPECT_TRUE(reports.Logged("Calculated Coherency for Frequency 50 Hz, to be "));
    EXPECT_EQ(reports.Log().back(), "Frequency Sweep Complete.");
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(BridgeEnabled());
}

TEST_F(CurrentLoopSweepTest, AStopDuringTheAmplitudeEstimationStillGivesTheDriveBackItsGains)
{
    const DriveState before = State();
    OpenLoopCurrent_FrequencySweepCommander sweep(settings, reports.Callbacks(), {50, 1600, 4}, &Resources(), Link(),
                                                  acquisition.get());
    sweep.Start();
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    // This line is logged while the amplitude is being estimated, so waiting for it makes the stop
    // fall inside that phase.
    while (!reports.Logged("Current Measured during amplitude estimation = ")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(5ms);
    }
    // Shows that the gains really were replaced when the stop came. Without this the comparison
    // with the earlier state at the end would prove little.
    EXPECT_NE(RunningCurrentGains(), before.loopGains) << "the estimation holds the current with gains of its own";
    // The checks below follow with no further wait, so they rely on the run being over when Stop
    // returns.
    sweep.Stop();
    EXPECT_FALSE(sweep.HasFailed()) << sweep.GetErrorMessage();
    // The estimation never finished, so no amplitude was set and no frequency was recorded.
    EXPECT_DOUBLE_EQ(sweep.GetInitialAmplitude(), 0);
    EXPECT_TRUE(sweep.GetData().empty());
    EXPECT_EQ(reports.Log().back(), "Frequency Sweep Complete.");
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(BridgeEnabled());
}

TEST_F(CurrentLoopSweepTest, AFaultAtAStepOfTheRunFailsItAndLeavesTheDrivesGainsAndModeAsTheyWere)
{
    // One refusal: the nth access to the drive object with this index, counted from 1.
    struct Fault {
        const char* step;
        std::uint16_t index;
        int nth;
    };
    // The counts follow the order in which the commander accesses each object. When a procedure
    // gains or loses an access to one of them, the numbers here must be counted again, or a case
    // no longer hits the step it names.
    const std::vector<Fault> faults{
        {"saving the test's gains", 0x2034, 1},     {"opening the current loop", 0x2034, 4},
        {"starting the test generator", 0x20C1, 3}, {"stopping the test generator", 0x20C1, 6},
        {"the commutation commander", 0x20F0, 2},   {"giving the gains back", 0x2034, 8},
    };
    const DriveState before = State();
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.step);
        // A log for this run alone, so that its last line cannot come from the run before.
        Reports run;
        OpenLoopCurrent_FrequencySweepCommander sweep(settings, run.Callbacks(), {200, 400, 2}, &Resources(), Link(),
                                                      acquisition.get());
        // Armed after the commander is built, so the count starts with the run. It is disarmed
        // before State() reads the drive, so the check itself is not refused.
        refusing.Arm(fault.nth, fault.index);
        RunToEnd(sweep);
        refusing.Disarm();
        // Proves that the run got as far as the access the case is about.
        EXPECT_TRUE(refusing.Refused());
        EXPECT_TRUE(sweep.HasFailed()) << "a run whose drive refused a step reports no success";
        EXPECT_EQ(run.Log().back(), "Frequency Sweep Complete.");
        EXPECT_EQ(State(), before);
        EXPECT_FALSE(BridgeEnabled());
    }
}

TEST_F(CurrentLoopSweepTest, ATestModeTheDriveCannotEnterFailsTheSweepWithCode3)
{
    // The drive runs its waveform generator: it cannot go to the open-loop test from there.
    constexpr int kWaveformGenerator = 1;
    ASSERT_TRUE(Link()->GetModeController().SelectSupervisor({0, 1, 1, 0, 1}, kWaveformGenerator));
    ASSERT_EQ(DriveMode(), kWaveformGenerator);
    // Taken after the mode was changed, so the sweep has to leave the drive in the waveform
    // generator mode and not in the one the fixture started with.
    const DriveState before = State();
    ClosedLoopCurrent_FrequencySweepCommander sweep(settings, reports.Callbacks(), {200, 400, 2}, &Resources(), Link(),
                                                    acquisition.get());
    RunToEnd(sweep);
    EXPECT_TRUE(sweep.HasFailed());
    EXPECT_EQ(sweep.GetErrorCode(), 3);
    EXPECT_EQ(sweep.GetErrorMessage(), "Cannot transition to Open Loop Test mode when Waveform Generator Mode.");
    EXPECT_TRUE(sweep.GetData().empty());
    EXPECT_EQ(reports.Log().back(), "Frequency Sweep Complete.");
    // A failed sweep also finishes its progress and its log, so a listener can tell that it is
    // over.
    EXPECT_EQ(reports.Progress().back(), 100);
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(BridgeEnabled());
}

TEST_F(CurrentLoopSweepTest, TheOpenLoopStepRisesAsTheWindingDoes)
{
    const DriveState before = State();
    const double volts = 4.0;
    OpenLoopCurrent_StepResponseCommander step(settings, reports.Callbacks(), volts, acquisition.get(), &Resources(),
                                               Link());
    RunToEnd(step);
    ASSERT_FALSE(step.HasFailed()) << step.GetErrorCode() << " " << step.GetErrorMessage();
    const std::vector<StepPoint>& points = step.GetData();
    ASSERT_GT(points.size(), 100u);
    EXPECT_NEAR(points.back().input, volts, 0.05);
    // By the end of the record the exponential has settled, and the current is the voltage over
    // the resistance.
    EXPECT_NEAR(points.back().output, volts / motion.motor.resistance, 0.05);
    // 10 % to 90 % of a first-order step: L / R ln 9, to within one sample.
    const double tau = motion.motor.inductanceQ / motion.motor.resistance;
    const double sample = points[1].time - points[0].time;
    // The exponential passes 10 % at tau ln(10/9) and 90 % at tau ln 10. The difference is tau ln
    // 9, about 2.2 tau, whatever the height of the step.
    EXPECT_NEAR(StepRiseTime(points), tau * std::log(9.0), sample);
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(BridgeEnabled());
}

TEST_F(CurrentLoopSweepTest, TheClosedLoopSweepRecordsTheDrivesClosedCurrentLoop)
{
    const DriveState before = State();
    // Read before the run, so the model is built from the gains the drive had on its own.
    const CurrentLoop loop = RunningLoop();
    // Up to a tenth of the loop rate.
    ClosedLoopCurrent_FrequencySweepCommander sweep(settings, reports.Callbacks(), {100, 2000, 4}, &Resources(), Link(),
                                                    acquisition.get());
    RunToEnd(sweep);
    ASSERT_FALSE(sweep.HasFailed()) << sweep.GetErrorCode() << " " << sweep.GetErrorMessage();
    // The search raises the amplitude in tenths of the largest until it reaches it.
    EXPECT_NEAR(sweep.GetInitialAmplitude(), settings.maxAmplitude, 0.2);
    ASSERT_EQ(sweep.GetData().size(), 4u);
    for (const auto& [frequency, points] : sweep.GetData()) {
        ASSERT_GT(points.size(), 100u) << frequency << " Hz";
        std::vector<std::pair<double, double>> target;
        std::vector<std::pair<double, double>> current;
        for (const Data_OpenLoopDataPoint& point : points) {
            target.emplace_back(point.time, point.input);
            current.emplace_back(point.time, point.output);
        }
        // Phasor and model both need the frequency the generator really ran at. Taken at the
        // requested one, the wave would drift against the reference along the record.
        const double wave = WaveFrequency(frequency);
        const double w = 2 * std::numbers::pi * wave;
        const std::complex<double> measured = testing::Phasor(current, w) / testing::Phasor(target, w);
        const std::complex<double> model = ClosedLoop(loop, wave);
        EXPECT_NEAR(std::abs(measured) / std::abs(model), 1, 0.01) << frequency << " Hz";
        // The angle is taken from the quotient, so it stays near 0 even where the two phases lie
        // on either side of half a turn. 0.02 rad is a little over 1 degree.
        EXPECT_NEAR(std::arg(measured / model), 0, 0.02) << frequency << " Hz";
    }
    EXPECT_TRUE(reports.Logged("Calculated an initial open loop amplitude of "));
    EXPECT_EQ(reports.Log().back(), "Frequency Sweep Complete.");
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(BridgeEnabled());
}

TEST_F(CurrentLoopSweepTest, TheClosedLoopStepFollowsTheDrivesCurrentLoop)
{
    const DriveState before = State();
    const CurrentLoop loop = RunningLoop();
    const double amps = 2.0;
    ClosedLoopCurrent_StepResponseCommander step(settings, reports.Callbacks(), amps, acquisition.get(), &Resources(),
                                                 Link());
    RunToEnd(step);
    ASSERT_FALSE(step.HasFailed()) << step.GetErrorCode() << " " << step.GetErrorMessage();
    const std::vector<StepPoint>& points = step.GetData();
    // The record can begin before the step. The first sample with the target above half its height
    // is where the model's cycle 0 belongs.
    const auto first =
        std::find_if(points.begin(), points.end(), [&](const StepPoint& p) { return p.input > amps / 2; });
    ASSERT_NE(first, points.end()) << "the target never stepped";
    // The record has one sample for each cycle of the loop, so sample k after the step is compared
    // with cycle k of the model.
    const auto cycles = static_cast<int>(points.end() - first);
    ASSERT_GT(cycles, 100);
    EXPECT_NEAR(points.back().input, amps, 1e-3);
    EXPECT_NEAR(points.back().output, amps, 0.01 * amps);
    // Every sample of the record's 50 us grid as the loop's law predicts, within 1 % of the step.
    const std::vector<double> predicted = ClosedLoopStep(loop, amps, cycles);
    for (int k = 0; k < cycles; ++k)
        ASSERT_NEAR(first[k].output, predicted[static_cast<std::size_t>(k)], 0.01 * amps) << "sample " << k;
    // The model gets the time stamps of the record itself. The two rise times can then be compared
    // for equality, with no tolerance for the sampling grid.
    std::vector<StepPoint> model;
    for (int k = 0; k < cycles; ++k)
        model.push_back({first[k].time, amps, predicted[static_cast<std::size_t>(k)]});
    EXPECT_EQ(StepRiseTime({first, points.end()}), StepRiseTime(model));
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(BridgeEnabled());
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
