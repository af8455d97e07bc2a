#pragma once

#include "procedures/autotune/AutoTuneBase.h"
#include "procedures/autotune/AutoTuneEngine.h"
#include "procedures/autotune/StepResponseCommander.h"

namespace jov::motion::host::AutoTune {

// What the two position-loop engines share: an open-loop run identifies the
// position plant around the inner loop, a closed-loop run sweeps the closed
// position loop, and AnalyzeClosedLoop stores the position gains in the
// drive's model and cache, builds the closed loop around the inner loop and
// compares a position step of the drive with it. The inner loop is the closed
// loop of the inner loop's own tuning.
//
// The machines, the step commander and the data acquisition are made by
// virtual operations, so that a test can put its own in their place.
class PositionLoopAutoTune : public AutoTuneEngine {
public:
    ~PositionLoopAutoTune() override;

    // True while no task runs.
    bool IsIdle() override;
    void RunOpenLoop() override;
    // The gains are not used: the drive runs the gains it holds.
    void RunClosedLoop(const LoopGains& gains) override;

    const TransferFunctionData& InnerLoop() const { return innerLoop_; }

protected:
    // `integralAsFrequencyFrom`: the protocol index from which the integral
    // gain crosses as a corner frequency.
    PositionLoopAutoTune(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
                         const FrequencySweepFrequenciesConfig& closedLoopFrequencies,
                         const FrequencySweepFrequenciesConfig& openLoopFrequencies, HostResources* drive,
                         const TransferFunctionData& innerLoop, const AutoTuneResults& results,
                         int integralAsFrequencyFrom);

    virtual std::unique_ptr<AutoTuneSM>
    CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                          std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                          const AutoTuneResults& results) = 0;
    virtual std::unique_ptr<AutoTuneSM>
    CreateClosedLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                            std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                            const AutoTuneResults& results);
    virtual std::unique_ptr<IStepResponseCommander>
    CreateClosedLoopStepCommander(const CommanderCallbacks& callbacks, double amplitude,
                                  DataAcquisition::IDataAcquisition* acquisition);
    // Half an electrical cycle in working units; AutoTuneException code 2
    // when no feedback device serves the position loop.
    virtual double StepAmplitude(DataAcquisition::IDataAcquisition* acquisition);
    // The check step the drive's limits let the loop follow as its model does: the loop of
    // proportional gain `kp` never commands more than the limits allow at the step's start.
    virtual double LimitedStepAmplitude(double amplitude, double, const DataAcquisition::SignalScaling&) const
    {
        return amplitude;
    }
    // How many times the check step is taken again at a quarter while it departs from the model.
    virtual int SmallerStepsOnDeparture() const { return 0; }

    // The closed position loop of the analysed gains (library forms: integral
    // corner in Hz, derivative term).
    virtual TuneRecord<AutoTuneDLL_TransferFunction> BuildClosedLoop(const AutoTuneResults& source, double kp,
                                                                     double kiFrequency, double kdTerm) = 0;
    // Whether a simulated step that runs away is dropped from the results.
    virtual bool ChecksModelStep() const = 0;

    // The drive's gains of the library's answer: the integral gain in the
    // drive's form, the derivative gain the reciprocal of the term (0 stays 0).
    LoopGains DriveGains(const AutoTuneDLL_PositionLoopGains& gains, double lowPass, double velocityFeedForward,
                         const AutoTuneDLL_TransferFunction& closedLoop) const;

    const FrequencySweepFrequenciesConfig& OpenLoopFrequencies() const { return openLoopFrequencies_; }

private:
    // Stores the gains and compares the model with a position step; the results are reported
    // also after a failed step.
    void AnalyzeStoredGains(const AutoTuneResults& source) override;

    FrequencySweepFrequenciesConfig closedLoopFrequencies_;
    FrequencySweepFrequenciesConfig openLoopFrequencies_;
    TransferFunctionData innerLoop_;
    int integralAsFrequencyFrom_;
};

// Tunes the position loop closed directly around the current loop: the
// plant is fitted to the position's response to the current, and the gains
// aim at the bandwidth and at 0.8 of the damping asked for.
class PositionAroundCurrentAutoTune : public PositionLoopAutoTune {
public:
    static constexpr double kDampingShare = 0.8;

    // `innerLoop`: the closed current loop of the current-loop tuning.
    PositionAroundCurrentAutoTune(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
                                  const FrequencySweepFrequenciesConfig& closedLoopFrequencies,
                                  const FrequencySweepFrequenciesConfig& openLoopFrequencies, HostResources* drive,
                                  const TransferFunctionData& innerLoop, const AutoTuneResults& results);
    ~PositionAroundCurrentAutoTune() override;

    // From the source's plant and identified values; std::runtime_error
    // "Failed to calculate position around current loop gains." when the
    // library cannot.
    LoopGains CalculateGains(const AutoTuneResults& source, double bandwidth, double damping) override;

protected:
    std::unique_ptr<AutoTuneSM> CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                                      std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                                      const AutoTuneResults& results) override;
    TuneRecord<AutoTuneDLL_TransferFunction> BuildClosedLoop(const AutoTuneResults& source, double kp,
                                                             double kiFrequency, double kdTerm) override;
    bool ChecksModelStep() const override { return false; }
};

// Tunes the position loop closed around the velocity loop: the plant is the
// closed velocity loop with an integrator and 1 / plant scale, not a fit; the
// gains take the velocity feed-forward whole and no low-pass filter.
class PositionAroundVelocityAutoTune : public PositionLoopAutoTune {
public:
    // `innerLoop`: the closed velocity loop of the velocity-loop tuning, whose
    // identified values are `velocityValue1` and `velocityValue2`.
    PositionAroundVelocityAutoTune(IAutoTuneSubscriber* subscriber, const AutoTuneTestSettings& settings,
                                   const FrequencySweepFrequenciesConfig& closedLoopFrequencies,
                                   const FrequencySweepFrequenciesConfig& openLoopFrequencies, HostResources* drive,
                                   const TransferFunctionData& innerLoop, double plantScale, double velocityValue1,
                                   double velocityValue2, const AutoTuneResults& results);
    ~PositionAroundVelocityAutoTune() override;

    // The source's plant and identified values are not used. std::runtime_error
    // "Failed to identify position loop." when the plant cannot be derived,
    // "Failed to calculate position around velocity loop gains." when the
    // gains cannot be found.
    LoopGains CalculateGains(const AutoTuneResults& source, double bandwidth, double damping) override;

protected:
    std::unique_ptr<AutoTuneSM> CreateOpenLoopMachine(const FrequencySweepFrequenciesConfig& frequencies,
                                                      std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                                      const AutoTuneResults& results) override;
    TuneRecord<AutoTuneDLL_TransferFunction> BuildClosedLoop(const AutoTuneResults& source, double kp,
                                                             double kiFrequency, double kdTerm) override;
    bool ChecksModelStep() const override { return true; }
    // The velocity the step commands at its start (the step times the gain) is at most half the
    // smaller velocity limit, and the velocity loop's answer to it (that velocity times the
    // velocity gain) at most half the peak current: a step the current limit holds back follows
    // a ramp the linear model does not know.
    double LimitedStepAmplitude(double amplitude, double kp,
                                const DataAcquisition::SignalScaling& scaling) const override;
    int SmallerStepsOnDeparture() const override { return 2; }

private:
    double plantScale_;
    double velocityValue1_;
    double velocityValue2_;
};

}  // namespace jov::motion::host::AutoTune
