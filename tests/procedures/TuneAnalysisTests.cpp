// The machines' analyses on records of the simulated drive's motor model: the
// identified current-loop plant gives back the winding's resistance and
// inductance, the model responses sit at the measured frequencies and times,
// and the closed-loop analysis keeps the measurement.

#include "procedures/autotune/TuneAnalysis.h"

#include "drivesim/motion/MotorModel.h"
#include "drivesim/motion/MotorParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace jov::motion::host::AutoTune {
namespace {

constexpr double kLoopRate = 20000.0;  // Hz

// A stepped sine through the locked motor's torque-axis winding, as the
// drive's open-loop current test applies it: each cycle's voltage is held for
// the cycle and the current is sampled at the cycle's start. About two hundred
// samples a period, 4096 samples a frequency.
SweepRecords WindingSweep(const drivesim::MotorParameters& motor, double volts, double start, double end, int count)
{
    SweepRecords sweep;
    const double period = 1.0 / kLoopRate;
    for (int i = 0; i < count; ++i) {
        const double frequency =
            std::pow(10.0, std::log10(start) + i * (std::log10(end) - std::log10(start)) / (count - 1));
        const int every = std::max(1, static_cast<int>(kLoopRate / frequency / 200.0));
        const int settle = 2000;
        drivesim::MotorModel model(motor);
        std::vector<Data_OpenLoopDataPoint> points;
        for (int cycle = 0; points.size() < 4096; ++cycle) {
            const double voltage = volts * std::sin(2.0 * std::numbers::pi * frequency * cycle * period);
            if (cycle >= settle && (cycle - settle) % every == 0)
                points.push_back({(cycle - settle) * period, voltage, model.State().iq});
            model.Step(0.0, voltage, period);
        }
        sweep[frequency] = std::move(points);
    }
    return sweep;
}

drivesim::MotorParameters MotorParametersOf(const std::string& text)
{
    std::istringstream file(text);
    return drivesim::ReadMotorFile(file, "motor").motor;
}

struct Winding {
    double resistance;
    double inductance;
};

// The winding an identified plant describes: the inverse of its gain at DC
// (amperes per volt) and the time constant of its slower pole.
Winding WindingOf(const TransferFunctionData& plant)
{
    double numerator = 0;
    double denominator = 0;
    for (const double c : plant.numerator)
        numerator += c;
    for (const double c : plant.denominator)
        denominator += c;
    const double resistance = denominator / numerator;
    // Ascending powers of z: d0 + d1 z + d2 z^2.
    const double d0 = plant.denominator.at(0);
    const double d1 = plant.denominator.at(1);
    const double d2 = plant.denominator.at(2);
    const double root = std::sqrt(d1 * d1 - 4.0 * d2 * d0);
    const double slowPole = std::max((-d1 + root) / (2.0 * d2), (-d1 - root) / (2.0 * d2));
    return {resistance, -resistance * plant.sampleTime / std::log(slowPole)};
}

TEST(TuneAnalysisTest, TheOpenLoopCurrentAnalysisIdentifiesTheWindingWithinOnePercent)
{
    const std::vector<std::string> motorFiles{
        "type = brushless\nresistance = 0.9\ninductance_d = 1.1e-3\ninductance_q = 1.3e-3\nrotor_locked = 1\n",
        "type = brushless\nresistance = 2.5\ninductance_d = 4e-3\ninductance_q = 4e-3\nrotor_locked = 1\n",
        "type = brushless\nresistance = 0.3\ninductance_d = 2e-4\ninductance_q = 2.5e-4\nrotor_locked = 1\n",
    };
    for (const std::string& file : motorFiles) {
        const drivesim::MotorParameters motor = MotorParametersOf(file);
        SCOPED_TRACE(file);
        const SweepRecords sweep = WindingSweep(motor, 5.0 * motor.resistance, 10.0, 5000.0, 30);
        AutoTuneResults results;
        AnalyzeOpenLoop(OpenLoopPlant::Current, sweep, {}, results);

        const Winding winding = WindingOf(results.plantModel);
        EXPECT_NEAR(winding.resistance, motor.resistance, 0.01 * motor.resistance);
        EXPECT_NEAR(winding.inductance, motor.inductanceQ, 0.01 * motor.inductanceQ);
        ASSERT_EQ(results.measuredResponse.size(), sweep.size());
        // The model is picked at the rounded measured frequencies, which its
        // whole-hertz grid holds up to the sample rate.
        ASSERT_EQ(results.modelResponse.size(), results.measuredResponse.size());
        for (std::size_t i = 0; i < results.measuredResponse.size(); ++i)
            EXPECT_EQ(results.modelResponse[i].frequency, std::round(results.measuredResponse[i].frequency));
        // Near DC the winding passes 1 / R.
        EXPECT_NEAR(results.measuredResponse.front().magnitude, -20.0 * std::log10(motor.resistance), 0.2);
    }
}

TEST(TuneAnalysisTest, TheModelStepIsTakenAtTheMeasuredTimesAndAnEmptyStepKeepsTheOldModelStep)
{
    const drivesim::MotorParameters motor = MotorParametersOf(
        "type = brushless\nresistance = 0.9\ninductance_d = 1.1e-3\ninductance_q = 1.3e-3\nrotor_locked = 1\n");
    const SweepRecords sweep = WindingSweep(motor, 4.5, 10.0, 5000.0, 12);

    std::vector<StepPoint> step;
    for (int i = 0; i <= 40; ++i)
        step.push_back({i * 1e-4, i == 0 ? 0.0 : 4.5, 0.0});
    AutoTuneResults results;
    AnalyzeOpenLoop(OpenLoopPlant::Current, sweep, step, results);
    EXPECT_EQ(results.measuredStep.size(), step.size());
    ASSERT_EQ(results.modelStep.size(), step.size());
    for (std::size_t i = 0; i < step.size(); ++i)
        EXPECT_NEAR(results.modelStep[i].time, step[i].time, 1e-9);
    EXPECT_EQ(results.modelStep.front().input, 0.0);
    // The simulated winding settles towards V / R.
    EXPECT_GT(results.modelStep.back().output, 0.5 * 4.5 / 0.9);

    const std::vector<StepPoint> previous = results.modelStep;
    AnalyzeOpenLoop(OpenLoopPlant::Current, sweep, {}, results);
    EXPECT_TRUE(results.measuredStep.empty());
    EXPECT_EQ(results.modelStep.size(), previous.size());
}

TEST(TuneAnalysisTest, TheClosedLoopAnalysisKeepsTheMeasurementAndLeavesThePlant)
{
    const drivesim::MotorParameters motor = MotorParametersOf(
        "type = brushless\nresistance = 0.9\ninductance_d = 1.1e-3\ninductance_q = 1.3e-3\nrotor_locked = 1\n");
    const SweepRecords sweep = WindingSweep(motor, 4.5, 10.0, 1000.0, 8);
    AutoTuneResults results;
    results.plantModel = {{1.0}, {1.0}, 5e-5};
    const std::vector<StepPoint> step{{0.0, 0.0, 0.0}, {1e-4, 1.0, 0.5}};
    AnalyzeClosedLoop(sweep, step, results);
    EXPECT_EQ(results.measuredClosedLoopResponse.size(), sweep.size());
    EXPECT_EQ(results.measuredClosedLoopStep.size(), 2U);
    EXPECT_EQ(results.plantModel.numerator, std::vector<double>{1.0});
    EXPECT_TRUE(results.measuredResponse.empty());
}

TEST(TuneAnalysisTest, LibraryRefusalsAreRaisedWithTheirTexts)
{
    AutoTuneResults results;
    // Records too short for the spectral estimate.
    const SweepRecords shortSweep{{100.0, std::vector<Data_OpenLoopDataPoint>(10)}};
    try {
        AnalyzeOpenLoop(OpenLoopPlant::Current, shortSweep, {}, results);
        FAIL() << "no failure";
    } catch (const std::runtime_error& failure) {
        EXPECT_STREQ(failure.what(), "Failed to process raw data.");
    }
    EXPECT_THROW(AnalyzeClosedLoop({}, {}, results), std::runtime_error);
    EXPECT_TRUE(results.measuredClosedLoopResponse.empty());
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
