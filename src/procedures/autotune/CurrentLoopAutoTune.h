#pragma once

#include "procedures/autotune/AutoTuneEngine.h"
#include "procedures/autotune/StepResponseCommander.h"

namespace jov::motion::host::AutoTune {

// Tunes the current (torque) loop: an open-loop run identifies the plant,
// CalculateGains gives proportional and integral gain from it,
// AnalyzeClosedLoop stores them in the drive and compares a step of the
// closed loop with the model, and a closed-loop run sweeps the closed loop.
//
// The machines, the step commander and the data acquisition are made by
// virtual operations, so that a test can put its own in their place.
class CurrentLoopAutoTune : public AutoTuneEngine {
public:
    // The largest proportional gain as Kp x full-scale current / bus voltage.
    static constexpr double kLargestScaledGain = 64.0;
    // The closed-loop sweep ends here at the latest (Hz).
    static constexpr double kHighestClosedLoopFrequency = 2000.0;

    CurrentLoopAutoTune(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
                        const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive,
                        const AutoTuneResults& results);
    ~CurrentLoopAutoTune() override;

    bool IsIdle() override;
    // Bandwidth and damping are not used: the current loop aims at damping 1.
    LoopGains CalculateGains(const AutoTuneResults& source, double bandwidth, double damping) override;
    void RunOpenLoop() override;
    void RunClosedLoop(const LoopGains& gains) override;

    // The proportional gain a closed-loop run uses: Kp, or the largest the
    // drive can take when Kp x full scale / bus voltage reaches 64.
    static double LimitProportionalGain(double kp, double busVoltage, double fullScaleCurrent);
    // The closed-loop sweep's frequencies: the open loop's, ending at 2000 Hz at the latest.
    static FrequencySweepFrequenciesConfig ClosedLoopFrequencies(const FrequencySweepFrequenciesConfig& openLoop);

protected:
    virtual std::unique_ptr<AutoTuneSM>
    CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                          std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                          const AutoTuneResults& results);
    virtual std::unique_ptr<AutoTuneSM>
    CreateClosedLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                            std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                            const AutoTuneResults& results);
    virtual std::unique_ptr<IStepResponseCommander>
    CreateClosedLoopStepCommander(const CommanderCallbacks& callbacks, double amplitude,
                                  DataAcquisition::IDataAcquisition* acquisition);

    const FrequencySweepFrequenciesConfig& Frequencies() const { return frequencies_; }

private:
    // Stores the gains and compares the model with a closed-loop step; a failed step ends it.
    void AnalyzeStoredGains(const AutoTuneResults& source) override;

    FrequencySweepFrequenciesConfig frequencies_;
};

}  // namespace jov::motion::host::AutoTune
