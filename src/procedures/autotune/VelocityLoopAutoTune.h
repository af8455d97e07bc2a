#pragma once

#include "procedures/autotune/AutoTuneEngine.h"
#include "procedures/autotune/StepResponseCommander.h"

namespace jov::motion::host::AutoTune {

// Tunes the velocity loop, closed around the tuned current loop: an
// open-loop run identifies the velocity plant (gain and time constant, the
// current in amperes against the raw velocity feedback), CalculateGains gives
// the PID gains, the low-pass and the acceleration feed-forward for a
// bandwidth and damping, AnalyzeClosedLoop stores them and compares a
// closed-loop velocity step with the model, and a closed-loop run sweeps the
// closed loop. The closed current loop of the current-loop tuning (its
// closedLoopModel) enters the gains and the model as the inner loop.
//
// The machines, the step commander and the data acquisition are made by
// virtual operations, so that a test can put its own in their place.
class VelocityLoopAutoTune : public AutoTuneEngine {
public:
    VelocityLoopAutoTune(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
                         const FrequencySweepFrequenciesConfig& closedLoopFrequencies,
                         const FrequencySweepFrequenciesConfig& openLoopFrequencies, HostResources* drive,
                         TransferFunctionData innerLoop, const AutoTuneResults& results);
    ~VelocityLoopAutoTune() override;

    bool IsIdle() override;
    // std::runtime_error "Failed to calculate velocity loop gains." when the library refuses.
    LoopGains CalculateGains(const AutoTuneResults& source, double bandwidth, double damping) override;
    void RunOpenLoop() override;
    // The gains are not used: the drive runs with the gains it holds.
    void RunClosedLoop(const LoopGains& gains) override;

    // The library's gains in the drive model's form. The library's
    // proportional and acceleration feed-forward gains are per raw velocity
    // unit (see RawVelocityPerCountPerSecond), the model's per count a second;
    // the integral gain is Kp x 2 pi x the corner below `protocolIndex` 22, the
    // derivative gain the reciprocal of the derivative term (0 stays 0).
    static LoopGains GainsToDrive(const AutoTuneDLL_VelocityLoopGains& gains, int protocolIndex,
                                  double velocityLoopRate);
    // The other way for the closed-loop model: proportional gain (per raw
    // velocity unit), integral corner (Hz) and derivative term, in values[0..2].
    static LoopGains GainsFromDrive(const LoopGains& gains, int protocolIndex, double velocityLoopRate);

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

    const TransferFunctionData& InnerLoop() const { return innerLoop_; }

private:
    // Stores the gains and compares the model with a closed-loop step; the results are reported
    // also after a failed step.
    void AnalyzeStoredGains(const AutoTuneResults& source) override;
    // The closed-loop step on the drive, compared with the model; the results
    // go to the subscriber, after the error when the step failed.
    void CompareClosedLoopStep(AutoTuneDLL_TransferFunction& closedLoop);

    FrequencySweepFrequenciesConfig closedLoopFrequencies_;
    FrequencySweepFrequenciesConfig openLoopFrequencies_;
    TransferFunctionData innerLoop_;
};

}  // namespace jov::motion::host::AutoTune
