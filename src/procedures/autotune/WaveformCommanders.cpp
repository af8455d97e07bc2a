/*
 * Runs sweeps and steps through the drive's waveform generator while its test mode holds the loop.
 * Preparation replaces any earlier test and writes a harmless wave or level before activating the
 * mode, because the drive plays whatever wave is stored as soon as the mode starts. Excitation
 * then rewrites the wave, collection records the plan's signals, and ending the test clears the
 * wave before the mode is stopped. Whether the test is already active decides how a step is
 * commanded, so the order of preparation and step matters.
 */
#include "procedures/autotune/WaveformCommanders.h"

#include "control/resources/HostResources.h"
#include "daq/signals/SignalFactory.h"
#include "model/status/Waveform.h"
#include "procedures/autotune/CommanderSupport.h"

#include <cmath>
#include <utility>

namespace jov::motion::host::AutoTune {

namespace daq = DataAcquisition;
namespace status = drive::model::status;

namespace {

constexpr std::int32_t kStepRateIndex = 2;
constexpr double kStepPeriod = 4.0;  // s: each level held for half of it

std::vector<daq::SignalPtr> MakeSignals(const std::vector<std::int32_t>& ids, const daq::SignalScaling& scaling)
{
    std::vector<daq::SignalPtr> signals;
    for (const std::int32_t id : ids)
        signals.push_back(daq::CreateSignal(id, scaling));
    return signals;
}

// Ends a test that runs: the wave is cleared before the drive is given back.
void EndWaveformTest(std::unique_ptr<WaveformTestMode>& test, const std::function<void()>& clearWaveform)
{
    // The move empties the member first, so a second call finds nothing to end, even if the first
    // one threw.
    if (const auto ending = std::move(test)) {
        clearWaveform();
        ending->Stop();
    }
}

}  // namespace

void StartSine(const WaveformAccess& waveform, int target, double frequency, double amplitude, double offset)
{
    status::SineWave wave;
    wave.SetTarget(target);
    wave.SetAmplitude(amplitude);
    wave.SetOffset(offset);
    wave.SetSymmetry(0.5);
    // At 50 Hz the period is 0.02 s and the ten-period wait below is 200 ms. The guards on
    // frequency keep zero out of both divisions.
    wave.SetPeriod(frequency > 0 ? 1 / frequency : 0.0);
    WriteOrFail(waveform, wave);
    if (waveform.GetProtocolIndex() >= kFirstTenPeriodSettleIndex) {
        if (frequency > 0)
            Sleep(std::llround(10 * 1000 / frequency));
    } else {
        Sleep(2000);
    }
}

// ------------------------------------------------------------------ sweep

WaveformSweepCommander::WaveformSweepCommander(WaveformSweepPlan plan, const AutoTuneTestSettings& settings,
                                               const CommanderCallbacks& callbacks,
                                               const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive,
                                               ChannelResources* link, daq::IDataAcquisition* acquisition)
    : FrequencySweepCommanderBase(settings, callbacks, frequencies, drive, link, acquisition), plan_(std::move(plan))
{
    // Reads plan_ rather than plan, whose contents the initializer list has already moved away.
    signals_ = MakeSignals(plan_.recorded, Scaling());
}

void WaveformSweepCommander::PrepareTest()
{
    // The old test has to leave the drive first, as Activate refuses a drive that is already in a
    // test mode.
    if (const auto old = std::move(test_))
        old->Stop();
    test_ = std::make_unique<WaveformTestMode>(drive_->GetController());
    if (plan_.target == status::Waveform::kCurrent)
        StartExcitation(0, 0);  // the generator holds no current when the test mode starts
    else
        ClearWaveform();
    test_->Activate(plan_.target);
}

void WaveformSweepCommander::ConfigureCollection(AutoTuneDataCollector& collector, double, double,
                                                 std::int32_t rateIndex)
{
    // The level comes from TriggerLevel(), 0 unless overridden, so the amplitude and frequency
    // passed in play no part.
    WriteCollection(collector, signals_, rateIndex, plan_.trigger, TriggerLevel());
}

void WaveformSweepCommander::StopExcitation()
{
    // This override writes no wave: it only reads the events and latches a saturation.
    eventMonitor_.Refresh();
    if (eventMonitor_.IsCurrentLoopSaturated()) {
        ReportMessage("Current Loop Saturated is Active.");
        currentLoopSaturated_ = true;
    }
}

void WaveformSweepCommander::CheckData(const std::vector<Data_OpenLoopDataPoint>&)
{
    // The verdict rests on the drive's events, not on the points, which is why the parameter is
    // unnamed.
    CheckLimits(plan_.record);
}

void WaveformSweepCommander::EndTest()
{
    EndWaveformTest(test_, [this] { ClearWaveform(); });
}

void WaveformSweepCommander::StartSine(double frequency, double amplitude, double offset) const
{
    // The qualification is needed: an unqualified name would find this member, not the free
    // function.
    AutoTune::StartSine(Waveform(), plan_.target, frequency, amplitude, offset);
}

void WaveformSweepCommander::CheckLimits(const char* collecting)
{
    eventMonitor_.Refresh();
    RefuseLimitsAndFaults(eventMonitor_, plan_.limits, collecting);
}

// ------------------------------------------------------------------- step

WaveformStepCommander::WaveformStepCommander(WaveformStepPlan plan, const AutoTuneTestSettings& settings,
                                             const CommanderCallbacks& callbacks, double amplitude,
                                             daq::IDataAcquisition* acquisition, HostResources* drive,
                                             ChannelResources* link)
    : StepResponseCommanderBase(settings, callbacks, amplitude, acquisition, drive, link), plan_(plan)
{
    // ConvertData picks samples by signal id, so it does not depend on this order.
    signals_ = MakeSignals({plan_.measured, plan_.commanded}, Scaling());
}

void WaveformStepCommander::PrepareTest()
{
    // A motor the bridge let go after the sweeps may still coast: the loop stops it first.
    RenewTest();
    HoldWhereTheMotorStands();
}

void WaveformStepCommander::RenewTest()
{
    if (const auto old = std::move(test_))
        old->Stop();
    test_ = std::make_unique<WaveformTestMode>(drive_->GetController());
}

void WaveformStepCommander::HoldWhereTheMotorStands()
{
    // The level is written whole before the test starts: the drive runs a wave as soon as the
    // test does, and one written part by part would first command what its parts left before.
    WriteLevel(startCounts_);
    test_->Activate(plan_.target);
    Sleep(kHoldMilliseconds);
}

void WaveformStepCommander::WriteLevel(double counts)
{
    status::DCWave level;
    level.SetTarget(plan_.target);
    level.SetOffset(counts);
    WriteOrFail(Waveform(), level);
}

double WaveformStepCommander::CountsPerUnit() const
{
    // Any target but position is scaled as a velocity, so a plan for another loop would need its
    // own case here.
    return plan_.target == status::Waveform::kPosition ? Scaling().positionCountsPerUnit
                                                       : Scaling().velocityCountsPerUnit;
}

double WaveformStepCommander::StartInUnits() const
{
    // A start of 0 skips the division, so it stays 0 even where the scaling is 0, instead of
    // becoming NaN.
    return startCounts_ != 0 ? startCounts_ / CountsPerUnit() : 0.0;
}

void WaveformStepCommander::ConfigureCollection(AutoTuneDataCollector& collector, double amplitude)
{
    // The trigger lies a tenth of the way from the start: a start of 2 units and an amplitude of 5
    // give 0.5 + 2 = 2.5.
    WriteCollection(collector, signals_, kStepRateIndex, plan_.commanded, 0.1 * amplitude + StartInUnits());
}

void WaveformStepCommander::StartStep(double amplitude)
{
    const double counts = amplitude * CountsPerUnit();
    if (test_->IsActive()) {
        // The loop holds the motor at the start: the step moves the level it holds.
        WriteLevel(startCounts_ + counts);
        return;
    }
    status::SquareWave wave;
    wave.SetTarget(plan_.target);
    // Half the step around a midpoint makes the start one of the two levels: 2000 counts from a
    // start of 500 give amplitude 1000 and offset 1500, a wave between 500 and 2500.
    wave.SetAmplitude(counts / 2);
    wave.SetOffset(startCounts_ + counts / 2);
    wave.SetSymmetry(0.5);
    wave.SetPeriod(kStepPeriod);
    WriteOrFail(Waveform(), wave);
    test_->Activate(plan_.target);
}

void WaveformStepCommander::StopStep()
{
    // The test mode stays active until EndTest, so another StartStep after this would move a level
    // rather than write a square wave.
    ClearWaveform();
}

std::vector<StepPoint> WaveformStepCommander::ConvertData(const std::vector<daq::DataFilePtr>& blocks)
{
    // Both signals lose the start, so a command of 7 units from a start of 2 is recorded as 5.
    const double start = StartInUnits();
    std::vector<StepPoint> points;
    ForEachSample(blocks, [&](const SampleView& sample) {
        points.push_back(
            {sample.Time(), sample.Scaled(plan_.commanded) - start, sample.Scaled(plan_.measured) - start});
    });
    return points;
}

void WaveformStepCommander::EndTest()
{
    EndWaveformTest(test_, [this] { ClearWaveform(); });
}

}  // namespace jov::motion::host::AutoTune
