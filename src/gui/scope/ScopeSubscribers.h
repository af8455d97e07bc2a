#pragma once

#include <algorithm>
#include <vector>

namespace jov::setup::qor {

// A list of subscribers that holds each one once, in the order they came.
template <class Subscriber>
void AddSubscriberOnce(std::vector<Subscriber*>& subscribers, Subscriber* subscriber)
{
    if (std::find(subscribers.begin(), subscribers.end(), subscriber) == subscribers.end())
        subscribers.push_back(subscriber);
}

template <class Subscriber>
void RemoveSubscriberFrom(std::vector<Subscriber*>& subscribers, Subscriber* subscriber)
{
    subscribers.erase(std::remove(subscribers.begin(), subscribers.end(), subscriber), subscribers.end());
}

// What a scope set-up pane tells the view and the channel list when the user changes the set-up.
class IScopeSetupSubscriber {
public:
    virtual ~IScopeSetupSubscriber() = default;
    virtual void OnOffsetChanged() = 0;
    virtual void OnScaleChanged() = 0;
    // A trigger's source or level changed; n is 0 or 1.
    virtual void OnTriggerChanged(int n) = 0;
    virtual void OnTimeBaseChanged() = 0;
    // An acquisition setting changed: the view restarts the acquisition with the new set-up.
    virtual void OnSetupApplied() = 0;
    virtual void OnStopRequested() = 0;
    virtual void OnModeChanged() = 0;
};

// What the channel list tells the views and the set-up panes.
class IChannelListSubscriber {
public:
    virtual ~IChannelListSubscriber() = default;
    // listChanged: a channel was added, changed or removed; else only the current channel changed.
    virtual void OnChannelsChanged(bool listChanged) = 0;
    virtual void OnChannelDisplayChanged() = 0;
    virtual void OnChannelRemoved() = 0;
    virtual void OnPresetApplied(int presetIndex) = 0;
    virtual void OnChannelAdded() = 0;
};

// What the high-resolution view asks of its set-up pane.
class IHiResPlotUpdateSubscriber {
public:
    virtual ~IHiResPlotUpdateSubscriber() = default;
    // A trigger level dragged on the chart, in the signal's units.
    virtual void OnTriggerLevelMoved(int n, double level) = 0;
    // Another sample rate, chosen by the view (a link too slow for Roll mode).
    virtual void OnSampleRateChanged(int code) = 0;
    // The acquisition failed and stays stopped: the user may start it again.
    virtual void OnAcquisitionStopped() {}
    // The acquisition runs again after a change of the set-up.
    virtual void OnAcquisitionStarted() {}
};

// What the classic scope's plot tells its set-up pane while the trigger level is dragged, in the
// user's units.
class ILegacyPlotUpdateSubscriber {
public:
    virtual ~ILegacyPlotUpdateSubscriber() = default;
    virtual void OnLevelDragged(double level) = 0;
    virtual void OnLevelDropped(double level) = 0;
};

// What the offline display pane tells the scope views, set-up panes and channel list.
class IOfflineDisplaySubscriber {
public:
    virtual ~IOfflineDisplaySubscriber() = default;
    // The pane gave the offline display up (a page could not be fetched): the views go live again.
    virtual void OnOfflineDisplayEnded() = 0;
    // The selected channel's scale step changed in the pane.
    virtual void OnOfflineScaleChanged() = 0;
    // The file's pages were cut again at the time per division chosen in the pane and the first
    // one drawn: what reads the file's time reads it again.
    virtual void OnOfflineTimeBaseChanged() {}
    // False when the pane was shown, true when it was hidden.
    virtual void EnableLiveControls(bool enable) = 0;
};

}  // namespace jov::setup::qor
