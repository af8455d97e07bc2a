#pragma once

#include "framework/CallQueue.h"
#include "framework/editors/TransferEditor.h"
#include "transfer/status/TraceInterfaces.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace jov::motion::host::control {
class ManualCommCommander;
}
namespace jov::motion::drive::model {
class Device_Feedback;
class Device_Simple_CommutationSensor;
}  // namespace jov::motion::drive::model
namespace jov::motion::drive::transfer::status {
class ScopeAcquisition;
}

namespace jov::setup::qor {

// The editor behind the classic manual commutation form. The engineer turns the motor with a DC
// current whose electrical angle sweeps at a chosen rate while the drive's trace records the
// commanded angle and the Hall state; the form draws them against the configured Hall pattern,
// and corrects the encoder direction, the Hall sequence and the Hall offset until both agree.
//
// Threads: the trace arrives on the acquisition thread, which only copies the samples and queues
// them; they are taken apart on the user-interface thread. A move (the current ramp of 36 steps
// 50 ms apart, then the sweep) runs on a thread of its own so that the window stays alive; a
// release sets the stop flag, which ends the ramp and makes the next samples hold the rotor.
class ManualCommutationController : public mfcext::mvc::TransferEditor, public motion::drive::ITraceSubscriber {
public:
    enum Param : int {
        kCurrent = 0,
        kOffset = 1,
        kRate = 2,
        kPosition = 3,
        kMeasuredAngle = 4,
        kDirection = 5,
        kSequence = 6,
    };
    // Offsets beyond this many degrees either way put a Hall state on its neighbour's centre.
    static constexpr double kOffsetLimit = 59;
    static constexpr double kMaxRate = 80;
    // The trace signals of a commutation trace: the commanded angle and the Hall state.
    static constexpr int kAngleSignal = 42;
    static constexpr int kHallSignal = 63;

    // What the form hears, on the user-interface thread.
    class ITraceSubscriber {
    public:
        virtual ~ITraceSubscriber() = default;
        // A new measurement (angle and Hall levels) is stored.
        virtual void OnMeasurement(int reserved) = 0;
        // The acquisition could not read the drive's trace.
        virtual void OnAcquisitionWaiting() = 0;
        // The move stopped; the rotor holds the last measured angle.
        virtual void OnMoveStopped() = 0;
    };
    struct HallLevels {
        bool c = false;
        bool b = false;
        bool a = false;
    };

    explicit ManualCommutationController(mfcext::mvc::IFormSession& session);
    ~ManualCommutationController() override;

    bool initialize() override;
    // The Hall record (34), then the feedback device (23) when that succeeded.
    bool apply() override;
    void revertChanges() override;
    bool getLabel(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    // Current and rate are settings of the run, not of the drive: they never mark the form.
    bool isDeferred(int id) override { return id == kCurrent || id == kRate; }
    int GetTransferIndex(int id) override;
    void collectGroups(std::vector<int>&) override {}
    void markSessionPending() override {}

    motion::host::control::ManualCommCommander& GetCommander();
    motion::drive::transfer::status::ScopeAcquisition* GetAcquisition();
    motion::drive::model::Device_Simple_CommutationSensor* FindHallCommutation();
    motion::drive::model::Device_Feedback* GetFeedbackDevice();
    // The drive's active events, read from the drive.
    std::vector<std::int32_t> ActiveEvents();
    // False when the drive commutates already; otherwise asks the drive to enable its bridge.
    bool EnableBridge();
    // Starts a move on its own thread; `done` gets its result on the user-interface thread. False
    // (and no move) while one is still starting.
    bool BeginMove(bool positive, std::function<void(bool)> done);
    // The move in the calling thread: enters the commutation mode on the first move, ramps the
    // current, arms the trace and sweeps. False at the first step that fails.
    bool StartMove(bool positive);
    bool IsStarting() const { return starting_.load(); }
    // The release of a move button: the ramp ends, or the rotor holds at the last measured angle.
    void RequestStop();
    bool IsStopRequested() const { return stopRequested_.load(); }
    void ResetPosition();
    void SetTraceMode(int mode);
    // Subscribes to the acquisition and starts its thread (paused until a move arms it).
    void Attach(ITraceSubscriber* subscriber);
    void Detach(ITraceSubscriber* subscriber);
    bool ReadSignals();

    double GetOffset() const { return offset_; }
    double GetMeasuredAngle() const { return measuredAngle_; }
    HallLevels GetHallLevels() const { return hall_; }
    // Whether the trace that the drive records holds the Hall state.
    bool TracesHalls();

    // Angle and Hall-state pairs, as one batch of the trace holds them.
    using Sample = std::pair<double, int>;
    // Takes a batch apart on the user-interface thread: stores each pair and tells the forms,
    // until a stop was requested; then holds the rotor at the batch's last angle.
    void TakeSamples(const std::vector<Sample>& batch);

    // motion::drive::ITraceSubscriber: the acquisition thread.
    void OnTraceRestarted() override {}
    void OnTraceData(int reserved) override;
    void OnTraceFault() override;
    void OnTraceRunning() override {}
    void OnTraceIdle() override {}

private:
    void HoldAtLastAngle();
    double MinimumRate();

    // Declared first, destroyed last: a posted batch or move result is dropped with it.
    mfcext::mvc::CallQueue calls_;
    std::unique_ptr<motion::host::control::ManualCommCommander> commander_;
    motion::drive::transfer::status::ScopeAcquisition* acquisition_ = nullptr;
    std::vector<ITraceSubscriber*> subscribers_;
    std::mutex positionLock_;
    std::thread mover_;
    std::atomic<bool> starting_{false};
    std::atomic<bool> stopRequested_{false};
    bool firstMove_ = true;
    bool held_ = false;
    HallLevels hall_;
    double measuredAngle_ = 0;
    double offset_ = 0;
};

}  // namespace jov::setup::qor
