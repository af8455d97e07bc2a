#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace jov::motion::drive::model {

// Event action codes.
namespace EventActionCode {
inline constexpr std::int32_t NoAction = 0;
inline constexpr std::int32_t DisableBridge = 1;
inline constexpr std::int32_t DynamicBrake = 4;
inline constexpr std::int32_t Stop = 7;
inline constexpr std::int32_t BrakeThenDisableBridge = 8;
inline constexpr std::int32_t BrakeThenDynamicBrake = 9;
inline constexpr std::int32_t BrakeAndDisableBridge = 10;
inline constexpr std::int32_t BrakeAndDynamicBrake = 11;
}  // namespace EventActionCode

// The name the forms show for an action code; empty for an unknown code.
const char* EventActionName(std::int32_t code);

// How the drive reacts to one event, and which of its settings the drive has.
class EventAction {
public:
    static constexpr std::int32_t kAllActions = 0x3FFFF;  // codes 0 to 17
    static constexpr std::size_t kPresentCount = 6;

    bool operator==(const EventAction& other) const = default;

    std::int32_t GetEventNumber() const { return eventNumber_; }
    void SetEventNumber(std::int32_t number) { eventNumber_ = number; }
    // Byte n (0-5): the drive has the action, option word, delay, no-repeat window, recovery time
    // or maximum recoveries of this event. 0 beyond.
    std::uint8_t GetActionByte(std::size_t n) const { return n < kPresentCount ? present_[n] : 0; }
    void SetActionByte(std::size_t n, std::uint8_t value)
    {
        if (n < kPresentCount) {
            present_[n] = value;
        }
    }
    std::int32_t GetAllowedActions() const { return allowedActions_; }
    void SetAllowedActions(std::int32_t mask) { allowedActions_ = mask; }
    bool IsActionAllowed(std::int32_t code) const;
    std::int32_t GetAction() const { return action_; }
    // Stores the action only when it is allowed; returns whether it did.
    bool SetAction(std::int32_t code);
    bool GetDelayActive() const { return delayActive_; }
    void SetDelayActive(bool active) { delayActive_ = active; }
    bool GetOptionBit14() const { return optionBit14_; }
    void SetOptionBit14(bool on) { optionBit14_ = on; }
    bool GetOptionBit15() const { return optionBit15_; }
    void SetOptionBit15(bool on) { optionBit15_ = on; }
    double GetResponseTime() const { return delay_; }
    void SetResponseTime(double seconds) { delay_ = seconds; }
    double GetTimeoutWindow() const { return noRepeatWindow_; }
    void SetTimeoutWindow(double seconds) { noRepeatWindow_ = seconds; }
    double GetRecoveryTime() const { return recoveryTime_; }
    void SetRecoveryTime(double seconds) { recoveryTime_ = seconds; }
    std::int32_t GetMaximumRecoveries() const { return maximumRecoveries_; }
    void SetMaximumRecoveries(std::int32_t count) { maximumRecoveries_ = count; }
    // The delay matters only for the disabling and braking actions.
    bool DelayApplies() const;

private:
    std::int32_t eventNumber_ = 0;
    std::array<std::uint8_t, kPresentCount> present_{};
    std::int32_t allowedActions_ = kAllActions;
    std::int32_t action_ = EventActionCode::NoAction;
    bool delayActive_ = false;
    bool optionBit14_ = false;
    bool optionBit15_ = false;
    double delay_ = 0.0;
    double noRepeatWindow_ = 0.0;
    double recoveryTime_ = 0.0;
    std::int32_t maximumRecoveries_ = 0;
};

// The drive's actions for its 80 events, and whether an external brake is configured.
class EventActions {
public:
    static constexpr std::size_t kEventCount = 80;

    EventActions();
    bool operator==(const EventActions& other) const = default;
    bool Equals(const EventActions& other) const { return *this == other; }

    std::array<EventAction, kEventCount>& GetActions() { return actions_; }
    const std::array<EventAction, kEventCount>& GetActions() const { return actions_; }
    bool GetSwitchFlag() const { return externalBrake_; }
    void SetSwitchFlag(bool brake) { externalBrake_ = brake; }
    // Maps every action to its brake variant (brake on) or back, where the variant is allowed,
    // then stores the flag.
    void ResetActions(bool brake);

private:
    std::array<EventAction, kEventCount> actions_;
    bool externalBrake_ = false;
};

// One event of the drive's event table.
struct EventEntry {
    std::int32_t eventNumber = 0;
    bool active = false;
    bool inHistory = false;
    std::int32_t count = 0;

    bool operator==(const EventEntry& other) const = default;
};

// The drive's 128 events and the time stamp of their counters.
class Events {
public:
    static constexpr std::size_t kEventCount = 128;

    Events();
    bool operator==(const Events& other) const = default;
    bool Compare(const Events& other) const { return *this == other; }

    // Event 0-127; throws std::out_of_range beyond.
    EventEntry& At(std::size_t event) { return entries_.at(event); }
    const EventEntry& At(std::size_t event) const { return entries_.at(event); }
    double counterTime = 0.0;

private:
    std::array<EventEntry, kEventCount> entries_;
};

// The drive's velocity limits and windows.
struct VelocityLimits {
    double overSpeedLimit = 0.0;
    double negativeVelocityLimit = 0.0;
    double positiveVelocityLimit = 0.0;
    double zeroSpeedWindow = 0.0;
    double atSpeedWindow = 0.0;
    double followingErrorLimit = 0.0;
    bool decayWindowPresent = false;
    double integratorDecayWindow = 0.0;
    // The size of one count of the velocity feedback the values were read with; 0 while it had no
    // calibration, the values then being counts per second themselves.
    double countSize = 0.0;

    bool operator==(const VelocityLimits& other) const = default;
};

}  // namespace jov::motion::drive::model
