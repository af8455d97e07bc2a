#pragma once

#include "gui/scope/ScopePane.h"
#include "gui/scope/ScopeSubscribers.h"
#include "gui/scope/SignalMenus.h"

#include <vector>

namespace jov::mfcext::mvc {
class IFormSession;
}

namespace jov::setup::qor {

class ScopeSetupEditor;

// The classic scope's set-up: "Display" (time per division, scale and offset of the current
// channel, horizontal trigger location) and "Trigger" (source, level, slope, mode and Stop/Run).
// Every accepted value goes to the settings and the drive model's trace at once; the subscribers
// hear what changed so that the view redraws and restarts the trace. Usable in every access state.
class CScopeSetupPane : public ScopePane,
                        public IChannelListSubscriber,
                        public ILegacyPlotUpdateSubscriber,
                        public IOfflineDisplaySubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 573;
    enum ControlId : int {
        IdScale = 1,
        IdTimeDivision = 1241,
        IdScaleSpin = 1452,
        IdOffset = 1454,
        IdOffsetSpin = 1447,
        IdOffsetUnit = 1453,
        IdLocation = 2626,
        IdLocationSpin = 2625,
        IdSource = 2624,
        IdLevel = 1455,
        IdLevelSpin = 1441,
        IdLevelUnit = 1456,
        IdSlope = 1133,
        IdMode = 1457,
        IdStopRun = 1466,
    };

    CScopeSetupPane(QWidget* parent, mfcext::mvc::IFormSession& session);
    ~CScopeSetupPane() override;

    void SetEnabled(bool enabled) override;
    // The scale edit shows the channel's scale; only its spin button changes it. Stop/Run works
    // only in Single.
    bool IsControlEnabled(int id) override;
    void InitControls() override;
    void UpdateControls() override;

    void AddSubscriber(IScopeSetupSubscriber* subscriber);
    void RemoveSubscriber(IScopeSetupSubscriber* subscriber);
    ScopeSetupEditor* setupEditor() const;
    SignalMenus& signalMenus() { return menus_; }
    // Before the pane is initialised: it opens with the mode, time base and trigger the settings
    // hold, in place of the first preset's (a scope opened again with the set-up it had).
    void openWithSettings() { openWithSettings_ = true; }

    // The handlers of the controls.
    void OnTimeDivisionChanged();
    void OnScaleStep(int delta);
    void OnOffsetCommit();
    void OnOffsetStep(int delta);
    void OnLocationStep(int delta);
    void OnLevelCommit();
    void OnLevelStep(int delta);
    void OnSlopeChanged();
    void OnModeChanged();
    void OnStopRun();
    // A signal chosen for the trigger source.
    void ChooseSource(std::int32_t signal);

    // IChannelListSubscriber
    void OnChannelsChanged(bool /*listChanged*/) override { ShowChannel(); }
    void OnChannelDisplayChanged() override { ShowChannel(); }
    void OnChannelRemoved() override {}
    void OnPresetApplied(int presetIndex) override;
    void OnChannelAdded() override {}
    // ILegacyPlotUpdateSubscriber
    void OnLevelDragged(double level) override;
    void OnLevelDropped(double level) override;
    // IOfflineDisplaySubscriber
    void OnOfflineDisplayEnded() override {}
    void OnOfflineScaleChanged() override {}
    void EnableLiveControls(bool /*enable*/) override {}

private:
    void BuildControls();
    // The settings' mode, time base and trigger into the drive model's trace.
    void ApplySettings();
    bool IsSingle() const;
    // Stop/Run: Run, and enabled, only in Single.
    void ShowStopRun();
    void ShowChannel();
    void ShowLevel();
    void ShowSource();
    void OpenSourceMenu();
    double LevelFactor() const;
    void Notify(void (IScopeSetupSubscriber::*operation)());
    void NotifyTrigger();

    mfcext::mvc::IFormSession& session_;
    SignalMenus menus_;
    bool advancedMenu_ = false;
    bool openWithSettings_ = false;
    std::vector<IScopeSetupSubscriber*> subscribers_;
};

}  // namespace jov::setup::qor
