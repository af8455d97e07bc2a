#pragma once

#include "config/workers/WorkerBase.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "procedures/autotune/AutoTuneDataCollector.h"
#include "procedures/autotune/AutoTuneEventMonitor.h"
#include "procedures/autotune/AutoTuneGainsManager.h"
#include "procedures/autotune/AutoTuneRecords.h"
#include "procedures/autotune/CommanderSupport.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace jov::motion::host {
class ChannelResources;
class HostResources;
}  // namespace jov::motion::host

namespace jov::motion::host::AutoTune {

// One recorded sample of a sweep: the excitation and the loop's response.
struct Data_OpenLoopDataPoint {
    double time = 0;
    double input = 0;
    double output = 0;
};

using SweepRecords = std::map<double, std::vector<Data_OpenLoopDataPoint>>;

// What a tuning run's state machine sees of a frequency sweep.
class IFrequencySweepCommander {
public:
    virtual ~IFrequencySweepCommander() = default;
    virtual void Start() = 0;
    virtual bool IsBusy() = 0;
    virtual void Stop() = 0;
    virtual double GetInitialAmplitude() const = 0;
    virtual bool HasFailed() const = 0;
    virtual const std::string& GetErrorMessage() const = 0;
    virtual int GetErrorCode() const = 0;
    virtual SweepRecords& GetData() = 0;
};

// The data-collection half of a tuning run, on a worker task: the loop is
// excited at each of a logarithmic list of frequencies, each record is taken
// through the drive's acquisition and checked with the tuning library's
// coherence, a poorly coherent record is repeated with twice the amplitude,
// and the accepted records are kept by frequency. A derived class supplies
// the loop's test: what excites it, what is recorded, the first amplitude and
// the limits that end the test.
//
// Every failure ends in the outcome (HasFailed, GetErrorMessage,
// GetErrorCode) rather than leaving the task, and the test is always ended
// (EndTest), so the drive leaves its test state on every way out.
class FrequencySweepCommanderBase : public IFrequencySweepCommander, public JOV_SHARED::PUB_SUB::WorkerBase {
public:
    static constexpr double kCoherenceLimit = 0.8;
    static constexpr int kRecordPolls = 200;
    static constexpr int kPollMilliseconds = 50;

    // `settings` and `callbacks` are copied; the drive, its link and its
    // acquisition must outlive the commander.
    FrequencySweepCommanderBase(const AutoTuneTestSettings& settings, const CommanderCallbacks& callbacks,
                                const FrequencySweepFrequenciesConfig& frequencies, HostResources* drive,
                                ChannelResources* link, DataAcquisition::IDataAcquisition* acquisition);
    ~FrequencySweepCommanderBase() override;

    void Start() override { WorkerBase::Start(); }
    bool IsBusy() override { return Poll(); }
    void Stop() override { WorkerBase::Stop(); }
    double GetInitialAmplitude() const override { return initialAmplitude_; }
    bool HasFailed() const override { return failed_; }
    const std::string& GetErrorMessage() const override { return errorMessage_; }
    int GetErrorCode() const override { return errorCode_; }
    SweepRecords& GetData() override { return data_; }
    const std::vector<double>& GetFrequencies() const { return frequencies_; }

    // The logarithmically spaced test frequencies from start to end (count 1:
    // the start frequency alone; count 0: none).
    static std::vector<double> FrequencyList(const FrequencySweepFrequenciesConfig& config);

protected:
    // The loop's test, in the order the sweep calls them.
    virtual double DetermineInitialAmplitude() = 0;
    virtual void PrepareTest() = 0;
    // false when the amplitude cannot be raised any further.
    virtual bool IncreaseAmplitude(double& amplitude) = 0;
    virtual void ConfigureCollection(AutoTuneDataCollector& collector, double amplitude, double frequency,
                                     std::int32_t rateIndex) = 0;
    virtual void StartExcitation(double frequency, double amplitude) = 0;
    virtual void StopExcitation() = 0;
    virtual std::vector<Data_OpenLoopDataPoint>
    ConvertData(const std::vector<DataAcquisition::DataFilePtr>& blocks) = 0;
    // AutoTuneException (kLimitOrFault) when the drive reported a limit or fault during the record.
    virtual void CheckData(const std::vector<Data_OpenLoopDataPoint>& points) = 0;
    // Ends the excitation and releases the test, also after a failure; a
    // failure to give the drive back is raised.
    virtual void EndTest() = 0;

    // Raises the amplitude to min(cap, twice it); false once it is at the cap.
    static bool DoubleUpTo(double cap, double& amplitude);

    void ReportMessage(const std::string& text) const { callbacks_.log(text); }
    void ClearWaveform() const { waveform_.ClearWaveform(callbacks_.log); }
    const WaveformAccess& Waveform() const { return waveform_; }
    drive::model::DriveModel& GetDriveModel() const { return waveform_.GetDriveModel(); }
    const DataAcquisition::SignalScaling& Scaling() const { return acquisition_->GetSignalScaling(); }

    // Waits while the acquisition records: until the collector received the
    // blocks of a whole record since `before` blocks, or heard that collection
    // stopped, the worker is stopped or the polls run out (true then).
    bool WaitForRecord(const AutoTuneDataCollector& collector, std::size_t before);
    // Starts the acquisition; AutoTuneException when the drive refuses.
    void StartAcquisition();
    // The RMS of the measured current while nothing excites the loop: where an
    // amplitude search starts.
    double MeasureCurrentNoise();
    // How SearchInitialAmplitude goes about its records.
    struct AmplitudeSearch {
        double frequency = 0;
        // Called after a record that saturated the current loop, before the amplitude is lowered.
        std::function<void()> saturated;
        // Called after each record the search goes on from.
        std::function<void()> recorded;
        // Whether the wave is cleared once the amplitude is found, before the saturation event is.
        bool clearWaveform = false;
    };
    // The first amplitude of a sweep whose current loop saturates: from the noise level the
    // amplitude rises by a tenth of the test current, record by record at the search's frequency,
    // until the current loop saturates (StopExcitation sets currentLoopSaturated_) and then falls
    // by as much until it no longer does; it stops at the test current. 0 when the commander is
    // stopped; AutoTuneException code 104 when no amplitude above the noise will do, 6 when the
    // saturation event cannot be cleared.
    double SearchInitialAmplitude(const AmplitudeSearch& search);
    // Configures and writes the acquisition; its exceptions as tuning ones.
    void WriteCollection(AutoTuneDataCollector& collector, const std::vector<DataAcquisition::SignalPtr>& signals,
                         std::int32_t rateIndex, std::int32_t triggerId, double triggerLevel,
                         std::uint8_t triggerType = AutoTuneDataCollector::kRisingToAndThrough);

    const AutoTuneTestSettings settings_;
    HostResources* const drive_;
    ChannelResources* const link_;
    DataAcquisition::IDataAcquisition* const acquisition_;
    AutoTuneEventMonitor eventMonitor_;
    AutoTuneGainsManager gainsManager_;
    // Set when an excitation stopped on a saturated current loop.
    bool currentLoopSaturated_ = false;

    // A derived destructor calls this first: the task uses the derived class.
    void StopTask() noexcept { StopForDestruction(); }

private:
    void Run() override;
    void Sweep();
    // Runs a step; a failure becomes the outcome unless one came before.
    void Guarded(const std::function<void()>& step);
    void Fail(const std::string& message, int code, const char* caught);
    double Coherence(const std::vector<Data_OpenLoopDataPoint>& points) const;
    static std::string Number(double value);

    const CommanderCallbacks callbacks_;
    const std::vector<double> frequencies_;
    WaveformAccess waveform_;
    // Set by the commander's thread after the message and code, read by the
    // thread that waits on it: once it reads true, both are complete.
    std::atomic<bool> failed_{false};
    std::string errorMessage_;
    int errorCode_ = 0;
    SweepRecords data_;
    double initialAmplitude_ = 0;
};

}  // namespace jov::motion::host::AutoTune
