#pragma once

#include "gui/scope/ScopePane.h"
#include "framework/editors/JOVDataEditor.h"
#include "gui/scope/DataFileReader.h"
#include "gui/scope/ScopeSubscribers.h"
#include "gui/scope/SignalMenus.h"

#include <QEvent>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QMenu;
class QTableWidget;

namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
}

namespace jov::setup::qor {

// The editor of the channel list: its one parameter (0) is the scope's current channel.
class ChannelListEditor : public mfcext::mvc::JOVDataEditor {
public:
    mfcext::mvc::IFormSession* GetSession() override { return nullptr; }
    bool initialize() override { return true; }
    bool apply() override { return true; }
    bool getLabel(int id, QString& text) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    void collectGroups(std::vector<int>& /*groups*/) override {}
    void markSessionPending() override {}
};

// The list of the signals a scope shows, its channels: one row per channel with its colour and
// number, the signal's name, its scale and its offset. "+" adds a signal from the signal menu, "?"
// replaces the selected one, "-" removes it, and "Presets" loads or stores one of three layouts.
// The selected row is the scope's current channel, whose scale and offset the set-up pane edits.
// Rows hold scope signal ids; the engine's signal list is what the scope acquires.
class CChannelListPane : public ScopePane, public IScopeSetupSubscriber, public IOfflineDisplaySubscriber {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1348;
    enum ControlId : int { IdList = 2494, IdAdd = 1002, IdChange = 2623, IdRemove = 2622, IdPresets = 3126 };
    // Posted to the pane when the engine refused a signal: "+" stays disabled until a removal.
    static constexpr int kAddingRefusedEvent = QEvent::User + 0x0A;
    // Posted to the parent, with the row count, when a channel whose addition made the acquisition
    // fail was taken back.
    static constexpr int kChannelTakenBackEvent = QEvent::User + 0x0B;
    // The three presets: menu command, default name, default channels.
    struct PresetRow {
        int command;
        const char* name;
        std::array<std::int32_t, 2> channels;
    };
    static const std::array<PresetRow, 3> kPresets;

    // What the scope acquires.
    class IActiveSignals {
    public:
        virtual ~IActiveSignals() = default;
        virtual bool AddSignal(std::int32_t signalId) = 0;
        virtual bool RemoveSignal(std::int32_t signalId) = 0;
        virtual bool HasSignal(std::int32_t signalId) = 0;
        virtual bool CanAddMore() = 0;
        virtual bool IsDataAcquisition() = 0;
    };

    // The engine's list of acquired signals; refusals are shown here, the adding refusal is
    // posted to the pane.
    class DataAcquisitionActiveSignals : public IActiveSignals {
    public:
        DataAcquisitionActiveSignals(motion::host::DataAcquisition::IDataAcquisition* engine, QObject* pane)
            : engine_(engine), pane_(pane)
        {}
        bool AddSignal(std::int32_t signalId) override;
        bool RemoveSignal(std::int32_t signalId) override;
        bool HasSignal(std::int32_t signalId) override;
        bool CanAddMore() override;
        bool IsDataAcquisition() override { return true; }

    private:
        motion::host::DataAcquisition::IDataAcquisition* engine_;
        QObject* pane_;
    };

    CChannelListPane(QWidget* parent, motion::host::DataAcquisition::IDataAcquisition* engine);
    // Over other active signals (the classic scope gives its drive's trace).
    CChannelListPane(QWidget* parent, std::unique_ptr<IActiveSignals> signals);
    ~CChannelListPane() override;

    void SetEnabled(bool enabled) override;
    // "Add" while the scope can record one more signal, "Change" and "Remove" while there is a row.
    bool IsControlEnabled(int id) override;
    void InitControls() override;
    void UpdateControls() override;
    void OnDetached() override;

    void AddSubscriber(IChannelListSubscriber* subscriber);
    void RemoveSubscriber(IChannelListSubscriber* subscriber);

    void OnOffsetChanged() override { RewriteCurrentRow(); }
    void OnScaleChanged() override { RewriteCurrentRow(); }
    void OnTriggerChanged(int /*n*/) override {}
    void OnTimeBaseChanged() override {}
    void OnSetupApplied() override {}
    void OnStopRequested() override {}
    void OnModeChanged() override {}
    // IOfflineDisplaySubscriber: the live buttons follow the display.
    void OnOfflineDisplayEnded() override {}
    void EnableLiveControls(bool enable) override;
    void OnOfflineScaleChanged() override { RewriteCurrentRow(); }

    // The signal ids of the rows, top to bottom.
    std::vector<std::int32_t> channels() const;
    // The live channels: the rows, or while a file's channels are shown the rows they replaced.
    std::vector<std::int32_t> liveChannels() const { return savedOrder_.empty() ? channels() : savedOrder_; }
    // Before the pane is initialised: it opens with these channels in place of the first preset's,
    // and leaves the settings' preset, mode and time base as they are (a scope opened again with
    // the set-up it had).
    void openWith(std::vector<std::int32_t> channels) { openingChannels_ = std::move(channels); }
    QTableWidget* list() const { return list_; }
    // The list keeps room for that many rows, however little its view leaves it.
    void setMinimumRows(int rows);
    SignalMenus& signalMenus() { return menus_; }
    bool isAdvancedMenu() const { return advancedMenu_; }
    QMenu* presetsMenu() const { return presetsMenu_; }

    // Replaces the rows by the channels of an imported file (engine ids when the pane serves an
    // engine); false, after saying so, when a channel has no scope signal.
    bool ShowOfflineChannels(const std::vector<ImportScopeData::SignalInfo>& records);
    // Brings back the rows the file's channels replaced; false when one cannot be placed.
    bool RestoreChannels();
    bool showsOfflineChannels() const { return !offlineChannels_.empty(); }

    void AddChannel(std::int32_t signalId);
    // The selected row's signal replaced by another.
    void ChangeChannel(std::int32_t signalId);
    void RemoveSelectedChannel();
    void ApplyPresetCommand(int presetIndex);

protected:
    bool event(QEvent* event) override;

private:
    void BuildControls();
    void OpenSignalMenu(bool change);
    void AddRow(std::int32_t signalId);
    // The row of the id, appended when absent; -1 when it cannot be placed.
    int InsertChannelRow(std::int32_t signalId, bool& inserted);
    // The unit is the catalogue's unless an imported file's channel gives its own.
    void SetChannelRow(std::int32_t signalId, int row, const std::string* unit = nullptr);
    const std::string* OfflineUnit(std::int32_t scopeId) const;
    void RewriteRows();
    void RewriteCurrentRow();
    void RemoveAllRows();
    void UpdateButtons();
    void OnSelectionChanged();
    void LoadPreset(int presetIndex);
    void NotifyChanged(bool listChanged);
    template <typename Operation>
    void Notify(Operation operation);

    std::unique_ptr<IActiveSignals> active_;
    bool advancedMenu_ = false;
    SignalMenus menus_;
    QTableWidget* list_;
    QMenu* presetsMenu_;
    std::vector<IChannelListSubscriber*> subscribers_;
    bool addingBlocked_ = false;
    // The live rows while an imported file's channels are shown.
    std::vector<std::int32_t> savedOrder_;
    std::vector<ImportScopeData::SignalInfo> offlineChannels_;
    bool initialised_ = false;
    std::optional<std::vector<std::int32_t>> openingChannels_;
};

}  // namespace jov::setup::qor
