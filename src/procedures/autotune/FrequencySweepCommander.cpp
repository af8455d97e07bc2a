/*
 * Measures a drive's response one frequency after another and keeps a record for each frequency
 * whose coherence is good enough. Run leads the whole procedure: Sweep gets a first amplitude,
 * then excites, collects and judges each frequency, and cleanup follows whether or not that
 * worked. Steps signal trouble by throwing; Guarded catches it and Fail keeps the first failure
 * for the caller. The amplitude is shared along the sweep, so a raise made for one frequency also
 * applies to the ones after it. SearchInitialAmplitude offers a way to find the first amplitude by
 * raising the current until the current loop saturates.
 */
#include "procedures/autotune/FrequencySweepCommander.h"

#include "daq/DataAcquisitionException.h"
#include "procedures/autotune/AutoTuneBase.h"
#include "procedures/autotune/AutoTuneDataCollector.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/CommanderSupport.h"
#include "daq/signals/SignalFactory.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace jov::motion::host::AutoTune {

namespace daq = DataAcquisition;

namespace {
// The tuning library's coherence needs more samples than one of its spectral segments.
constexpr std::size_t kLeastRecord = 257;
constexpr std::int32_t kNoiseRateIndex = 0;
// Limits how long MeasureCurrentNoise waits for its first samples: 20 pauses of kPollMilliseconds.
constexpr int kNoisePolls = 20;
}  // namespace

FrequencySweepCommanderBase::FrequencySweepCommanderBase(const AutoTuneTestSettings& settings,
                                                         const CommanderCallbacks& callbacks,
                                                         const FrequencySweepFrequenciesConfig& frequencies,
                                                         HostResources* drive, ChannelResources* link,
                                                         daq::IDataAcquisition* acquisition)
    : settings_(settings), drive_(drive), link_(link), acquisition_(acquisition), eventMonitor_(drive),
      gainsManager_(drive, link), callbacks_(callbacks), frequencies_(FrequencyList(frequencies)), waveform_(drive)
{
    // The frequency list has been computed by now and is not derived again, so later changes to
    // the caller's configuration have no effect on the sweep.
    if (link == nullptr || acquisition == nullptr)
        throw AutoTuneException("Channel Resources cannot be nullptr.", 2);
}

FrequencySweepCommanderBase::~FrequencySweepCommanderBase()
{
    StopForDestruction();
}

std::vector<double> FrequencySweepCommanderBase::FrequencyList(const FrequencySweepFrequenciesConfig& config)
{
    std::vector<double> list;
    // An empty list is valid: Sweep then passes over its loop without collecting anything.
    if (config.count <= 0)
        return list;
    // Handled apart because the spacing below divides by n - 1, which would be zero. The end
    // frequency is not used in this case.
    if (config.count == 1)
        return {config.startFrequency};
    // Spaces the points evenly on a logarithmic scale, so both frequencies must be above zero.
    // From 10 to 1000 Hz with a count of 3, the exponents are 1, 2 and 3, giving 10, 100 and 1000
    // Hz.
    const double a = std::log10(config.startFrequency);
    const double b = std::log10(config.endFrequency);
    const int n = config.count;
    for (int i = 0; i < n; ++i)
        list.push_back(std::pow(10.0, a + i * (b - a) / (n - 1)));
    return list;
}

bool FrequencySweepCommanderBase::DoubleUpTo(double cap, double& amplitude)
{
    // False means there is no room left, and the amplitude is unchanged. With a cap of 5, an
    // amplitude of 2 goes to 4, then to 5, and the next call returns false.
    if (amplitude >= cap)
        return false;
    amplitude = std::min(cap, 2 * amplitude);
    return true;
}

std::string FrequencySweepCommanderBase::Number(double value)
{
    std::ostringstream text;
    // Default stream formatting keeps six significant digits, so 1234.5678 appears as 1234.57 in
    // messages.
    text << value;
    return text.str();
}

void FrequencySweepCommanderBase::Run()
{
    // Each stage has its own guard, so a failed sweep still stops the acquisition and ends the
    // test.
    Guarded([this] { Sweep(); });
    // A failure may leave the scope recording; the drive has one, and others wait for it.
    Guarded([this] {
        if (acquisition_->IsCollecting())
            acquisition_->Stop();
    });
    // A test that could not be ended left the drive in its test state: that
    // fails a sweep that had not failed already.
    Guarded([this] { EndTest(); });
    // Sent after a failed sweep too. Completion and progress 100 mean that the run is over, not
    // that it succeeded.
    ReportMessage("Frequency Sweep Complete.");
    callbacks_.progress(100);
}

void FrequencySweepCommanderBase::Guarded(const std::function<void()>& step)
{
    try {
        step();
    } catch (const AutoTuneException& failure) {
        // Only an AutoTuneException carries a code; other standard exceptions are recorded with
        // code 0. Helpers that call the acquisition therefore translate its exceptions before they
        // get here.
        Fail(failure.what(), failure.GetCode(), "Caught AutoTuneException: ");
    } catch (const std::exception& failure) {
        Fail(failure.what(), 0, "Caught std::exception: ");
    }
}

void FrequencySweepCommanderBase::Fail(const std::string& message, int code, const char* caught)
{
    // Each failure is reported as a message, even when an earlier one already holds the stored
    // text and code.
    ReportMessage(caught + message);
    if (failed_)
        return;  // the first failure is the one reported
    errorMessage_ = message;
    errorCode_ = code;
    failed_ = true;
}

void FrequencySweepCommanderBase::Sweep()
{
    data_.clear();
    double amplitude = DetermineInitialAmplitude();
    initialAmplitude_ = amplitude;
    PrepareTest();
    const auto collector = std::make_unique<AutoTuneDataCollector>(acquisition_, link_);
    const std::size_t n = frequencies_.size();
    // Progress starts at 10 and the frequencies share the other 90: with 9 of them, each accepted
    // one adds 10. A repeated frequency adds nothing.
    const double step = 90.0 / static_cast<double>(n);
    double progress = 10.0;
    callbacks_.progress(10);
    ReportMessage("Starting Frequency Sweep.");
    // The index moves on only after an accepted record, so a continue repeats the same frequency
    // with the raised amplitude.
    for (std::size_t i = 0; i < n;) {
        const double f = frequencies_[i];
        ConfigureCollection(*collector, amplitude, f, SampleRateIndexFor(f));
        StartExcitation(f, amplitude);
        // Counts are taken before the start, so that blocks and samples from earlier records are
        // not mistaken for this one.
        const std::size_t before = collector->GetBlockCount();
        const std::size_t samplesBefore = collector->GetSampleCount();
        StartAcquisition();
        const bool timedOut = WaitForRecord(*collector, before);
        // Acquisition and excitation are both stopped before the outcome is looked at, so a
        // timeout or a cancelled run does not leave the drive excited.
        acquisition_->Stop();
        StopExcitation();
        if (timedOut)
            throw AutoTuneException("Failed to collect Frequency Sweep data at frquency data.", 8);
        // WaitForRecord returns false for a cancelled run as well, so this must be checked before
        // the data is treated as a record.
        if (!IsRunning())
            break;
        // A collection that stopped before a record came together collected nothing to judge.
        if (collector->HasStopped() && collector->GetSampleCount() - samplesBefore < kLeastRecord)
            throw AutoTuneException("Failed to collect Frequency Sweep data at frquency data.", 8);
        std::vector<Data_OpenLoopDataPoint> points = ConvertData(collector->TakeData());
        CheckData(points);
        const double coherence = Coherence(points);
        ReportMessage("Calculated Coherency for Frequency " + Number(f) + " Hz, to be " + Number(coherence));
        // Written as a negated comparison so that a NaN coherence counts as too low instead of
        // being accepted.
        if (!(coherence >= kCoherenceLimit)) {
            if (IncreaseAmplitude(amplitude))
                continue;
            // With no amplitude left to try, the sweep ends without an error and keeps the
            // frequencies accepted so far.
            break;
        }
        data_.emplace(f, std::move(points));
        progress += step;
        callbacks_.progress(static_cast<int>(std::lround(progress)));
        ReportMessage("Completed frequency " + Number(f) + " Hz.");
        ++i;
    }
}

bool FrequencySweepCommanderBase::WaitForRecord(const AutoTuneDataCollector& collector, std::size_t before)
{
    int polls = 0;
    // The collection ends by itself after the record; its last block may still
    // be on its way to the collector then, so the blocks decide.
    while (IsRunning()) {
        // Checked before the poll limit, so a record that arrives during the last pause still
        // counts. True is returned only for a timeout; false can also mean a stopped collector or
        // a cancelled run, which the caller has to tell apart.
        if (collector.HasStopped() || collector.GetBlockCount() - before >= AutoTuneDataCollector::kRecordBlocks)
            return false;
        if (polls >= kRecordPolls)
            return true;
        ++polls;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    }
    return false;
}

double FrequencySweepCommanderBase::SearchInitialAmplitude(const AmplitudeSearch& search)
{
    constexpr std::int32_t kSearchRateIndex = 4;
    const double noise = MeasureCurrentNoise();
    // With a maximum of 10 A and noise of 0.2 A, the trials run at 0.2, 1.2, 2.2 A and so on.
    // Saturation at 3.2 A takes the result back to 2.2 A.
    const double step = settings_.maxAmplitude / 10;
    double amplitude = noise;
    // Cleared before the first trial, so that saturation from earlier operation is not taken for a
    // result of this search.
    if (!eventMonitor_.ClearCurrentLoopSaturated())
        throw AutoTuneException("Failed to clear current loop saturated event.", 6);
    PrepareTest();
    AutoTuneDataCollector collector(acquisition_, link_);
    ConfigureCollection(collector, amplitude, search.frequency, kSearchRateIndex);
    currentLoopSaturated_ = false;
    while (!currentLoopSaturated_) {
        if (!IsRunning() || collector.HasStopped())
            break;
        StartExcitation(search.frequency, amplitude);
        const std::size_t before = collector.GetBlockCount();
        StartAcquisition();
        WaitForRecord(collector, before);
        acquisition_->Stop();
        StopExcitation();
        // The samples are dropped: a trial is judged by the saturation flag alone.
        collector.TakeData();
        if (currentLoopSaturated_) {
            if (search.saturated)
                search.saturated();
            amplitude -= step;
            // Saturation in the very first trial puts the amplitude below the noise, which leaves
            // no usable value: 0.2 A less a step of 1 A gives -0.8 A.
            if (noise > amplitude)
                throw AutoTuneException("Failed to find a valid open loop amplitude.", 104);
        } else {
            ReportMessage("Did not experience current loop saturated. Increasing amplitude.");
            amplitude += step;
            if (settings_.maxAmplitude <= amplitude)
                break;
        }
        if (search.recorded)
            search.recorded();
    }
    // Zero marks a cancelled run. This comes before the HasStopped test, so that a cancellation is
    // not reported as a failed search.
    if (!IsRunning())
        return 0;
    if (collector.HasStopped())
        throw AutoTuneException("Failed calculate open loop amplitude.", 104);
    if (search.clearWaveform)
        ClearWaveform();
    // The search provokes saturation on purpose, so the event is cleared again before the result
    // is used.
    if (!eventMonitor_.ClearCurrentLoopSaturated())
        throw AutoTuneException("Failed to clear current loop saturated event.", 6);
    std::ostringstream line;
    line << "Calculated an initial open loop amplitude of " << amplitude << " Amps.";
    ReportMessage(line.str());
    return amplitude;
}

double FrequencySweepCommanderBase::MeasureCurrentNoise()
{
    const std::int32_t measuredId = signal_id::kCurrentMeasured;
    std::vector<daq::SignalPtr> measured;
    measured.push_back(daq::CreateSignal(measuredId, Scaling()));
    AutoTuneDataCollector collector(acquisition_, link_);
    try {
        collector.ConfigureAndWrite(RefsOf(measured), kNoiseRateIndex, daq::CreateSignal(measuredId, Scaling()));
    } catch (const daq::DataAcquisitionException& failure) {
        throw AutoTuneException(failure.what(), ToAutoTuneCode(failure.code));
    }
    StartAcquisition();
    // Waits for the first samples only, not for a whole record. No excitation is started in this
    // method, so what is measured is the current present without a test signal.
    for (int polls = 0; polls < kNoisePolls && collector.GetSampleCount() == 0 && !collector.HasStopped(); ++polls)
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
    acquisition_->Stop();
    double sum = 0;
    std::size_t count = 0;
    ForEachSample(collector.TakeData(), [&](const SampleView& sample) {
        const double value = sample.Scaled(measuredId);
        sum += value * value;
        ++count;
    });
    // Root mean square, so a constant offset counts as well: values 3 and 4 give sqrt(25 / 2),
    // about 3.54. If no samples arrived, the result is 0 rather than a division by zero.
    return count == 0 ? 0.0 : std::sqrt(sum / static_cast<double>(count));
}

void FrequencySweepCommanderBase::StartAcquisition()
{
    try {
        // A start can fail in two ways: a false result becomes code 5, while an acquisition
        // exception keeps its own reason through ToAutoTuneCode.
        if (!acquisition_->Start(link_))
            throw AutoTuneException("Failed to start data acquisition.", 5);
    } catch (const daq::DataAcquisitionException& failure) {
        throw AutoTuneException(failure.what(), ToAutoTuneCode(failure.code));
    }
}

void FrequencySweepCommanderBase::WriteCollection(AutoTuneDataCollector& collector,
                                                  const std::vector<daq::SignalPtr>& signals, std::int32_t rateIndex,
                                                  std::int32_t triggerId, double triggerLevel, std::uint8_t triggerType)
{
    try {
        collector.ConfigureAndWrite(RefsOf(signals), rateIndex, MakeTrigger(triggerId, triggerLevel, Scaling()),
                                    triggerType);
    } catch (const daq::DataAcquisitionException& failure) {
        throw AutoTuneException(failure.what(), ToAutoTuneCode(failure.code));
    }
}

double FrequencySweepCommanderBase::Coherence(const std::vector<Data_OpenLoopDataPoint>& points) const
{
    // NaN fails the limit test in Sweep, so an empty record is handled like one with too little
    // coherence.
    if (points.empty())
        return std::numeric_limits<double>::quiet_NaN();
    const auto record = MakeOpenLoopData(static_cast<std::uint32_t>(points.size()));
    record->frequency = 0;
    for (std::size_t k = 0; k < points.size(); ++k) {
        record->time[k] = points[k].time;
        record->input[k] = points[k].input;
        record->output[k] = points[k].output;
    }
    double coherence = 0;
    // The points are copied into separate arrays because the library takes time, input and output
    // that way. A nonzero result is an error and is recorded by Guarded with code 0.
    if (AutoTuneDLL_CalculateCoherence(record.get(), &coherence) != 0)
        throw std::runtime_error("Failed to calculate coherence.");
    return coherence;
}

}  // namespace jov::motion::host::AutoTune
