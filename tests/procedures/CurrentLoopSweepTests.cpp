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

constexpr std::uint16_t kModeConfiguration = 0x20D1;

drivesim::SimulationSettings BlockedRotor()
{
    drivesim::SimulationSettings settings;
    settings.motor.rotorLocked = true;
    return settings;
}

// What the commanders report, taken on their task and read on the test's thread.
class Reports {
public:
    CommanderCallbacks Callbacks()
    {
        return {[this](const std::string& line) {
                    std::lock_guard guard(lock_);
                    log_.push_back(line);
                },
                [this](int percent) {
                    std::lock_guard guard(lock_);
                    progress_.push_back(percent);
                }};
    }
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

// The complex amplitude of a sine of angular frequency w in samples (time, value), by least squares with an offset.
std::complex<double> Phasor(const std::vector<std::pair<double, double>>& samples, double w)
{
    double m[3][4] = {};
    for (const auto& [t, y] : samples) {
        const double basis[3] = {1.0, std::cos(w * t), std::sin(w * t)};
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
            m[r][3] += basis[r] * y;
        }
    }
    for (int p = 0; p < 3; ++p)
        for (int r = 0; r < 3; ++r)
            if (r != p) {
                const double factor = m[r][p] / m[p][p];
                for (int c = p; c < 4; ++c)
                    m[r][c] -= factor * m[p][c];
            }
    return {m[1][3] / m[1][1], -m[2][3] / m[2][2]};
}

class CurrentLoopSweepTest : public testing::DriveFixture {
protected:
    CurrentLoopSweepTest() : DriveFixture(true, BlockedRotor()) {}

    void SetUp() override
    {
        DriveFixture::SetUp();
        daq::CreateDataAcquisition(acquisition, daq::IDataAcquisition::kDrive, &Resources());
        settings.busVoltage = motion.hardware.busVoltage;
        settings.maxAmplitude = 2.0;
        settings.peakCurrentLimit = 15.0;
    }
    void TearDown() override
    {
        acquisition.reset();
        DriveFixture::TearDown();
    }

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
        bool operator==(const DriveState&) const = default;
    };
    DriveState State() { return {DriveGains(), RunningCurrentGains(), DriveMode()}; }

    // The blocked winding as the drive samples it: the RL solution between
    // samples with the voltage held for a cycle, one cycle late.
    std::complex<double> Winding(double frequency) const
    {
        const double period = 1 / motion.hardware.currentLoopRate;
        const double a = std::exp(-motion.motor.resistance * period / motion.motor.inductanceQ);
        const double b = (1 - a) / motion.motor.resistance;
        const std::complex<double> delay = std::polar(1.0, -2 * std::numbers::pi * frequency * period);
        return b * delay / (1.0 - a * delay);
    }

    std::unique_ptr<daq::IDataAcquisition> acquisition;
    AutoTuneTestSettings settings;
    Reports reports;
};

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
    for (const auto& [frequency, points] : sweep.GetData()) {
        // Each capture starts its own time axis.
        std::vector<std::pair<double, double>> voltage;
        std::vector<std::pair<double, double>> current;
        const auto compare = [&] {
            if (voltage.size() < 100)
                return;
            const double w = 2 * std::numbers::pi * frequency;
            const std::complex<double> measured = Phasor(current, w) / Phasor(voltage, w);
            EXPECT_NEAR(std::abs(measured) / std::abs(Winding(frequency)), 1, 0.01) << frequency << " Hz";
        };
        for (std::size_t k = 0; k < points.size(); ++k) {
            if (k > 0 && points[k].time <= points[k - 1].time) {
                compare();
                voltage.clear();
                current.clear();
            }
            voltage.emplace_back(points[k].time, points[k].input);
            current.emplace_back(points[k].time, points[k].output);
        }
        compare();
    }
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
    while (!reports.Logged("Current Measured during amplitude estimation = ")) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline);
        std::this_thread::sleep_for(5ms);
    }
    EXPECT_NE(RunningCurrentGains(), before.loopGains) << "the estimation holds the current with gains of its own";
    sweep.Stop();
    EXPECT_FALSE(sweep.HasFailed()) << sweep.GetErrorMessage();
    EXPECT_DOUBLE_EQ(sweep.GetInitialAmplitude(), 0);
    EXPECT_TRUE(sweep.GetData().empty());
    EXPECT_EQ(reports.Log().back(), "Frequency Sweep Complete.");
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(BridgeEnabled());
}

TEST_F(CurrentLoopSweepTest, AFaultAtAStepOfTheRunFailsItAndLeavesTheDrivesGainsAndModeAsTheyWere)
{
    struct Fault {
        const char* step;
        std::uint16_t index;
        int nth;
    };
    const std::vector<Fault> faults{
        {"saving the test's gains", 0x2034, 1},     {"opening the current loop", 0x2034, 4},
        {"starting the test generator", 0x20C1, 3}, {"stopping the test generator", 0x20C1, 6},
        {"the commutation commander", 0x20F0, 2},   {"giving the gains back", 0x2034, 8},
    };
    const DriveState before = State();
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.step);
        Reports run;
        OpenLoopCurrent_FrequencySweepCommander sweep(settings, run.Callbacks(), {200, 400, 2}, &Resources(), Link(),
                                                      acquisition.get());
        refusing.Arm(fault.nth, fault.index);
        RunToEnd(sweep);
        refusing.Disarm();
        EXPECT_TRUE(refusing.Refused());
        EXPECT_TRUE(sweep.HasFailed()) << "a run whose drive refused a step reports no success";
        EXPECT_EQ(run.Log().back(), "Frequency Sweep Complete.");
        EXPECT_EQ(State(), before);
        EXPECT_FALSE(BridgeEnabled());
    }
}

TEST_F(CurrentLoopSweepTest, ARefusedTestModeFailsTheSweepWithCode5)
{
    const DriveState before = State();
    // The drive refuses one selection of a supervisor after the other until the test mode's is the one refused.
    bool refusedTestMode = false;
    for (int nth = 1; nth <= 6 && !refusedTestMode; ++nth) {
        Reports run;
        ClosedLoopCurrent_FrequencySweepCommander sweep(settings, run.Callbacks(), {200, 400, 2}, &Resources(), Link(),
                                                        acquisition.get());
        refusing.Arm(nth, kModeConfiguration);
        RunToEnd(sweep);
        refusing.Disarm();
        SCOPED_TRACE(sweep.GetErrorMessage());
        refusedTestMode = sweep.GetErrorMessage() == "Failed to transition to Open Loop Test mode.";
        if (refusedTestMode) {
            EXPECT_TRUE(sweep.HasFailed());
            EXPECT_EQ(sweep.GetErrorCode(), 5);
            EXPECT_TRUE(sweep.GetData().empty());
        }
        EXPECT_EQ(State(), before);
        EXPECT_FALSE(BridgeEnabled());
    }
    EXPECT_TRUE(refusedTestMode);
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
    EXPECT_NEAR(points.back().output, volts / motion.motor.resistance, 0.05);
    // 10 % to 90 % of a first-order step: L / R ln 9, to within one sample.
    const double tau = motion.motor.inductanceQ / motion.motor.resistance;
    const double sample = points[1].time - points[0].time;
    EXPECT_NEAR(StepRiseTime(points), tau * std::log(9.0), sample);
    EXPECT_EQ(State(), before);
    EXPECT_FALSE(BridgeEnabled());
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
