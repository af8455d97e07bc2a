#pragma once

#include "gui/scope/ScopePane.h"
#include "gui/scope/ScopeSubscribers.h"
#include "gui/scope/SignalMenus.h"

#include <QEvent>
#include <array>
#include <cstdint>
#include <set>
#include <vector>

class QMenu;
class QPushButton;

namespace jov::motion::host {
class ChannelResources;
}
namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
}

namespace jov::setup::qor {

class HiResScopeSetup;

// The set-up panel of the high-resolution scope: sample rate, time per division, the current
// channel's scale and offset, the horizontal trigger location and the two triggers (source, level,
// slope or qualifier, mode, run and stop, trigger 2 on or off). Trigger sources come from the
// signal menus; in the advanced menu several bits of one status word can be ticked while it stays
// open, and they become one aggregate trigger when it closes. The pane tells its subscribers what
// changed so that the view restarts the acquisition and redraws.
class HiResScopeSetupPane : public ScopePane,
                            public IHiResPlotUpdateSubscriber,
                            public IChannelListSubscriber,
                            public IOfflineDisplaySubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 572;
    enum ControlId : int {
        IdScale = 1,
        IdStepTrigger1Level = 1441,
        IdStepTrigger2Level = 1442,
        IdStepOffset = 1447,
        IdStepScale = 1452,
        IdOffsetUnit = 1453,
        IdOffset = 1454,
        IdTrigger1Level = 1455,
        IdTrigger1Unit = 1456,
        IdMode = 1457,
        IdTrigger2Level = 1458,
        IdTrigger2Unit = 1459,
        IdRunStop = 1466,
        IdTrigger1Slope = 1133,
        IdTrigger2Slope = 1134,
        IdTimeDivision = 1241,
        IdTrigger1Source = 2624,
        IdStepLocation = 2625,
        IdLocation = 2626,
        IdSampleRate = 2997,
        IdEnableTrigger2 = 4291,
        IdTrigger2Group = 4547,
        IdTrigger2Source = 4548,
        IdTrigger2SourceLabel = 4549,
        IdTrigger2LevelLabel = 4550,
        IdTrigger2SlopeLabel = 4551,
        IdTrigger1Qualifier = 4552,
        IdTrigger1SlopeLabel = 4553,
        IdTrigger2Qualifier = 4554,
        IdTrigger2Combination = 4555,
    };
    // Posted to the parent after Stop: the view resets its renderer (wParam 1).
    static constexpr int kResetRendererEvent = QEvent::User + 3;

    // The link starts the engine; either may be null (no drive: the pane shows the settings only).
    HiResScopeSetupPane(QWidget* parent, motion::host::DataAcquisition::IDataAcquisition* engine,
                        motion::host::ChannelResources* link);
    ~HiResScopeSetupPane() override;

    // The set-up stays usable in every access state.
    void SetEnabled(bool enabled) override;
    // The scale edit shows the channel's scale; only its spin button changes it.
    bool IsControlEnabled(int id) override { return id != IdScale; }
    void InitControls() override;
    void UpdateControls() override;
    void OnDetached() override;

    void AddSubscriber(IScopeSetupSubscriber* subscriber);
    void RemoveSubscriber(IScopeSetupSubscriber* subscriber);

    void OnTriggerLevelMoved(int n, double level) override;
    void OnSampleRateChanged(int code) override;
    void OnAcquisitionStopped() override;
    void OnAcquisitionStarted() override;
    void OnChannelsChanged(bool listChanged) override;
    void OnChannelDisplayChanged() override { OnChannelsChanged(false); }
    void OnChannelRemoved() override {}
    void OnPresetApplied(int presetIndex) override;
    void OnChannelAdded() override {}
    // IOfflineDisplaySubscriber
    void OnOfflineDisplayEnded() override {}
    void OnOfflineScaleChanged() override;
    void EnableLiveControls(bool /*enable*/) override {}

    // A single capture came in and the engine stopped: "Run" arms the next one.
    void singleCaptureEnded();
    // A scope opened again with the set-up it had: called before the pane is initialised, it
    // shows the settings as they stand instead of the first preset's defaults.
    void openWithSettings() { openWithSettings_ = true; }
    // Those settings go to the engine as a preset's do, with the trigger sources they name.
    void applyOpeningSettings() { OnPresetApplied(kNoPreset); }

    HiResScopeSetup* setupEditor() const;
    SignalMenus& signalMenus() { return menus_; }
    bool isAdvancedMenu() const { return advancedMenu_; }
    const std::set<std::int32_t>& pendingBits(int n) const { return pending_[static_cast<std::size_t>(n)]; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // No preset's defaults: the sources as the settings name them.
    static constexpr int kNoPreset = -1;

    struct TriggerControls {
        int source;
        int level;
        int unit;
        int slope;
        int qualifier;
        int slopeLabel;
        int step;
        int sourceParam;
        int levelParam;
        int unitParam;
        int slopeParam;
        int qualifierParam;
    };
    static const std::array<TriggerControls, 2> kTriggers;

    void BuildControls();
    template <typename Handler>
    void Guarded(Handler handler);
    void Notify(void (IScopeSetupSubscriber::*operation)());
    void NotifyTrigger(int n);
    void ShowError(const QString& text);
    void ShowTimeBase();
    void ShowChannel();

    void OnModeChanged();
    void OnTimeDivisionChanged();
    void OnSampleRateSelected();
    void OnSlopeChanged(int n);
    void OnQualifierChanged(int n);
    void OnScaleStep(int delta);
    void OnOffsetStep(int delta);
    void OnOffsetCommit();
    void OnLocationStep(int delta);
    void OnLocationCommit();
    void OnLevelStep(int n, int delta);
    void OnLevelCommit(int n);
    void OnRunStop();
    void OnTrigger2Toggled();

    void ShowLevel(int n);
    void ShowLevelUnit(int n);
    void ApplyLevelText(int n);
    void RestoreLevel(int n);
    void UpdateTriggerControls(int n);
    void UpdateSourceButton(int n);
    void ShowAggregateText(int n);
    // How trigger 2, with its slope (0 Up, 1 Down), combines with trigger 1.
    static QString CombinationText(std::int32_t slope2);
    void ShowTrigger2Controls(bool show, bool keepValues);
    bool HasSourceChannel(int n) const;

    // The signal menus: opened from a source button, a chosen signal, ticked bits, the menu closed.
    void OpenSourceMenu(int n);
    void OnMenuCommand(std::int32_t id);
    void OnBitSelection(std::int32_t id, bool add);
    bool SetSourceChecked(std::int32_t id, int n);
    void SettlePreviousTicks(std::int32_t clicked);
    bool AggregateCheck();
    void ApplyAggregate();
    void ApplySingleBit();
    void WatchMenus();

    motion::host::DataAcquisition::IDataAcquisition* engine_;
    motion::host::ChannelResources* link_;
    bool trigger2Enabled_ = false;
    bool openWithSettings_ = false;
    std::array<std::set<std::int32_t>, 2> pending_;
    std::array<std::set<std::int32_t>, 2> checked_;
    bool advancedMenu_ = false;
    SignalMenus menus_;
    int menuTrigger_ = 0;
    QRect menuRect_;
    QMenu* tickedMenu_ = nullptr;
    std::vector<IScopeSetupSubscriber*> subscribers_;
};

}  // namespace jov::setup::qor
