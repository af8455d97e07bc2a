#pragma once

#include "procedures/autotune/WaveformCommanders.h"

#include <cstdint>
#include <vector>

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::host::AutoTune {

// Half an electrical cycle of the motor in working units: the counts a turn
// of the feedback device that serves the position loop, divided by the
// motor's poles, halved and scaled by the acquisition's counts per unit. The
// position tests move the motor by this much. AutoTuneException code 2 when
// no feedback device serves the loop or the motor has no poles, since the
// size of a position test is then unknown.
double HalfElectricalCycle(const drive::model::DriveModel& model, double positionCountsPerUnit);

// The velocity the velocity-loop tests excite with: a tenth of the larger of
// the settings' two test velocities, in working units.
double TestVelocityAmplitude(const drive::model::DriveModel& model, const AutoTuneTestSettings& settings);

// The sweep of the position plant around the closed current loop: the
// waveform generator commands a sine of current in the current test mode and
// the position is recorded against the current target. The first amplitude is
// found by raising it from the noise level until the current loop saturates or
// the test current is reached, at the first test frequency.
class OpenLoopPositionAroundCurrent_FrequencySweepCommander final : public WaveformSweepCommander {
public:
    OpenLoopPositionAroundCurrent_FrequencySweepCommander(const AutoTuneTestSettings& settings,
                                                          const CommanderCallbacks& callbacks,
                                                          const FrequencySweepFrequenciesConfig& frequencies,
                                                          HostResources* drive, ChannelResources* link,
                                                          DataAcquisition::IDataAcquisition* acquisition);
    ~OpenLoopPositionAroundCurrent_FrequencySweepCommander() override;

protected:
    double DetermineInitialAmplitude() override;
    bool IncreaseAmplitude(double& amplitude) override;
    void StartExcitation(double frequency, double amplitude) override;
    std::vector<Data_OpenLoopDataPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;
};

// The sweep of the closed position loop: a sine of position around where the
// motor stands, from the waveform generator in the position test mode. The
// amplitude is half an electrical cycle and is never raised.
class ClosedLoopPosition_FrequencySweepCommander final : public WaveformSweepCommander {
public:
    ClosedLoopPosition_FrequencySweepCommander(const AutoTuneTestSettings& settings,
                                               const CommanderCallbacks& callbacks,
                                               const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive,
                                               ChannelResources* link, DataAcquisition::IDataAcquisition* acquisition);
    ~ClosedLoopPosition_FrequencySweepCommander() override;

protected:
    double DetermineInitialAmplitude() override;
    void PrepareTest() override;
    bool IncreaseAmplitude(double& amplitude) override;
    double TriggerLevel() const override;
    void StartExcitation(double frequency, double amplitude) override;
    std::vector<Data_OpenLoopDataPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;

private:
    std::int32_t startPosition_ = 0;  // counts
};

// The sweep of the position plant around the closed velocity loop: a sine of
// velocity in the velocity test mode, the position recorded against the
// velocity target. The amplitude is the test velocity and is never raised.
class OpenLoopPositionAroundVelocity_FrequencySweepCommander final : public WaveformSweepCommander {
public:
    OpenLoopPositionAroundVelocity_FrequencySweepCommander(const AutoTuneTestSettings& settings,
                                                           const CommanderCallbacks& callbacks,
                                                           const FrequencySweepFrequenciesConfig& frequencies,
                                                           HostResources* drive, ChannelResources* link,
                                                           DataAcquisition::IDataAcquisition* acquisition);
    ~OpenLoopPositionAroundVelocity_FrequencySweepCommander() override;

protected:
    double DetermineInitialAmplitude() override;
    bool IncreaseAmplitude(double& amplitude) override;
    void StartExcitation(double frequency, double amplitude) override;
    std::vector<Data_OpenLoopDataPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;
};

// The step of the closed position loop: a square wave of position from where
// the motor stands to the amplitude beyond it, each level held for 2 s, in the
// position test mode. The points are relative to the start position.
class ClosedLoopPosition_StepResponseCommander final : public WaveformStepCommander {
public:
    ClosedLoopPosition_StepResponseCommander(const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
                                             double amplitude, DataAcquisition::IDataAcquisition* acquisition,
                                             HostResources* drive, ChannelResources* link);
    ~ClosedLoopPosition_StepResponseCommander() override;

protected:
    void PrepareTest() override;
};

}  // namespace jov::motion::host::AutoTune
