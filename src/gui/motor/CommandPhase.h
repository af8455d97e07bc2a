#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace jov::motion::host::control {
class AbsNTZCommander;
}

namespace jov::setup::qor {

// Holds the motor at a commanded electrical angle with the commander's holding current for a
// time, on a worker thread: the drive goes into its commutation supervisor, the angle and current
// are applied, the worker waits, then the current goes to 0 and the drive is restored. Nothing is
// applied when the drive does not enter the commutation supervisor.
class CommandPhase {
public:
    // Told on the worker thread how the procedure ended.
    class ICommandPhaseSubscriber {
    public:
        virtual ~ICommandPhaseSubscriber() = default;
        // The hold ended by itself (a stop asked for tells nothing).
        virtual void PhaseFinished() = 0;
        // The procedure failed; the drive was restored.
        virtual void PhaseFailed(const std::string& reason) = 0;
    };

    explicit CommandPhase(motion::host::control::AbsNTZCommander& commander);
    ~CommandPhase();
    CommandPhase(const CommandPhase&) = delete;
    CommandPhase& operator=(const CommandPhase&) = delete;

    void SetHoldingTime(int seconds) { holdingSeconds_ = seconds; }
    void SetPhaseAngle(double degrees) { phaseAngle_ = degrees; }
    // Whether the bridge was on before the caller prepared the drive (and maybe turned it off):
    // the next run enables it again afterwards only then. Without it the run reads the drive.
    void SetBridgeWasOn(bool on) { bridgeWasOn_ = on; }
    void Start();
    // Ends a hold at once and waits for the drive to be restored. Not from the worker.
    void Stop();
    bool IsRunning() const { return running_.load(); }
    void Subscribe(ICommandPhaseSubscriber* subscriber);
    void Unsubscribe(ICommandPhaseSubscriber* subscriber);

private:
    void ThreadMain();
    // Throws std::runtime_error with what went wrong.
    void Run();

    motion::host::control::AbsNTZCommander& commander_;
    double phaseAngle_ = 0.0;
    int holdingSeconds_ = 5;
    std::optional<bool> bridgeWasOn_;
    std::thread worker_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> running_{false};
    std::vector<ICommandPhaseSubscriber*> subscribers_;
};

}  // namespace jov::setup::qor
