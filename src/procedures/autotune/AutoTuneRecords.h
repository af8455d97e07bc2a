#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace jov::motion::host::AutoTune {

// The run's drive values as the loop-tuning form fills them; the commanders
// give each its meaning.
struct AutoTuneTestSettings {
    double busVoltage = 0;
    double maxAmplitude = 0;
    double peakCurrentLimit = 0;
    double velocity1 = 0;  // the velocity step size of the velocity-loop run
    double velocity2 = 0;  // the sweeps use the larger of the two velocity values
    double value6 = 0;
    double value7 = 0;
};

// The sweep's frequencies: `count` logarithmically spaced from start to end.
class FrequencySweepFrequenciesConfig {
public:
    FrequencySweepFrequenciesConfig() = default;
    FrequencySweepFrequenciesConfig(double start, double end, std::int32_t n)
        : startFrequency(start), endFrequency(end), count(n)
    {}
    virtual ~FrequencySweepFrequenciesConfig() = default;
    FrequencySweepFrequenciesConfig(const FrequencySweepFrequenciesConfig&) = default;
    FrequencySweepFrequenciesConfig& operator=(const FrequencySweepFrequenciesConfig&) = default;

    double startFrequency = 0;  // Hz
    double endFrequency = 0;    // Hz
    std::int32_t count = 0;
};

struct FrequencyPoint {
    double frequency = 0;  // Hz
    double magnitude = 0;  // dB
    double phase = 0;      // degrees
};

// One sample of a recorded step.
struct StepPoint {
    double time = 0;    // s
    double input = 0;   // the commanded step
    double output = 0;  // the response
};

// A discrete transfer function as the tuning library holds it.
struct TransferFunctionData {
    std::vector<double> numerator;
    std::vector<double> denominator;
    double sampleTime = 0;  // s
};

// A loop's gains in the drive's form (current: proportional, integral;
// velocity and position add derivative, low-pass frequency, acceleration and
// velocity feed-forward) and the closed loop they give.
struct LoopGains {
    std::array<double, 6> values{};
    TransferFunctionData closedLoop;
};

// The record of one tuning, handed from run to run.
struct AutoTuneResults {
    std::vector<FrequencyPoint> measuredResponse;
    std::vector<FrequencyPoint> modelResponse;
    std::vector<FrequencyPoint> measuredClosedLoopResponse;
    std::vector<FrequencyPoint> modelClosedLoopResponse;
    std::vector<StepPoint> measuredStep;
    std::vector<StepPoint> modelStep;
    std::vector<StepPoint> measuredClosedLoopStep;
    std::vector<StepPoint> modelClosedLoopStep;
    TransferFunctionData plantModel;
    TransferFunctionData closedLoopModel;
    LoopGains gains;
    double bandwidth = 0;  // Hz
    double identifiedValue1 = 0;
    double identifiedValue2 = 0;
};

// Whether a recorded step is plausible: every output a number and at most ten
// times its input in magnitude.
bool IsStepResponseValid(const std::vector<StepPoint>& points);
// The highest output less the last input (0 for no points).
double StepOvershoot(const std::vector<StepPoint>& points);
// Time from 10 % to 90 % of the final output, at least one sample interval
// (0 for no points; 0 for a single point, which has no interval).
double StepRiseTime(const std::vector<StepPoint>& points);

// How far a measured step lies from the model's step at the same times (PickAtMeasuredTimes): the
// root mean square of their difference over the model's transient, as a share of the step (0 when
// there is nothing to compare). A loop that behaves as its model stays within a few percent; a
// step that met the drive's limits, or a model that is wrong, lies tens of percent away.
double StepDeparture(const std::vector<StepPoint>& measured, const std::vector<StepPoint>& model);
// The departure beyond which the measured step is taken not to follow the model.
inline constexpr double kStepDepartureLimit = 0.2;

}  // namespace jov::motion::host::AutoTune
