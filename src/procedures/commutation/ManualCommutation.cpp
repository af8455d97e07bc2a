/*
 * Lets a caller turn a motor at a chosen current and speed while Hall states are recorded against
 * the rotor angle. Moves and readings go through the commander on the caller's thread. The
 * acquisition's callbacks put data files into a queue guarded by lock_, and Run takes them out,
 * converts them and passes them to the subscriber. StartCommutation must come before a move, and a
 * current is brought back to zero through ZeroCurrent.
 */
#include "procedures/commutation/ManualCommutation.h"

#include "control/resources/HostResources.h"
#include "daq/DataAcquisitionException.h"
#include "daq/acquisition/IDataAcquisition.h"
#include "daq/signals/SignalFactory.h"
#include "procedures/commutation/AnalysisPipeline.h"
#include "procedures/commutation/CommutationCapture.h"
#include "procedures/commutation/CommutationCommander.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace jov::motion::host::AutoComm {

namespace daq = DataAcquisition;

namespace {

// HallSamplesOf adds 90 to the rotor angle, so this start appears there as 0.
constexpr double kStartAngle = 270;
constexpr std::chrono::milliseconds kBusyPoll{100};
// Limits how long Run sleeps before it checks again whether it should still be running.
constexpr std::chrono::milliseconds kFileWait{100};
constexpr std::chrono::seconds kRampMargin{1};

}  // namespace

// Produces at most one sample per record, and only where the angle enters another whole degree:
// 10.2, 10.8 and 11.1 give one sample, at 101. If either signal is not in the file, the result is
// empty.
std::vector<HallSample> HallSamplesOf(const daq::IDataFile& file)
{
    std::vector<HallSample> samples;
    const std::vector<std::int32_t>& ids = file.GetSignalIds();
    const auto angleAt = std::find(ids.begin(), ids.end(), kRotorAngle);
    const auto hallAt = std::find(ids.begin(), ids.end(), kHallState);
    if (angleAt == ids.end() || hallAt == ids.end())
        return samples;
    const auto angleIndex = static_cast<std::size_t>(angleAt - ids.begin());
    const auto hallIndex = static_cast<std::size_t>(hallAt - ids.begin());
    // A record may be shorter than the id list or hold an empty entry; such a value reads as 0.
    const auto valueOf = [](const daq::DataRecord& record, std::size_t index) {
        return index < record.signals.size() && record.signals[index] ? record.signals[index]->GetValue() : 0.0;
    };
    for (auto record = file.RecordsBegin(); record != file.RecordsEnd(); ++record) {
        // The first record has no predecessor to compare with, and record - 1 would point before
        // the start.
        if (record == file.RecordsBegin())
            continue;
        const double angle = valueOf(*record, angleIndex);
        if (std::floor(angle) == std::floor(valueOf(*(record - 1), angleIndex)))
            continue;
        const int at = static_cast<int>(std::floor(angle + 90)) % 360;
        samples.emplace_back(at, static_cast<int>(std::lround(valueOf(*record, hallIndex))));
    }
    return samples;
}

// Takes over the acquisition and the commander. The drive and the subscriber are plain pointers;
// the drive is used at once and must not be null, while a null subscriber just receives nothing.
ManualCommutation::ManualCommutation(HostResources* drive, IManualCommSubscriber* subscriber,
                                     std::unique_ptr<daq::IDataAcquisition> acquisition,
                                     std::unique_ptr<ICommutationCommander> commander)
    : CommutatorBase(drive), subscriber_(subscriber), commander_(std::move(commander)),
      acquisition_(std::move(acquisition)), link_(drive->GetLink(drive->SelectLink(0))),
      pause_([](std::chrono::milliseconds time) { std::this_thread::sleep_for(time); })
{
    // The larger of two rates, in current per second: full scale in 60 seconds, or the commutation
    // current in 5. With a full scale of 30 and a commutation current of 5 that is 0.5 against 1,
    // so 1.
    rampRate_ = std::max(acquisition_->GetSignalScaling().currentFullScale / 60, settings_.commutationCurrent / 5);
    // The commander's own waits (the first current's ramp, the end of a move) read for the view too.
    commander_->SetPause([this](std::chrono::milliseconds time) { Wait(time); });
}

ManualCommutation::~ManualCommutation()
{
    // The commander's waits below no longer read for a view that goes.
    publishing_ = false;
    try {
        ZeroCurrent();
    } catch (const AutoCommException&) {
        // The commander's own shutdown below still takes the drive back.
    }
    StopRecording();
    StopForDestruction();
    // Run uses the acquisition and the commander's pause calls back into this object, so both go
    // only after everything else has stopped.
    acquisition_.reset();
    commander_.reset();
}

void ManualCommutation::StopRecording()
{
    if (acquisition_ == nullptr)
        return;
    // A failure to stop is swallowed so that the unsubscribing below still takes place.
    try {
        if (acquisition_->IsCollecting())
            acquisition_->Stop();
    } catch (const daq::DataAcquisitionException&) {}
    acquisition_->RemoveSubscriber(this);
    signal_.notify_all();
}

// Prepares the drive first, then the recording, and starts the Run loop last. Acquisition failures
// leave as AutoCommException with a translated code.
void ManualCommutation::StartCommutation(double current)
{
    commander_->Reinitialize(current, kStartAngle);
    try {
        signals_.clear();
        daq::SignalRefs references;
        for (const int id : {kHallState, kRotorAngle}) {
            signals_.push_back(daq::CreateSignal(id, acquisition_->GetSignalScaling()));
            // The acquisition gets bare pointers; signals_ owns the signals and keeps them alive
            // while recording.
            references.push_back(signals_.back().get());
        }
        acquisition_->SetSampleRate(daq::E_SampleRate{sampleRate_});
        acquisition_->SetCaptureMode(kImmediateCapture);
        acquisition_->SetSelectedSignals(references);
        acquisition_->WriteConfiguration(link_);
        // Cleared before subscribing, so that an error reported right after the start is not wiped
        // out.
        stopped_ = false;
        acquisition_->AddSubscriber(this);
        acquisition_->Start(link_);
    } catch (const daq::DataAcquisitionException& failure) {
        throw AutoCommException(failure.what(), FromAcquisitionCode(failure.code));
    }
    Start();
}

// Ends the motion under way, waits until the new current is reached and only then turns, so the
// motor does not move on a current still ramping.
void ManualCommutation::Move(double velocity, double current)
{
    commander_->End();
    commander_->SetCurrent(current, rampRate_);
    while (commander_->IsBusy())
        Wait(kBusyPoll);
    commander_->MoveVelocity(velocity);
}

void ManualCommutation::Wait(std::chrono::milliseconds time)
{
    PublishReadings();
    pause_(time);
}

// Delivers all three readings or none, so the view never mixes new values with old ones.
void ManualCommutation::PublishReadings()
{
    if (subscriber_ == nullptr || commander_ == nullptr || !publishing_)
        return;
    ManualCommReadings readings;
    try {
        readings.position = commander_->ReadCumulativeCommutationCounts();
        readings.rotorAngle = commander_->ReadRotorAngle();
        readings.current = commander_->ReadMeasuredCurrent();
    } catch (const std::exception&) {
        // A reading the drive does not give leaves the view as it was; the wait goes on.
        return;
    }
    subscriber_->OnRampReadings(readings);
}

void ManualCommutation::MoveNegative(double velocity, double current)
{
    // The method alone decides the direction: 5 and -5 both turn at -5.
    Move(-std::fabs(velocity), current);
}

void ManualCommutation::MovePositive(double velocity, double current)
{
    Move(std::fabs(velocity), current);
}

void ManualCommutation::ZeroCurrent()
{
    if (!commander_->IsInitialized())
        return;
    commander_->End();
    commander_->SetCurrent(0, rampRate_);
    // The drive ramps the current down by itself. Whatever comes next ends the commander's
    // action: another move would hold the current where the ramp had got to, a shutdown would
    // cut it off with the bridge. So the ramp is waited for, at most as long as one from full
    // scale takes.
    const double fullScale = commander_->GetMinimumRampRate() * 60;
    // With a full scale of 30 and a rate of 1 the limit is 30 seconds plus the margin, 31 in all.
    const std::chrono::duration<double> longest = std::chrono::duration<double>(fullScale / rampRate_) + kRampMargin;
    for (std::chrono::milliseconds waited{0}; commander_->IsBusy(); waited += kBusyPoll) {
        if (waited > longest)
            throw AutoCommException("Timeout while waiting for the current to ramp down to zero.", 8);
        Wait(kBusyPoll);
    }
}

double ManualCommutation::ReadMeasuredCurrent()
{
    return commander_->ReadMeasuredCurrent();
}

double ManualCommutation::ReadRotorAngle()
{
    return commander_->ReadRotorAngle();
}

std::int32_t ManualCommutation::ReadCumulativeCommutationCounts()
{
    return commander_->ReadCumulativeCommutationCounts();
}

// Recording ends first, so that no new files arrive while the loop is being stopped.
void ManualCommutation::Shutdown()
{
    StopRecording();
    Stop();
}

void ManualCommutation::OnDataAvailable()
{
    // The files are fetched before the lock is taken, so the acquisition is not called while
    // holding it.
    std::vector<daq::DataFilePtr> arrived = acquisition_->TakeDataFiles(this);
    {
        std::lock_guard guard(lock_);
        queue_.insert(queue_.end(), arrived.begin(), arrived.end());
    }
    signal_.notify_all();
}

void ManualCommutation::OnDataFiles(const std::vector<daq::DataFilePtr>& files)
{
    {
        std::lock_guard guard(lock_);
        queue_.insert(queue_.end(), files.begin(), files.end());
    }
    signal_.notify_all();
}

void ManualCommutation::OnErrorCode(std::int32_t code)
{
    // The code is stored before the flag, so that Run, on seeing stopped_, reads the code that
    // belongs to it.
    stopCode_.store(code);
    stopped_.exchange(true);
    signal_.notify_all();
}

void ManualCommutation::OnStopRequested()
{
    signal_.notify_all();
}

// With an empty queue it waits once and returns nothing, even if files arrived meanwhile; the next
// call picks them up, so an early wake-up does no harm.
std::vector<daq::DataFilePtr> ManualCommutation::TakeFiles()
{
    std::unique_lock guard(lock_);
    if (queue_.empty()) {
        signal_.wait_for(guard, kFileWait);
        return {};
    }
    std::vector<daq::DataFilePtr> taken(queue_.begin(), queue_.end());
    queue_.clear();
    return taken;
}

void ManualCommutation::Run()
{
    while (IsRunning()) {
        const std::vector<daq::DataFilePtr> files = TakeFiles();
        if (!files.empty() && !stopped_.load()) {
            for (const daq::DataFilePtr& file : files) {
                if (file && subscriber_ != nullptr)
                    subscriber_->OnHallSamples(HallSamplesOf(*file));
            }
            continue;
        }
        // The retry code restarts the recording one sample rate step further on, as long as the
        // last step has not been reached. sampleRate_ keeps the new step for a later
        // StartCommutation too. With no step left, stopped_ stays set and the block below ends the
        // recording.
        if (stopped_.load() && stopCode_.load() == kRetryCode) {
            acquisition_->Stop();
            const int rate = acquisition_->GetSampleRate().Get();
            if (rate < kSlowestSampleRate) {
                sampleRate_ = rate + 1;
                acquisition_->SetSampleRate(daq::E_SampleRate{sampleRate_});
                acquisition_->Start(link_);
                stopped_ = false;
            }
        }
        if (stopped_.load()) {
            acquisition_->Stop();
            acquisition_->RemoveSubscriber(this);
        }
    }
}

// The acquisition is created first, and whatever reason it gives for refusing is reported as code
// 100 before a commander exists. The caller owns the returned object.
std::unique_ptr<ManualCommutation> CreateManualCommutation(HostResources* drive, IManualCommSubscriber* subscriber)
{
    std::unique_ptr<daq::IDataAcquisition> acquisition;
    try {
        daq::CreateDataAcquisition(acquisition, daq::IDataAcquisition::kDrive, drive);
    } catch (const daq::DataAcquisitionException&) {
        throw AutoCommException("Cannot have more than one Data Acquisition Instance.", 100);
    }
    std::unique_ptr<ICommutationCommander> commander = CreateCommutationCommander(drive);
    return std::make_unique<ManualCommutation>(drive, subscriber, std::move(acquisition), std::move(commander));
}

}  // namespace jov::motion::host::AutoComm
