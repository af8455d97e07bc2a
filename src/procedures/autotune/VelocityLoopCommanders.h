#pragma once

#include "procedures/autotune/WaveformCommanders.h"

#include <vector>

namespace jov::motion::host::AutoTune {

// One drive velocity unit in the drive's working units (1 without working units).
double WorkingVelocityPerDriveUnit(HostResources* drive);
// The largest velocity step (counts a second) whose answer from the velocity loop the drive runs
// stays within half the settings' peak current: its proportional gain times the step. None (an
// infinite one) when the gain or the peak is unknown.
double CurrentLimitedVelocityStep(HostResources* drive, const AutoTuneTestSettings& settings);
// The closed velocity loop's step in working units: a tenth of the settings' velocity step
// (velocity1, drive units), at most the step the current allows where the record's scaling is
// known (a step the current limit holds back follows a ramp the linear model does not know).
double VelocityStepAmplitude(HostResources* drive, const AutoTuneTestSettings& settings,
                             const DataAcquisition::SignalScaling* scaling);

// The sweep of the open velocity loop: the drive's waveform generator
// commands a sine of current in the waveform test mode, and the velocity
// feedback (raw) is recorded against the measured current. The first
// amplitude keeps the current loop's output within the bus (at most the test
// current); a poorly coherent record doubles it up to the test current.
class OpenLoopVelocity_FrequencySweepCommander final : public WaveformSweepCommander {
public:
    OpenLoopVelocity_FrequencySweepCommander(const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
                                             const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive,
                                             ChannelResources* link, DataAcquisition::IDataAcquisition* acquisition);
    ~OpenLoopVelocity_FrequencySweepCommander() override;

    // The per-unit voltage the first amplitude allows through the current loop's proportional gain.
    static constexpr double kLargestVoltage = 0.8660254037844386;

protected:
    double DetermineInitialAmplitude() override;
    bool IncreaseAmplitude(double& amplitude) override;
    void StartExcitation(double frequency, double amplitude) override;
    std::vector<Data_OpenLoopDataPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;
};

// The sweep of the closed velocity loop: the drive's waveform generator
// commands a sine of velocity in the waveform test mode, and the velocity
// feedback is recorded against the target. The amplitude is a tenth of the
// larger test velocity and is never raised.
class ClosedLoopVelocity_FrequencySweepCommander final : public WaveformSweepCommander {
public:
    ClosedLoopVelocity_FrequencySweepCommander(const AutoTuneTestSettings& settings,
                                               const CommanderCallbacks& callbacks,
                                               const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive,
                                               ChannelResources* link, DataAcquisition::IDataAcquisition* acquisition);
    ~ClosedLoopVelocity_FrequencySweepCommander() override;

protected:
    double DetermineInitialAmplitude() override;
    bool IncreaseAmplitude(double& amplitude) override;
    void StartExcitation(double frequency, double amplitude) override;
    std::vector<Data_OpenLoopDataPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;

private:
    double TestAmplitude() const;
};

// The step of the closed velocity loop: a square wave of velocity between 0
// and the amplitude, each level held for 2 s, in the waveform test mode.
class ClosedLoopVelocity_StepResponseCommander final : public WaveformStepCommander {
public:
    ClosedLoopVelocity_StepResponseCommander(const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
                                             double amplitude, DataAcquisition::IDataAcquisition* acquisition,
                                             HostResources* drive, ChannelResources* link);
    ~ClosedLoopVelocity_StepResponseCommander() override;
};

}  // namespace jov::motion::host::AutoTune
