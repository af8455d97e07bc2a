#pragma once

#include "transfer/ITransferHost.h"
#include "transfer/status/TraceInterfaces.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace jov::motion::drive::model::status {
class Trace;
}

namespace jov::motion::drive::transfer::status {

// Records a drive's legacy trace in the background. Model copy 1's trace holds the settings the
// user edits, copy 0's the settings last written to the drive and the samples collected. A thread
// of its own runs a step machine: it writes changed settings through the trace group, polls the
// trace status, reads the captured blocks through the scope transfer, converts them into user
// units and appends them to the applied trace, and tells its subscribers. The polls of the status
// come one per poll period (100 ms) unless a command wakes the thread; a capture the poll found
// complete is read and handed over at once, so that each capture reaches the subscribers as it
// comes rather than two poll periods later.
//
// Trace modes: 1 one capture per run command; 3 streaming; 4 stop (reaching a step with it halts
// the acquisition); any other repeats captures, re-arming the drive after each. Changed settings
// re-arm the drive in every mode but stop.
//
// A new acquisition is paused. The settings (copy 1's trace) may be edited at any time: the
// thread only compares and copies them, under the trace's own settings lock, and the next step
// after a change writes and re-arms. Commands take the state lock, which the thread holds except
// while it waits; the stop request is also seen between drive requests, so Stop returns within
// one request.
class ScopeAcquisition : public IScopeAcquisition {
public:
    // Set-up writes tried before a step gives up (the acquisition then pauses).
    static constexpr int kSetupWriteAttempts = 5;
    // The longest wait between two polls of the drive's trace status.
    static constexpr std::chrono::milliseconds kPollPeriod{100};

    ScopeAcquisition(DriveController* drive, std::unique_ptr<IScopeTransfer> scopeTransfer, ITransferHost* host,
                     std::chrono::milliseconds pollPeriod = kPollPeriod);
    ~ScopeAcquisition() override;
    ScopeAcquisition(const ScopeAcquisition&) = delete;
    ScopeAcquisition& operator=(const ScopeAcquisition&) = delete;

    // The signals group's conversion; without one values stay raw. Set before Start.
    void SetSignalConverter(ISignalConverter* converter) { converter_ = converter; }

    // Starting a running acquisition again is ignored.
    void Start() override;
    bool IsActive() const override;
    void Pause() override;
    bool IsPaused() const override;
    void Resume() override;
    void Stop() override;
    void SetRunning(bool running) override;
    void Run() override;
    void Subscribe(ITraceSubscriber* subscriber) override;
    void Unsubscribe(ITraceSubscriber* subscriber) override;
    void Rearm() override;

private:
    using Lock = std::unique_lock<std::mutex>;

    void Loop();
    bool Step(Lock& lock);
    bool WriteSettings(Lock& lock);
    bool Collect();
    // Pause with running cleared, as after a failed step.
    void Halt();
    void ClearStreamedSamples();
    template <class Call>
    void Notify(Call call);

    DriveController* drive_;
    ITransferHost* host_;
    std::unique_ptr<IScopeTransfer> scope_;
    ISignalConverter* converter_ = nullptr;
    std::chrono::milliseconds pollPeriod_;
    model::status::Trace& applied_;
    model::status::Trace& edited_;

    std::vector<ITraceSubscriber*> subscribers_;
    std::mutex subscriberMutex_;

    std::thread worker_;
    mutable std::mutex stateMutex_;
    std::condition_variable wake_;
    // Also read without the lock between drive requests.
    std::atomic<bool> stopRequested_{false};
    bool paused_ = true;
    bool running_ = false;
    int currentStep_ = 0;
    int nextStep_ = 0;
};

}  // namespace jov::motion::drive::transfer::status
