#pragma once

#include "framework/editors/JOVDataEditor.h"

#include <cstdint>
#include <memory>
#include <set>

namespace jov::motion::host::DataAcquisition {
class IDataAcquisition;
}
namespace jov::motion::fieldbus {
class Channel;
}

namespace jov::setup::qor {

class TriggerConfigurator;

// The editor of the high-resolution scope's set-up: display and trigger settings under small
// parameter ids. It edits no drive parameter; every accepted value goes at once into the shared
// scope settings and into the acquisition engine, which it configures directly. Reading the
// slope, qualifier, mode or a source sends the stored value to the engine again, so that reading
// the editor re-establishes the engine's trigger state. Without an engine every operation that
// needs one answers false.
class HiResScopeSetup : public mfcext::mvc::JOVDataEditor {
public:
    enum Param : int {
        SampleRate = 0,
        TimeDivision = 1,
        ChannelDivision = 2,
        ChannelOffset = 3,
        ChannelOffsetUnit = 4,
        TriggerLocation = 5,
        TriggerSource = 6,
        TriggerLevel = 7,
        TriggerLevelUnit = 8,
        TriggerSlope = 9,
        TriggerMode = 10,
        TriggerCount = 11,
        TriggerQualifier = 12,
        Trigger2Source = 13,
        Trigger2Level = 14,
        Trigger2LevelUnit = 15,
        Trigger2Slope = 16,
        Trigger2Qualifier = 17,
    };
    // Engine capture modes of the scope modes Normal, Single, Auto and Roll.
    static constexpr std::int32_t kEngineSingle = 1;
    static constexpr std::int32_t kEngineNormal = 2;
    static constexpr std::int32_t kEngineAuto = 3;
    static constexpr std::int32_t kEngineRoll = 4;

    // The channel describes the drive's link (a slow serial link cannot roll); either may be null.
    HiResScopeSetup(motion::host::DataAcquisition::IDataAcquisition* engine,
                    const motion::fieldbus::Channel* channel = nullptr);
    ~HiResScopeSetup() override;

    mfcext::mvc::IFormSession* GetSession() override { return nullptr; }
    bool initialize() override { return load(); }
    bool apply() override { return true; }
    // A new trigger configurator over the engine; false without an engine.
    bool load();

    bool getLabel(int id, QString& text) override;
    bool getDoubleParam(int id, double& value) override;
    bool getEnumParam(int id, int& value) override;
    bool getIntParam(int id, int& value) override;
    bool getStringParam(int id, QString& text) override;
    // The engine's configured signals are within its limits.
    bool isValid() override;
    void collectGroups(std::vector<int>& /*groups*/) override {}
    void markSessionPending() override {}
    bool acceptDoubleParam(int id, double value) override;
    bool acceptEnumParam(int id, int value) override;
    bool acceptIntParam(int id, int value) override;
    bool getEnumEntries(int id, EnumEntries& entries) override;

    // A serial link below 57600 baud: too slow for Roll mode.
    bool IsSlowSerialLink() const;
    // Sends an exact trigger position (0 <= percent < 100) and keeps its tens; false when refused
    // or unchanged.
    bool SetTriggerLocation(double percent);
    // Takes the scope settings' trigger location when it changed there.
    bool SyncTriggerLocation();
    // Unless the current preset is stored (or the index names no preset), trigger 1 gets the
    // preset's default source and trigger 2 none; then both triggers are sent.
    bool ResetTriggerSources(int presetIndex);
    bool ApplyTriggerSource(int n);
    bool IsSameAggregateSource(int n, const std::set<std::int32_t>& bits) const;
    bool SetAggregateSource(int n, const std::set<std::int32_t>& bits);

    // The engine's capture mode; the stored mode's code without an engine.
    std::int32_t engineMode() const;
    bool isRollMode() const { return engineMode() == kEngineRoll; }
    std::uint32_t triggerLocation() const { return triggerLocation_; }
    motion::host::DataAcquisition::IDataAcquisition* engine() const { return engine_; }
    // The scale multiplier of the channel that shows trigger n's signal; throws std::out_of_range
    // when that signal has no channel record.
    double triggerScaleFactor(int n) const;
    static std::int32_t EngineModeOf(std::int32_t scopeMode);

private:
    bool acceptMode(std::int32_t mode);
    bool acceptSource(int n, std::int32_t signalId);
    void setSampleRate(std::int32_t code);
    QString levelUnit(int n) const;

    motion::host::DataAcquisition::IDataAcquisition* engine_;
    const motion::fieldbus::Channel* channel_;
    std::unique_ptr<TriggerConfigurator> configurator_;
    std::uint32_t triggerLocation_ = 5;  // tens of percent
};

}  // namespace jov::setup::qor
