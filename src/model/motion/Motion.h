#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace jov::motion::drive::model {

// The homing settings (drive object 63). The method code and the five attributes of the method
// table go together: SetMethod takes the attributes of a code, FindMethod the code of the
// attributes. Equality compares the attributes and values, not the code.
class Homing {
public:
    // The code FindMethod gives when no method has the record's attributes.
    static constexpr std::int16_t kNoMethod = 253;

    bool operator==(const Homing& other) const;

    std::int16_t GetMethod() const { return method_; }
    // Takes the code and its attributes; a code the table does not hold changes nothing.
    // Returns whether the code was found.
    bool SetMethod(std::int16_t code);
    // Sets the code of the table row whose attributes equal the record's, 253 when none does.
    std::int16_t FindMethod();

    std::uint8_t GetIndexPulse() const { return indexPulse_; }
    void SetIndexPulse(std::uint8_t value) { indexPulse_ = value; }
    std::int32_t GetHomeSwitch() const { return homeSwitch_; }
    void SetHomeSwitch(std::int32_t value) { homeSwitch_ = value; }
    std::int32_t GetLimitSwitch() const { return limitSwitch_; }
    void SetLimitSwitch(std::int32_t value) { limitSwitch_ = value; }
    std::int32_t GetDirection() const { return direction_; }
    void SetDirection(std::int32_t value) { direction_ = value; }
    std::uint8_t GetDriveSpecific() const { return driveSpecific_; }
    void SetDriveSpecific(std::uint8_t value) { driveSpecific_ = value; }
    double GetHomePosition() const { return homePosition_; }
    void SetHomePosition(double value) { homePosition_ = value; }
    double GetSwitchSearchSpeed() const { return switchSearchSpeed_; }
    void SetSwitchSearchSpeed(double value) { switchSearchSpeed_ = value; }
    double GetZeroSearchSpeed() const { return zeroSearchSpeed_; }
    void SetZeroSearchSpeed(double value) { zeroSearchSpeed_ = value; }
    double GetAcceleration() const { return acceleration_; }
    void SetAcceleration(double value) { acceleration_ = value; }
    double GetBackoffDistance() const { return backoffDistance_; }
    void SetBackoffDistance(double value) { backoffDistance_ = value; }

private:
    std::int16_t method_ = 35;
    std::uint8_t indexPulse_ = 0;
    std::int32_t homeSwitch_ = 0;
    std::int32_t limitSwitch_ = 0;
    std::int32_t direction_ = 0;
    std::uint8_t driveSpecific_ = 0;
    double homePosition_ = 0.0;
    double switchSearchSpeed_ = 0.0;
    double zeroSearchSpeed_ = 0.0;
    double acceleration_ = 0.0;
    double backoffDistance_ = 0.0;
};

// The homing method codes in table order: the CiA 402 methods and the drive's own 254 and 255.
const std::vector<std::int16_t>& GetHomingMethodCodes();

// The jog settings (drive object 115) and the jog form's value.
struct Jogging {
    std::int32_t speedCount = 2;     // 4 when the drive has four jog speeds
    std::array<double, 4> speeds{};  // jog speeds 0-3; 2 and 3 only with four speeds
    double maxAcceleration = 0.0;
    double maxDeceleration = 0.0;
    double formValue = 0.0;

    bool operator==(const Jogging& other) const = default;
};

// Motion-engine states.
namespace SequenceState {
inline constexpr std::int32_t Disabled = 0;
inline constexpr std::int32_t Ready = 1;
inline constexpr std::int32_t Executing = 2;
inline constexpr std::int32_t Loading = 3;
inline constexpr std::int32_t BadProgram = 4;
inline constexpr std::int32_t BadParameter = 5;
inline constexpr std::int32_t BadFunction = 6;
inline constexpr std::int32_t Halting = 7;
inline constexpr std::int32_t NotHomed = 8;
inline constexpr std::int32_t BridgeWrong = 9;
inline constexpr std::int32_t BadFunction2 = 10;
inline constexpr std::int32_t FaultOnTest = 11;
inline constexpr std::int32_t SingleStep = 12;
inline constexpr std::int32_t BreakPoint = 13;
}  // namespace SequenceState

// The text the motion forms show for a motion-engine state; empty for an unknown state.
const char* SequenceStateName(std::int32_t state);

// The state of the drive's motion engine (the sequence program it runs).
struct SequenceStatus {
    std::int32_t versionMinor = 0;  // field 1 of the motion-engine version
    std::int32_t versionMajor = 0;  // field 0
    std::int32_t programPageSize = 0;
    std::int32_t statusWord1 = 0;
    std::int32_t statusWord2 = 0;
    std::int32_t statusWord3 = 0;
    std::int32_t statusWord4 = 0;
    std::int32_t state = SequenceState::Disabled;

    bool operator==(const SequenceStatus& other) const = default;

    bool IsExecuting() const { return state == SequenceState::Executing; }
    bool IsError() const;
    bool IsStepping() const { return state == SequenceState::SingleStep || state == SequenceState::BreakPoint; }
    bool IsReadyOrBad() const { return state == SequenceState::Ready || state == SequenceState::BadProgram; }
    bool IsBadFunction() const { return state == SequenceState::BadFunction; }
    bool IsStatusWord1Zero() const { return statusWord1 == 0; }
    bool IsStatusWord1Valid() const { return statusWord1 != -1; }
};

// How the motion engine starts (drive object 108, "Motion_Engine_Config_Word").
struct MotionEngineStartup {
    std::uint8_t enabled = 0;  // field 3 is not 0
    std::int32_t field0 = 0;
    std::int32_t field2 = 0;
    std::int32_t field1 = 0;

    bool operator==(const MotionEngineStartup& other) const = default;
};

// The phase-detection settings of the commutation feedback.
class PhaseDetect {
public:
    static constexpr std::int32_t kPositiveLimitDisabled = 0x1;
    static constexpr std::int32_t kNegativeLimitDisabled = 0x2;

    bool operator==(const PhaseDetect& other) const = default;

    double GetMaxCurrent() const { return maxCurrent_; }
    void SetMaxCurrent(double value) { maxCurrent_ = value; }
    double GetMaxMotion() const { return maxMotion_; }
    void SetMaxMotion(double value) { maxMotion_ = value; }
    double GetSettlingTime() const { return settlingTime_; }
    void SetSettlingTime(double value) { settlingTime_ = value; }
    double GetFourthValue() const { return fourthValue_; }
    void SetFourthValue(double value) { fourthValue_ = value; }

    std::int32_t GetMotionMode() const { return motionMode_; }
    void SetMotionMode(std::int32_t mode) { motionMode_ = mode; }
    // Motion mode 1: the detection restricts motion.
    bool IsMotionRestricted() const { return motionMode_ == 1; }
    // Mode 1 when motion is not free, 0 when it is.
    void SetFreeMotion(bool free) { motionMode_ = free ? 0 : 1; }

    std::int32_t GetLimitFlags() const { return limitFlags_; }
    void SetLimitFlags(std::int32_t mask, bool on) { limitFlags_ = on ? (limitFlags_ | mask) : (limitFlags_ & ~mask); }
    bool IsPositiveLimitDisabled() const { return (limitFlags_ & kPositiveLimitDisabled) != 0; }
    void SetPositiveLimitDisabled(bool on) { SetLimitFlags(kPositiveLimitDisabled, on); }
    bool IsNegativeLimitDisabled() const { return (limitFlags_ & kNegativeLimitDisabled) != 0; }
    void SetNegativeLimitDisabled(bool on) { SetLimitFlags(kNegativeLimitDisabled, on); }

private:
    double maxCurrent_ = 0.0;
    double maxMotion_ = 0.0;
    double settlingTime_ = 0.0;
    double fourthValue_ = 0.0;
    std::int32_t motionMode_ = 0;
    std::int32_t limitFlags_ = 0;
};

// The motion part of a drive model.
struct Motion {
    Homing homing;
    Jogging jogging;
    SequenceStatus sequenceStatus;
    MotionEngineStartup motionEngineStartup;
    PhaseDetect phaseDetect;

    bool operator==(const Motion& other) const = default;
};

}  // namespace jov::motion::drive::model
