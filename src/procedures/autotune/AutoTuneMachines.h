#pragma once

#include "procedures/autotune/AutoTuneSM.h"

// The auto-tune machines of the four loop structures, one per kind of
// measurement: which commanders drive the test, how their records become
// results and how the gains are finished.
namespace jov::motion::host::AutoTune {

// The arguments every machine passes on to AutoTuneSM, with the sweep's frequencies it keeps.
class FrequencySweepMachine : public AutoTuneSM {
public:
    FrequencySweepMachine(const FrequencySweepFrequenciesConfig& frequencies, const AutoTuneTestSettings& settings,
                          IAutoTuneSubscriber* subscriber,
                          std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition, HostResources* drive,
                          const AutoTuneResults& results)
        : AutoTuneSM(settings, subscriber, std::move(acquisition), drive, results), frequencies_(frequencies)
    {}
    const FrequencySweepFrequenciesConfig& Frequencies() const { return frequencies_; }

protected:
    void AdjustGains(LoopGains&) override {}

private:
    FrequencySweepFrequenciesConfig frequencies_;
};

// Identifies the current-loop plant; the open-loop current test also records a step.
class OpenLoopCurrent_AutoTuneSM : public FrequencySweepMachine {
public:
    using FrequencySweepMachine::FrequencySweepMachine;

protected:
    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override;
    std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double amplitude) override;
    void AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step) override;
    // The proportional gain per volt of the nominal bus and, before protocol
    // index 22, the integral gain in the drive's form.
    void AdjustGains(LoopGains& gains) override;
};

// Measures the closed current loop.
class ClosedLoopCurrent_AutoTuneSM : public FrequencySweepMachine {
public:
    using FrequencySweepMachine::FrequencySweepMachine;

protected:
    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override;
    std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double amplitude) override;
    void AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step) override;
};

// Identifies the position plant around the current loop (no step test).
class OpenLoopPositionAroundCurrent_AutoTuneSM : public FrequencySweepMachine {
public:
    using FrequencySweepMachine::FrequencySweepMachine;

protected:
    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override;
    std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double) override { return nullptr; }
    void AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step) override;
};

// Measures the closed position loop, around either inner loop.
class ClosedLoopPosition_AutoTuneSM : public FrequencySweepMachine {
public:
    using FrequencySweepMachine::FrequencySweepMachine;

protected:
    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override;
    std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double amplitude) override;
    void AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step) override;
};

// The position plant around the velocity loop, derived from the closed
// velocity loop it is handed; the sweep is shown beside it.
class OpenLoopPositionAroundVelocity_AutoTuneSM : public FrequencySweepMachine {
public:
    OpenLoopPositionAroundVelocity_AutoTuneSM(const FrequencySweepFrequenciesConfig& frequencies,
                                              const AutoTuneTestSettings& settings, IAutoTuneSubscriber* subscriber,
                                              std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                                              HostResources* drive, const AutoTuneResults& results,
                                              const TransferFunctionData& velocityLoop, double plantScale)
        : FrequencySweepMachine(frequencies, settings, subscriber, std::move(acquisition), drive, results),
          velocityLoop_(velocityLoop), plantScale_(plantScale)
    {}

protected:
    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override;
    std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double) override { return nullptr; }
    void AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step) override;

private:
    TransferFunctionData velocityLoop_;
    double plantScale_;
};

// Identifies the velocity plant (no step test).
class OpenLoopVelocity_AutoTuneSM : public FrequencySweepMachine {
public:
    using FrequencySweepMachine::FrequencySweepMachine;

protected:
    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override;
    std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double amplitude) override;
    void AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step) override;
};

// Measures the closed velocity loop; its step is a tenth of the settings'
// velocity step, whatever the sweep's amplitude.
class ClosedLoopVelocity_AutoTuneSM : public FrequencySweepMachine {
public:
    using FrequencySweepMachine::FrequencySweepMachine;

protected:
    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override;
    std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double amplitude) override;
    void AnalyzeData(const SweepRecords& sweep, const std::vector<StepPoint>& step) override;
};

}  // namespace jov::motion::host::AutoTune
