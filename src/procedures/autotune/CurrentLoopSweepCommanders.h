#pragma once

#include "procedures/autotune/CurrentLoopTestCommander.h"
#include "procedures/autotune/FrequencySweepCommander.h"

#include <memory>
#include <vector>

namespace jov::motion::host::AutoTune {

// The sweep of the open current loop: the drive's current-loop test
// generator puts a sine of voltage on the motor (with the current loop's
// gains zeroed) and the current is recorded against the applied voltage.
// The first amplitude is the voltage that holds the test current (the
// settings' maxAmplitude) through the winding, measured with the commutation
// commander.
class OpenLoopCurrent_FrequencySweepCommander : public FrequencySweepCommanderBase {
public:
    // The current-loop gains the estimation holds the current with.
    static constexpr double kEstimationProportionalGain = 0.05;
    static constexpr double kEstimationIntegralGain = 5.0;

    OpenLoopCurrent_FrequencySweepCommander(const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
                                            const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive,
                                            ChannelResources* link, DataAcquisition::IDataAcquisition* acquisition);
    ~OpenLoopCurrent_FrequencySweepCommander() override;

protected:
    double DetermineInitialAmplitude() override;
    void PrepareTest() override;
    bool IncreaseAmplitude(double& amplitude) override;
    void ConfigureCollection(AutoTuneDataCollector& collector, double amplitude, double frequency,
                             std::int32_t rateIndex) override;
    void StartExcitation(double frequency, double amplitude) override;
    void StopExcitation() override;
    std::vector<Data_OpenLoopDataPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;
    void CheckData(const std::vector<Data_OpenLoopDataPoint>& points) override;
    void EndTest() override;

private:
    double EstimateAmplitude();
    // Whether the drive model's motor is commutated (not brushed, not a voice coil).
    bool MotorHasCommutation() const;

    std::vector<DataAcquisition::SignalPtr> signals_;
    std::unique_ptr<ConstFreqCurrentLoopTestCommander> test_;
};

// The sweep of the closed current loop: the drive's waveform generator
// commands a sine of current through the drive's own current loop in the
// open-loop test mode. The first amplitude is found by raising it from the
// noise level until the current loop saturates or the test current is reached.
class ClosedLoopCurrent_FrequencySweepCommander : public FrequencySweepCommanderBase {
public:
    static constexpr double kSearchFrequency = 100.0;

    ClosedLoopCurrent_FrequencySweepCommander(const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
                                              const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive,
                                              ChannelResources* link, DataAcquisition::IDataAcquisition* acquisition);
    ~ClosedLoopCurrent_FrequencySweepCommander() override;

protected:
    double DetermineInitialAmplitude() override;
    void PrepareTest() override;
    bool IncreaseAmplitude(double& amplitude) override;
    void ConfigureCollection(AutoTuneDataCollector& collector, double amplitude, double frequency,
                             std::int32_t rateIndex) override;
    void StartExcitation(double frequency, double amplitude) override;
    void StopExcitation() override;
    std::vector<Data_OpenLoopDataPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;
    void CheckData(const std::vector<Data_OpenLoopDataPoint>& points) override;
    void EndTest() override;

private:
    std::vector<DataAcquisition::SignalPtr> signals_;
    std::unique_ptr<ClosedLoopCurrentLoopTestCommander> test_;
    AutoTuneEventMonitor saturationMonitor_;
};

}  // namespace jov::motion::host::AutoTune
