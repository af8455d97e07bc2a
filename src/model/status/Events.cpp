/*
 * Names, checks and remaps the actions a drive takes on its events, and numbers the entries of
 * both event tables by index. SetAction stores a code only if IsActionAllowed finds its bit in the
 * mask, and ResetActions uses that refusal to choose a fallback.
 */
#include "model/status/Events.h"

namespace jov::motion::drive::model {

namespace Code = EventActionCode;

const char* EventActionName(std::int32_t code)
{
    // The index is the action code, so the order must match EventActionCode. The names cover codes
    // 0 to 16; code 17 yields an empty string although kAllActions permits it.
    static constexpr const char* kNames[] = {
        "No Action",
        "Disable Power Bridge",
        "Disable Positive Direction",
        "Disable Negative Direction",
        "Dynamic Brake",
        "Positive Stop",
        "Negative Stop",
        "Stop",
        "Apply Brake then Disable Bridge",
        "Apply Brake then Dynamic Brake",
        "Apply Brake AND Disable Bridge",
        "Apply Brake AND Dynamic Brake",
        "Phase Detect Fault AND Apply External Brake",
        "Phase Detect Fault",
        "Set Position",
        "Homing Active",
        "Phase Detect",
    };
    return code >= 0 && code < static_cast<std::int32_t>(std::size(kNames)) ? kNames[code] : "";
}

bool EventAction::IsActionAllowed(std::int32_t code) const
{
    // The range test must come first, as shifting by a negative count or by 32 and more is
    // undefined. With mask 0x3FFFF, code 17 passes and code 18 does not.
    return code >= 0 && code < 32 && ((static_cast<std::uint32_t>(allowedActions_) >> code) & 1u) != 0;
}

bool EventAction::SetAction(std::int32_t code)
{
    if (!IsActionAllowed(code)) {
        return false;
    }
    action_ = code;
    return true;
}

bool EventAction::DelayApplies() const
{
    switch (action_) {
        case Code::DisableBridge:
        case Code::DynamicBrake:
        case Code::BrakeThenDisableBridge:
        case Code::BrakeThenDynamicBrake:
        case Code::BrakeAndDisableBridge:
        case Code::BrakeAndDynamicBrake: return delayActive_;
        default: return false;
    }
}

EventActions::EventActions()
{
    for (std::size_t i = 0; i < kEventCount; ++i) {
        actions_[i].SetEventNumber(static_cast<std::int32_t>(i));
    }
}

void EventActions::ResetActions(bool brake)
{
    for (EventAction& entry : actions_) {
        const std::int32_t action = entry.GetAction();
        if (!brake) {
            if (action == Code::BrakeThenDisableBridge || action == Code::BrakeAndDisableBridge) {
                entry.SetAction(Code::DisableBridge);
            } else if (action == Code::BrakeThenDynamicBrake || action == Code::BrakeAndDynamicBrake) {
                entry.SetAction(Code::DynamicBrake);
            }
        } else if (action == Code::DisableBridge) {
            // The "then" variant is preferred and the "and" variant is the fallback; if both are
            // refused, the action stays as it was. Switching the brake off and on again can
            // therefore turn code 10 into 1 and then 8.
            if (!entry.SetAction(Code::BrakeThenDisableBridge)) {
                entry.SetAction(Code::BrakeAndDisableBridge);
            }
        } else if (action == Code::DynamicBrake) {
            if (!entry.SetAction(Code::BrakeThenDynamicBrake)) {
                entry.SetAction(Code::BrakeAndDynamicBrake);
            }
        }
    }
    externalBrake_ = brake;
}

Events::Events()
{
    for (std::size_t i = 0; i < kEventCount; ++i) {
        entries_[i].eventNumber = static_cast<std::int32_t>(i);
    }
}

}  // namespace jov::motion::drive::model
