#pragma once

#include <algorithm>
#include <vector>

namespace jov::setup::qor {

// What the panes of the motor form hear from it. Declared apart from the form so that the panes
// can be built before it.
class IMotorChangeSubscriber {
public:
    // Why the motor changed.
    enum Reason : int { kTakenFromDatabase = 0, kTypeChanged = 1 };
    virtual ~IMotorChangeSubscriber() = default;
    virtual void OnMotorChanged(int reason) = 0;
};

class IFeedbackChangeSubscriber {
public:
    virtual ~IFeedbackChangeSubscriber() = default;
    // The motor-feedback pane was rebuilt.
    virtual void OnFeedbackChanged(bool flag) = 0;
};

// What hears of a change of the motor's encoder that the commutation depends on.
class IEncoderChangeSubscriber {
public:
    virtual ~IEncoderChangeSubscriber() = default;
    virtual void OnEncoderChanged() = 0;
};

// What the encoder panes hear of the motor data and the pole-pitch unit.
class IMotorSubscriber {
public:
    virtual ~IMotorSubscriber() = default;
    virtual void OnMotorDataChanged() = 0;
    virtual void OnPolePitchUnitsChanged() = 0;
};

// An ordered list of subscribers the list does not own, each at most once.
template <class Subscriber>
class SubscriberList {
public:
    void Add(Subscriber* subscriber)
    {
        if (std::find(entries_.begin(), entries_.end(), subscriber) == entries_.end())
            entries_.push_back(subscriber);
    }
    void Remove(Subscriber* subscriber) { std::erase(entries_, subscriber); }
    const std::vector<Subscriber*>& Entries() const { return entries_; }

private:
    std::vector<Subscriber*> entries_;
};

// The motor notification list: reason 0 tells the motor data changed, 1 the pole-pitch unit;
// any other reason tells nothing.
class MotorNotifyList : public SubscriberList<IMotorSubscriber> {
public:
    enum Reason : int { kMotorData = 0, kPolePitchUnits = 1 };
    void Notify(int reason) const
    {
        for (IMotorSubscriber* subscriber : Entries()) {
            if (reason == kMotorData)
                subscriber->OnMotorDataChanged();
            else if (reason == kPolePitchUnits)
                subscriber->OnPolePitchUnitsChanged();
        }
    }
};

}  // namespace jov::setup::qor
