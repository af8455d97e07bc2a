#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace jov::setup::qor {

// The oscilloscope settings both scopes share: time division, sample rate, the two triggers, each
// signal's channel scale and offset, the signals of the channel cursors and the user's trigger
// presets. The set-up editors write it; views, renderers and charts read it. It is not persisted:
// every run of the program starts from the same values. No lock: only the user-interface thread
// uses it.
class ScopeSettings {
public:
    // A channel's scale is a row of the scale table; its offset is in the row's prefixed unit.
    struct ChannelRecord {
        std::int32_t scaleStep = 18;  // "1 /Div"
        double offset = 0.0;
    };

    struct TimeDivision {
        double unit = 0.001;  // seconds
        std::uint32_t count = 1;
        bool operator==(const TimeDivision&) const = default;
    };

    struct ScaleRow {
        double factor;
        std::int32_t number;
        const char* numberText;
        const char* prefix;
    };

    enum TriggerMode : std::int32_t { Normal = 0, Single = 1, Auto = 2, Roll = 3 };

    struct TriggerSettings {
        std::int32_t triggerMode = Auto;
        std::int32_t triggerSource1 = 25;
        std::int32_t triggerLocation = 5;
        std::int32_t triggerSlope1 = 0;
        std::int32_t triggerWindow1 = 0;
        std::int32_t triggerSlope2 = 0;
        std::int32_t triggerSource2 = 0;  // 0: trigger 2 off
        std::int32_t triggerWindow2 = 0;
    };

    // A custom trigger preset. Its levels keep their fractions: a level of 0.5 A is not 0 A.
    struct Preset {
        std::int32_t id = 0;
        std::string name;
        TimeDivision timeDivision;
        TriggerSettings trigger;
        double triggerLevel1 = 0.0;
        double triggerLevel2 = 0.0;
        std::int32_t rateCode = 1;
    };

    static constexpr int kScaleRows = 45;
    static constexpr int kTimeDivisions = 12;
    // The id the set-up panes show when no channel is current.
    static constexpr std::int32_t kNoChannel = 164;
    // The signal of an aggregate trigger over several bits.
    static constexpr std::int32_t kAggregateSignal = 1119;

    static ScopeSettings& Instance();
    // A store with the initial values of its own (tests).
    ScopeSettings();

    // Put everything back to the values of a fresh store.
    void reset();

    // Signal ids 0 to 163 and 1025 to 1119; any other throws std::out_of_range "Unsupported channel: <id>".
    ChannelRecord& channelRecord(std::int32_t signalId);
    static bool hasChannel(std::int32_t signalId);

    static const ScaleRow& scaleRow(int row);
    static const TimeDivision& timeDivisionRow(int row);
    // The spacing in ms of two samples at a rate code; 0 for a code outside 0 to 14.
    static double rateFactorOf(std::int32_t rateCode);

    double rateFactor() const { return rateFactorOf(rateCode); }
    // One division of the time base in ms.
    double divisionMs() const { return timeDivision.count * timeDivision.unit * 1000.0; }
    // The row of the time-division table equal to timeDivision, -1 when none is.
    int timeDivisionIndex() const;
    void setTriggerLevel(int which, double value);
    void setTriggerSource(int which, std::int32_t signalId);
    void setTriggerBits(int which, const std::set<std::int32_t>& bits);
    const std::set<std::int32_t>& triggerBits(int which) const { return which == 0 ? triggerBits1 : triggerBits2; }
    std::int32_t triggerSource(int which) const { return which == 0 ? trigger.triggerSource1 : trigger.triggerSource2; }
    double triggerLevel(int which) const { return which == 0 ? triggerLevel1 : triggerLevel2; }

    bool hasPreset(std::int32_t id) const;
    bool hasCurrentPreset() const { return hasPreset(presetId); }
    void presetName(std::int32_t id, std::string& name) const;
    // Its trigger-1 source; -1 without such a preset.
    std::int32_t presetTriggerSource(std::int32_t id) const;
    // Records the current settings under the id: an existing preset of the id is overwritten.
    void storePreset(std::int32_t id, const std::string& name);
    void removePreset(std::int32_t id);
    // The current preset's settings, or the defaults of its id when none is stored.
    void applyPreset(bool autoMode);
    void selectPreset(std::int32_t id, bool autoMode);
    const std::vector<Preset>& presets() const { return presets_; }

    std::int32_t presetId = 0;
    TimeDivision timeDivision;
    double triggerLevel1 = 0.0;
    double triggerLevel2 = 0.0;
    std::int32_t selectedSignal = 25;
    std::int32_t rateCode = 1;
    // Roll starts at "1 msec" a sample; a link too slow for it moves the roll rate on for the
    // capture in Roll, until Roll is left or the scope closes.
    static constexpr std::int32_t kDefaultRollRateCode = 4;
    // The slowest rate a slow link moves Roll to, "50 msec": four samples a division at the
    // shortest roll division still show a trace.
    static constexpr std::int32_t kSlowestRollRateCode = 9;
    std::int32_t rollRateCode = kDefaultRollRateCode;
    std::set<std::int32_t> triggerBits1;
    std::set<std::int32_t> triggerBits2;
    std::int32_t cursorSignal1 = -1;  // -1 or 0: no signal
    std::int32_t cursorSignal2 = -1;
    bool acquisitionFailed = false;
    TriggerSettings trigger;

private:
    const Preset* findPreset(std::int32_t id) const;

    std::vector<ChannelRecord> values_;  // ids 0 to 163
    std::vector<ChannelRecord> bits_;    // ids 1025 to 1119
    std::vector<Preset> presets_;
};

}  // namespace jov::setup::qor
