#pragma once

#include "daq/collect/IDataCollectionSubscriber.h"
#include "daq/data/IDataFile.h"
#include "daq/trigger/ITriggerConfig.h"
#include "procedures/commutation/CommutatorBase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace jov::motion::host {
class ChannelResources;
}

namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
}

namespace jov::motion::host::AutoComm {

class ICommutationCommander;

// Electrical angle (0..359) and the Hall state the motor showed there.
using HallSample = std::pair<int, int>;

// What the drive reads while a move's or a release's current ramps: the commutation counts, the
// commanded electrical angle (degrees) and the measured current (A).
struct ManualCommReadings {
    std::int32_t position = 0;
    double rotorAngle = 0;
    double current = 0;
};

// The manual-commutation view: hears the Hall state against the electrical
// angle while the user turns the motor. Called on the procedure's worker.
class IManualCommSubscriber {
public:
    virtual ~IManualCommSubscriber() = default;
    virtual void OnHallSamples(const std::vector<HallSample>& samples) = 0;
    // Called on the thread that waits for a current ramp, each time it asks the drive whether the
    // ramp is done: the commander is that thread's meanwhile, so it reads for the view.
    virtual void OnRampReadings(const ManualCommReadings&) {}
};

// The angle/Hall-state pairs of one recorded file: one pair each time the
// commanded angle enters a new whole degree, at that angle a quarter turn on.
std::vector<HallSample> HallSamplesOf(const DataAcquisition::IDataFile& file);

// Lets the user turn the motor by hand through the commutation commander: a
// current at an electrical angle moved at a chosen velocity either way, while
// the drive's scope records the commanded angle and the Hall state for the
// view. The commander is used from one thread at a time (the view's, or the
// one that waits for a ramp, which reads for the view meanwhile); the worker
// turns the recorded files into Hall samples.
class ManualCommutation : public CommutatorBase, public DataAcquisition::IDataCollectionSubscriber {
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;

    ManualCommutation(HostResources* drive, IManualCommSubscriber* subscriber,
                      std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition,
                      std::unique_ptr<ICommutationCommander> commander);
    ~ManualCommutation() override;

    // Current applied at 270 electrical degrees, recording and worker started.
    void StartCommutation(double current);
    void MoveNegative(double velocity, double current);
    void MovePositive(double velocity, double current);
    // Ends the move and ramps the current to zero; returns once the drive has got there.
    void ZeroCurrent();
    double ReadMeasuredCurrent();
    double ReadRotorAngle();
    std::int32_t ReadCumulativeCommutationCounts();
    // Stops recording and the worker; the commander stays initialised.
    void Shutdown();

    // Amperes per second: the larger of the scope's full scale / 60 and the
    // commutation current / 5.
    double GetRampRate() const { return rampRate_; }
    int GetSampleRate() const { return sampleRate_; }
    // How the moves wait for the commander (a sleep unless replaced).
    void SetPause(Pause pause) { pause_ = std::move(pause); }

    void OnDataAvailable() override;
    void OnErrorCode(std::int32_t code) override;
    void OnDataFiles(const std::vector<DataAcquisition::DataFilePtr>& files) override;
    void OnDebugMessage(const std::string&) override {}

protected:
    void Run() override;
    void OnStopRequested() override;

private:
    void Move(double velocity, double current);
    // Every wait for the drive: the subscriber hears what the drive reads first.
    void Wait(std::chrono::milliseconds time);
    void PublishReadings();
    std::vector<DataAcquisition::DataFilePtr> TakeFiles();
    void StopRecording();

    IManualCommSubscriber* subscriber_;
    std::atomic<bool> stopped_{false};
    std::atomic<bool> publishing_{true};
    std::atomic<int> stopCode_{0};
    int sampleRate_ = 4;
    std::unique_ptr<ICommutationCommander> commander_;
    std::unique_ptr<DataAcquisition::IDataAcquisition> acquisition_;
    ChannelResources* link_;
    double rampRate_ = 0;
    DataAcquisition::SignalList signals_;
    std::deque<DataAcquisition::DataFilePtr> queue_;
    std::mutex lock_;
    std::condition_variable signal_;
    Pause pause_;
};

// The procedure with the drive's scope and commutation commander. Throws
// "Cannot have more than one Data Acquisition Instance." (100) while another
// acquisition exists.
std::unique_ptr<ManualCommutation> CreateManualCommutation(HostResources* drive, IManualCommSubscriber* subscriber);

}  // namespace jov::motion::host::AutoComm
