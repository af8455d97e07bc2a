#pragma once

#include "framework/editors/JOVDataEditor.h"

#include <cstdint>
#include <memory>

namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
}

namespace jov::setup::qor {

// The editor of a scope's "Measure" group: which recorded signal each of the two channel-cursor
// pairs measures, offered as "Off" and "Channel1: <signal>".."ChannelN: <signal>" in recording
// order. The choice lives
// in the scope settings (cursorSignal1, cursorSignal2) as a signal id, so a channel that stops being
// recorded reads back as "Off" without the choice being lost.
class ScopeEditor : public mfcext::mvc::JOVDataEditor {
public:
    static constexpr int kCursor1 = 1;
    static constexpr int kCursor2 = 3;

    // The signals a scope records, by 1-based position.
    class IActiveSignals {
    public:
        virtual ~IActiveSignals() = default;
        // The id at the position; 0 beyond the list.
        virtual std::int32_t signalAt(int position) const = 0;
        // The position of the id; 0 when it is not recorded.
        virtual int positionOf(std::int32_t signalId) const = 0;
        virtual bool isValid() const = 0;
        virtual int count() const = 0;
        // The scope signal id (as the signal catalogue names it) at the position.
        virtual std::int32_t scopeIdAt(int position) const { return signalAt(position); }
    };

    // The selected signals of an acquisition engine, asked anew on every call.
    class DataAcquisitionActiveSignals : public IActiveSignals {
    public:
        explicit DataAcquisitionActiveSignals(motion::host::DataAcquisition::IDataAcquisition* engine) : engine_(engine)
        {}
        std::int32_t signalAt(int position) const override;
        int positionOf(std::int32_t signalId) const override;
        bool isValid() const override;
        int count() const override;
        std::int32_t scopeIdAt(int position) const override;

    private:
        motion::host::DataAcquisition::IDataAcquisition* engine_;
    };

    // The engine's selected signals are within its limits (count and total size).
    static bool SelectedSignalsValid(motion::host::DataAcquisition::IDataAcquisition& engine);

    explicit ScopeEditor(std::unique_ptr<IActiveSignals> signals);
    // Over the selected signals of a high-resolution scope's engine (not owned).
    explicit ScopeEditor(motion::host::DataAcquisition::IDataAcquisition* engine);

    mfcext::mvc::IFormSession* GetSession() override { return nullptr; }
    bool initialize() override { return true; }
    bool apply() override { return true; }
    bool getLabel(int id, QString& text) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;
    bool isValid() override { return signals_->isValid(); }
    void collectGroups(std::vector<int>& /*groups*/) override {}
    void markSessionPending() override {}

    const IActiveSignals& activeSignals() const { return *signals_; }

private:
    std::unique_ptr<IActiveSignals> signals_;
};

}  // namespace jov::setup::qor
