#pragma once

#include "framework/editors/TransferEditor.h"

#include <array>
#include <cstdint>

namespace jov::motion::drive::model::status {
class Trace;
}

namespace jov::setup::qor {

// The classic scope's set-up: keeps the scope settings, the drive model's trace (what the drive
// records with) and the texts the set-up pane shows in step. Time division, channel scale and
// offset, the horizontal trigger location, trigger source, level, slope and mode.
class ScopeSetupEditor : public mfcext::mvc::TransferEditor {
public:
    enum Param : int {
        TimeDivision = 0,
        ChannelDivision = 1,
        ChannelOffset = 2,
        ChannelOffsetUnit = 3,
        TriggerLocation = 4,
        TriggerSource = 5,
        TriggerLevel = 6,
        TriggerLevelUnit = 7,
        TriggerSlope = 8,
        TriggerMode = 9,
        RawTriggerLocation = 10,
    };
    static constexpr int kTraceTransfer = 50;
    static constexpr int kLocations = 11;
    // Percent of the trace before the trigger, by location index.
    static constexpr std::array<double, kLocations> kLocationTable{98.5, 89.2, 79.3, 69.3, 59.5, 49.7,
                                                                   39.6, 29.7, 19.8, 9.8,  0.0};
    // The first time division Roll offers ("200 msec").
    static constexpr int kFirstRollDivision = 8;

    explicit ScopeSetupEditor(mfcext::mvc::IFormSession& session);

    bool initialize() override;
    bool apply() override { return ApplyGroup(kTraceTransfer); }
    int GetTransferIndex(int /*id*/) override { return kTraceTransfer; }
    void collectGroups(std::vector<int>& /*groups*/) override {}
    void markSessionPending() override {}
    bool getLabel(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool acceptDoubleParam(int id, double value) override;
    bool getEnumParam(int id, int& value) override;
    bool acceptEnumParam(int id, int value) override;
    bool getIntParam(int id, int& value) override;
    bool acceptIntParam(int id, int value) override;
    bool getStringParam(int id, QString& text) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;

    // The scope settings' trigger location into the trace; true when it changed.
    bool syncTriggerLocation();
    // The trigger source of the preset: the custom preset's, else the preset's default.
    void applyPresetTriggerSource(int presetIndex);

    // The drive's samples per 100 plot units: a two-hundredth of the PWM frequency, at least 1.
    std::int32_t locationBase() const { return locationBase_; }
    std::int32_t locationIndex() const { return locationIndex_; }
    motion::drive::model::status::Trace* trace() const;

private:
    void writeLocation();
    void writeSamplePeriod();
    double triggerFactor() const;

    std::int32_t locationIndex_ = 5;
    std::int32_t locationBase_ = 100;
    bool timeBaseSyncPending_ = true;
};

}  // namespace jov::setup::qor
