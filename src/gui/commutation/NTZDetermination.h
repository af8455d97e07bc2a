#pragma once

#include "analysis/drive/CommutationChecks.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jov::mfcext::mvc {
class IFormSession;
}
namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::setup::qor {

// Finds the commutation offset of a motor on an absolute feedback device: holds the rotor with a
// DC current at a commanded electrical angle, lets it settle, reads the feedback position and the
// commutation count, does the same 5 electrical degrees on, and computes the offset (electrical
// degrees) that lines the feedback position up with the electrical angle. Runs on a worker of its
// own; every wait of the run wakes on Stop, so Stop returns within a few hundred milliseconds.
// Subscribe, the setters, Start and Stop belong to one thread (the user-interface thread).
class NTZDetermination {
public:
    // Told on the worker thread how a run ended; a run that was stopped tells nothing.
    class INTZSubscriber {
    public:
        virtual ~INTZSubscriber() = default;
        virtual void OnNTZComplete(double offset, bool isPositive, bool isSameDirection) = 0;
        virtual void OnNTZError(std::string text) = 0;
    };

    // What the run asks of the drive's commutation commander. Currents in amperes, angles in
    // electrical degrees, positions and counts in feedback counts.
    class ICommander {
    public:
        virtual ~ICommander() = default;
        // Into the commutation supervisor; false when the drive did not go.
        virtual bool Run() = 0;
        virtual bool Restore() = 0;
        // The current the next ramp reaches.
        virtual void SetCurrent(double amperes) = 0;
        virtual bool SetAngle(double degrees) = 0;
        // Ramps the current in; gives up when *abort is set.
        virtual bool RampCurrent(std::atomic<bool>* abort) = 0;
        virtual bool SetOutputCurrent(double amperes) = 0;
        virtual bool ReadFeedbackPosition(double& counts) = 0;
        // 0 when it cannot be read.
        virtual double ReadCommutationCount() = 0;
    };

    static constexpr double kSecondAngleStep = 5.0;
    static constexpr int kStepMs = 200;
    static constexpr const char* kReadFailure = "Could not phase detect.";

    // The commander of the session's drive (the absolute-encoder zero commander) unless one is
    // given. The test current defaults to the continuous current limit of the reference model.
    explicit NTZDetermination(mfcext::mvc::IFormSession& session, std::unique_ptr<ICommander> commander = nullptr);
    // Stops and joins a running worker.
    virtual ~NTZDetermination();
    NTZDetermination(const NTZDetermination&) = delete;
    NTZDetermination& operator=(const NTZDetermination&) = delete;

    virtual void Subscribe(INTZSubscriber* subscriber);
    virtual void Unsubscribe(INTZSubscriber* subscriber);

    void SetCurrent(double amperes) { current_ = amperes; }
    void SetSettleTime(int seconds) { settleSeconds_ = seconds; }
    void SetAngle(double degrees) { angle_ = degrees; }
    double GetCurrent() const { return current_; }
    int GetSettleTime() const { return settleSeconds_; }
    double GetAngle() const { return angle_; }

    // Starts a run; a run still going is stopped first.
    void Start();
    // Ends a run: the worker sets the current to 0, restores the drive and is joined. Does
    // nothing when no worker is left to join.
    void Stop();
    bool IsRunning() const { return running_.load(); }

    // The two points of the last run (read them when the run has ended).
    const motion::analysis::drive::EdgeSyncCheck& Result() const { return result_; }

    // Feedback counts per electrical cycle of the model's commutation feedback (drive-level
    // source 6) and motor; 1.0 when either is missing.
    static double CountsPerElectricalCycle(const motion::drive::model::DriveModel* model);

private:
    void Run();
    bool MeasureFirstPoint();
    double MeasureSecondPoint();
    // Waits up to the time, or until a stop; true when stopped.
    bool WaitOrStop(std::chrono::milliseconds time);
    void NotifyError(const std::string& text);
    std::vector<INTZSubscriber*> Subscribers();

    mfcext::mvc::IFormSession& session_;
    std::unique_ptr<ICommander> commander_;
    motion::analysis::drive::EdgeSyncCheck result_;
    double current_ = 0.0;
    double angle_ = 0.0;
    int settleSeconds_ = 5;
    double countsPerCycle_ = 1.0;
    std::mutex lock_;
    std::condition_variable wake_;
    std::atomic<bool> abort_{false};
    std::atomic<bool> running_{false};
    std::vector<INTZSubscriber*> subscribers_;
    std::thread worker_;
};

}  // namespace jov::setup::qor
