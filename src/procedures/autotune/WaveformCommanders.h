#pragma once

#include "procedures/autotune/FrequencySweepCommander.h"
#include "procedures/autotune/StepResponseCommander.h"
#include "procedures/autotune/WaveformTestMode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace jov::motion::host::AutoTune {

// A sine of one loop's command (amplitude and offset in the drive's units), then the time the
// loop settles: ten periods on drives that start the wave at once, else 2 s. A zero frequency is
// no wave at all (a period of 0 holds the offset), where an infinite period would reach the drive
// as whatever its largest period is. AutoTuneException (code 5) when the drive refuses the wave.
void StartSine(const WaveformAccess& waveform, int target, double frequency, double amplitude, double offset);

// What a sweep in the drive's waveform test mode excites, records and watches.
struct WaveformSweepPlan {
    // The waveform's target, which is also the loop the test mode runs (status::Waveform).
    int target = 0;
    // The signals recorded, in the order the acquisition takes them.
    std::vector<std::int32_t> recorded;
    // The signal a record triggers on, at TriggerLevel().
    std::int32_t trigger = 0;
    // The limits that refuse a record besides the bridge-disabling faults, and the record's name
    // in the refusal ("open" or "closed").
    WatchedLimits limits;
    const char* record = "open";
};

// The frequency sweep of a loop in the drive's waveform test mode: the test mode starts on no
// wave, each record triggers on the plan's signal, a saturated current loop is reported when an
// excitation stops, a record during which a watched limit or fault came is refused, and the end
// of the test clears the wave before it gives the drive back. A derived class supplies the first
// amplitude, how it is raised, the excitation and what the samples mean; its destructor calls
// StopTask first.
class WaveformSweepCommander : public FrequencySweepCommanderBase {
protected:
    WaveformSweepCommander(WaveformSweepPlan plan, const AutoTuneTestSettings& settings,
                           const CommanderCallbacks& callbacks, const FrequencySweepFrequenciesConfig& frequencies,
                           HostResources* drive, ChannelResources* link,
                           DataAcquisition::IDataAcquisition* acquisition);

    // A current test starts on a sine of nothing (StartExcitation(0, 0)), another on a cleared wave.
    void PrepareTest() override;
    void ConfigureCollection(AutoTuneDataCollector& collector, double amplitude, double frequency,
                             std::int32_t rateIndex) override;
    void StopExcitation() override;
    void CheckData(const std::vector<Data_OpenLoopDataPoint>& points) override;
    void EndTest() override;

    // The level the record triggers at (working units).
    virtual double TriggerLevel() const { return 0; }
    // A sine of the plan's target.
    void StartSine(double frequency, double amplitude, double offset = 0) const;
    // Refreshes the events and refuses a watched limit or a fault (AutoTuneException kLimitOrFault).
    void CheckLimits(const char* collecting);

    std::vector<DataAcquisition::SignalPtr> signals_;
    std::unique_ptr<WaveformTestMode> test_;

private:
    const WaveformSweepPlan plan_;
};

// What a step in the drive's waveform test mode commands and records.
struct WaveformStepPlan {
    // The waveform's target, which is also the loop the test mode runs: velocity or position.
    int target = 0;
    // The loop's command, which the record triggers on, and its feedback.
    std::int32_t commanded = 0;
    std::int32_t measured = 0;
};

// The step of a loop in the drive's waveform test mode: a square wave from where the loop stands
// (startCounts_, drive units) to the amplitude beyond it, each level held for 2 s, or, once the
// loop holds the motor at the start (HoldWhereTheMotorStands, which PrepareTest does: at rest for
// the velocity loop), a level moved by the amplitude; the record triggers at a tenth of the step
// and its points are relative to the start. A derived class that starts anywhere but 0 sets
// startCounts_ in PrepareTest; its destructor calls StopTask first.
class WaveformStepCommander : public StepResponseCommanderBase {
protected:
    WaveformStepCommander(WaveformStepPlan plan, const AutoTuneTestSettings& settings,
                          const CommanderCallbacks& callbacks, double amplitude,
                          DataAcquisition::IDataAcquisition* acquisition, HostResources* drive, ChannelResources* link);

    void PrepareTest() override;
    void ConfigureCollection(AutoTuneDataCollector& collector, double amplitude) override;
    void StartStep(double amplitude) override;
    void StopStep() override;
    std::vector<StepPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) override;
    void EndTest() override;

    // Replaces a test that runs with a new one: the old one gives the drive back first.
    void RenewTest();
    // Starts the test on a constant level at the start: the drive's loop takes hold of the motor
    // there (a motor the bridge let go between two tests may still drift) and holds it; the step
    // then moves the level, once.
    void HoldWhereTheMotorStands();
    static constexpr long long kHoldMilliseconds = 200;
    // The start in working units.
    double StartInUnits() const;

    std::unique_ptr<WaveformTestMode> test_;
    std::int32_t startCounts_ = 0;

private:
    double CountsPerUnit() const;
    // A constant command of the loop, in drive units.
    void WriteLevel(double counts);

    const WaveformStepPlan plan_;
    std::vector<DataAcquisition::SignalPtr> signals_;
};

}  // namespace jov::motion::host::AutoTune
