#pragma once

#include "control/commanders/DriveCommander.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace jov::motion::drive::config {
class CacheEditor;
}

namespace jov::motion::comm {
class ISDOErrorPolicy;
}

namespace jov::motion::host::control {

// How the host sets the electrical angle and the current of a motor while the
// drive runs its commutation supervisor. Currents are in amperes, angles in
// electrical degrees, periods in seconds.
class ICommEngine {
public:
    virtual ~ICommEngine() = default;

    virtual bool SetCurrent(double amperes) = 0;
    // Raises the current to `amperes`; another thread stops the ramp by
    // setting `abort`. A failed or aborted energize leaves no current behind.
    virtual bool Energize(const std::atomic<bool>* abort, double amperes, std::uint8_t mode) = 0;
    virtual bool ResetAngle() = 0;
    virtual bool SweepAngleDown(double period) = 0;
    virtual bool SweepAngleUp(double period) = 0;
    virtual bool SetAngle(double degrees) = 0;
    virtual bool StoreAngle(double degrees) = 0;
    virtual bool Halt() = 0;
    virtual void SetCurrentLevel(double amperes) = 0;
    virtual double GetCurrentLevel() const = 0;
    virtual bool Finish() = 0;
};

// Drives without a commutation commander of their own: the angle is the
// waveform generator's output on the commutation target, the current a
// fraction of full scale in the register control.
class CommutationEngine : public ICommEngine, public DriveCommander {
public:
    // Steps of the energize ramp and the time between them.
    static constexpr int kRampSteps = 36;
    static constexpr unsigned kRampStepMilliseconds = 50;

    using DriveCommander::DriveCommander;

    bool SetCurrent(double amperes) override;
    bool Energize(const std::atomic<bool>* abort, double amperes, std::uint8_t mode) override;
    bool ResetAngle() override { return true; }
    bool SweepAngleDown(double period) override;
    bool SweepAngleUp(double period) override;
    bool SetAngle(double degrees) override;
    bool StoreAngle(double) override { return true; }
    bool Halt() override { return SetCurrent(0); }
    void SetCurrentLevel(double amperes) override { currentLevel_ = amperes; }
    double GetCurrentLevel() const override { return currentLevel_; }
    bool Finish() override { return true; }

private:
    bool Sweep(bool up, double period);
    // Writes a fraction of full scale as the commanded current.
    bool WriteCurrentFraction(comm::ObjectRequester& requester, double fraction);

    double currentLevel_ = 0;
};

// Drives with a commutation commander (object 133): actions, a current, an
// angle and two ramp times.
class AdvCommutationEngine : public ICommEngine, public DriveCommander {
public:
    // The commander's actions as the host uses them.
    enum Action : std::uint16_t {
        kReset = 0,
        kEndAction = 1,
        kMoveToAngle = 3,  // the field moves by the target written, from where it is, at the angle ramp time
        kSweepDown = 4,
        kSweepUp = 5,
        kLatch = 6,
        kFinish = 7,
    };
    // The current ramp time of an energize and the angle ramp time it holds.
    static constexpr double kCurrentRampSeconds = 2.0;
    static constexpr double kEnergizeAngleSeconds = 3.6;
    static constexpr unsigned kRetryMilliseconds = 50;

    using DriveCommander::DriveCommander;

    bool SetCurrent(double amperes) override;
    bool Energize(const std::atomic<bool>* abort, double amperes, std::uint8_t mode) override;
    bool ResetAngle() override { return SetAngle(0); }
    bool SweepAngleDown(double period) override;
    bool SweepAngleUp(double period) override;
    bool SetAngle(double degrees) override;
    bool StoreAngle(double degrees) override;
    bool Halt() override { return SendAction(kEndAction); }
    void SetCurrentLevel(double amperes) override { currentLevel_ = amperes; }
    double GetCurrentLevel() const override { return currentLevel_; }
    bool Finish() override { return SendAction(kFinish); }

    bool SendAction(std::uint16_t action);
    // Both ramp times in one word: the current's (low half) and the angle's
    // (high half), in milliseconds.
    bool SetTimes(double currentSeconds, double angleSeconds);
    double GetAngle() const { return angle_; }
    // Turns the field from its present angle to another one: the commander
    // takes its target as a distance, not as an angle.
    bool MoveField(double fromDegrees, double toDegrees);

private:
    // Writes one parameter of the commander object and sends it with a
    // policy that lets the commander's "Application Error" pass unreported.
    template <typename T>
    bool WriteCommander(int parameter, T value, bool wait);

    double currentLevel_ = 0;
    double angle_ = 0;
    double currentTime_ = 0;
    double angleTime_ = 0;
};

namespace commutation {

// The objects the commutation commanders write.
inline constexpr int kRegisterControl = 52;
inline constexpr int kRegisterCurrentParameter = 3;
inline constexpr int kCommanderObject = 133;
inline constexpr int kCommanderActionParameter = 1;
inline constexpr int kCommanderCurrentParameter = 2;
inline constexpr int kCommanderAngleParameter = 3;
inline constexpr int kCommanderTimesParameter = 4;
// The commander's refusal a host expects while it changes actions.
inline constexpr std::int32_t kApplicationErrorStatus = 12;
// The largest angle of the waveform generator's commutation sawtooth: a
// hair below half a turn, so a sweep never wraps on its own edge.
inline constexpr double kSweepAmplitude = 3.138524692014022;

// The power board's full-scale current (A); 0 when the model does not know it.
double CurrentScale(const drive::model::DriveModel* model);
// The link's error policy with the commander's "Application Error" tolerated.
std::unique_ptr<comm::ISDOErrorPolicy> TolerantPolicy(DriveController* controller);
drive::config::CacheEditor* EditorOf(DriveController* controller);

}  // namespace commutation

}  // namespace jov::motion::host::control
