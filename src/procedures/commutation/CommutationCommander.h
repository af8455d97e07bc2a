#pragma once

#include "comm/AutoCommException.h"
#include "control/resources/SupervisorState.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace jov::motion::host {
class ChannelResources;
class HostResources;
}  // namespace jov::motion::host

namespace jov::motion::host::comm {
class ObjectRequester;
}

namespace jov::motion::host::Messages {
class IMessage;
}

namespace jov::motion::drive::model {
class DriveModel;
}

namespace jov::motion::host::AutoComm {

// The drive's commutation commander as the commutation procedures use it: in
// the commutation supervisor it holds a current at an electrical angle, ramps
// the current and moves the angle absolutely, relatively or at a constant
// velocity. Currents are amperes, angles electrical degrees, velocities
// electrical degrees per second. Every failure is an AutoCommException.
class ICommutationCommander {
public:
    using Pause = std::function<void(std::chrono::milliseconds)>;

    virtual ~ICommutationCommander() = default;

    // How the commander waits between polls of the drive (a sleep unless replaced).
    virtual void SetPause(Pause pause) = 0;

    virtual void Reinitialize(double current, double initialAngle) = 0;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void Shutdown() = 0;
    virtual double GetMinimumRampRate() const = 0;
    virtual double GetMaximumRampRate() const = 0;
    virtual void SetCurrent(double current, double rampRate) = 0;
    virtual double ReadMeasuredCurrent() = 0;
    virtual double ReadRotorAngle() = 0;
    virtual std::int32_t ReadCumulativeCommutationCounts() = 0;
    virtual std::int32_t ReadLatchedEncoderPosition() = 0;
    virtual void MoveAbsolute(double angle, double velocity) = 0;
    virtual void MoveRelative(double distance, double velocity) = 0;
    virtual void MoveVelocity(double velocity) = 0;
    virtual bool IsBusy() = 0;
    virtual std::uint16_t ReadStatus() const = 0;
    virtual void LatchPosition() = 0;
    virtual void Hold() = 0;
    virtual void Continue() = 0;
    virtual void End() = 0;
};

// The commander of drives that carry it as its own object (0x20F0).
//
// Safety: once Initialize has touched the drive (bridge off, mode recorded),
// any later failure of it, and a commander that never becomes active (then
// IsInitialized is false), takes the drive back: bridge off and the recorded
// mode selected again. Shutdown
// and the destructor do the same whatever the commander's status says.
class Post1_0CommutationCommander : public ICommutationCommander {
public:
    // The commutation supervisor and the configuration it runs with.
    static constexpr int kCommutationMode = 7;
    static constexpr ModeConfiguration kCommutationConfiguration{0, 1, 1, 0, 1};
    static constexpr std::uint16_t kInitialCurrentRampTime = 10000;  // ms for a full-scale change
    static constexpr std::uint16_t kInitialAngleRampTime = 4000;     // ms per electrical turn
    static constexpr double kMinimumVelocity = 6;                    // electrical degrees per second
    static constexpr int kActivationPolls = 100;
    static constexpr int kEndPolls = 11;
    static constexpr std::chrono::milliseconds kPollInterval{100};

    enum Action : std::uint16_t {
        kEndAction = 1,
        kHoldAction = 2,
        kContinueAction = 3,
        kRunPositive = 4,
        kRunNegative = 5,
        kLatchAction = 6,
        kStartAction = 7,
    };

    // Throws "Channel Resouces cannot be nullptr." (2) without a link.
    Post1_0CommutationCommander(double fullScaleCurrent, double commutationCurrent, double initialAngle,
                                ChannelResources* link, HostResources* drive);
    ~Post1_0CommutationCommander() override;

    Post1_0CommutationCommander(const Post1_0CommutationCommander&) = delete;
    Post1_0CommutationCommander& operator=(const Post1_0CommutationCommander&) = delete;

    void SetPause(Pause pause) override { pause_ = std::move(pause); }

    void Reinitialize(double current, double initialAngle) override;
    void Initialize() override;
    bool IsInitialized() const override { return initialised_; }
    void Shutdown() override;
    double GetMinimumRampRate() const override { return fullScale_ / 60.0; }
    double GetMaximumRampRate() const override { return fullScale_ / 0.001; }
    void SetCurrent(double current, double rampRate) override;
    double ReadMeasuredCurrent() override;
    double ReadRotorAngle() override;
    std::int32_t ReadCumulativeCommutationCounts() override;
    std::int32_t ReadLatchedEncoderPosition() override;
    void MoveAbsolute(double angle, double velocity) override;
    void MoveRelative(double distance, double velocity) override;
    void MoveVelocity(double velocity) override;
    bool IsBusy() override;
    std::uint16_t ReadStatus() const override { return status_; }
    void LatchPosition() override;
    void Hold() override;
    void Continue() override;
    void End() override;

    // The angle ramp time of a velocity: 360 / v seconds, in ms. Refuses a
    // negative velocity and one below the minimum.
    static std::uint16_t AngleRampTime(double velocity);
    // Active with an action under way.
    static bool IsBusyStatus(std::uint16_t status) { return (status & 1u) != 0 && status != 1; }

private:
    comm::ObjectRequester Requester() const;
    void Execute(Messages::IMessage& message);
    void WriteAction(std::uint16_t action);
    void WriteRampTimes(std::int64_t currentTime, std::int64_t angleTime);
    // Reads the two ramp times, then writes them back with one replaced.
    void ReplaceRampTime(bool current, std::int64_t time);
    void WriteTargetAngle(double turns);
    void EndCurrentAction();
    void RequireInitialised() const;
    // Bridge off and the recorded mode again; true when both succeeded.
    bool ReturnToSavedMode();
    // A drive commutated by its Hall sensors alone is switched to sinusoidal
    // commutation for the run (the model saved first); the groups the run
    // works with are loaded from the cache.
    void PrepareModel();
    // The saved model back and its groups stored, when PrepareModel switched
    // it; true when nothing was to be done or every group was stored.
    bool RevertModel();

    double fullScale_;
    double commutationCurrent_;
    double initialAngle_;
    ChannelResources* link_;
    HostResources* drive_;
    bool initialised_ = false;
    // Initialize recorded the drive's mode: Shutdown must take it back.
    bool engaged_ = false;
    ModeConfiguration savedConfiguration_{2, 5, 1, 0, 4};
    int savedMode_ = 0;
    std::uint16_t status_ = 0;
    Pause pause_;
    bool modelSwitched_ = false;
    std::unique_ptr<drive::model::DriveModel> savedModel_;
};

// The commander of a connected drive: its full-scale current from the power
// board, the commutation current from the third current limit, link 1.
std::unique_ptr<ICommutationCommander> CreateCommutationCommander(HostResources* drive);

}  // namespace jov::motion::host::AutoComm
