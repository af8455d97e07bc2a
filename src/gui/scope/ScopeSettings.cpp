/*
 * Holds the scope's working settings in one shared object, together with the scale and time tables
 * they refer to. Channel records lie in two arrays, one for each range of signal numbers, and are
 * reached through channelRecord. storePreset copies the working time base, trigger, levels and
 * rate into a named record, and selectPreset brings them back or falls back on built-in values.
 * The object takes no lock of its own.
 */
#include "gui/scope/ScopeSettings.h"

#include "daq/AcquisitionEnums.h"

#include <array>
#include <stdexcept>

namespace jov::setup::qor {

namespace {

// Signal numbers 0 to 163 and 1025 to 1119 have a channel record. reset sizes the arrays from
// these limits, so hasChannel and channelRecord must test against the same ones.
constexpr std::int32_t kLastValueSignal = 163;
constexpr std::int32_t kFirstBitSignal = 1025;
constexpr std::int32_t kLastBitSignal = 1119;

// A channel's scaleStep is an index into this table, nine rows to a prefix: row 17 is 500 times
// 0.001, row 18 is 1. Inserting or reordering rows would change the scale of steps already stored.
constexpr std::array<ScopeSettings::ScaleRow, ScopeSettings::kScaleRows> kScaleTable = {{
    {1e-6, 1, "1 ", "u"},
    {1e-6, 2, "2 ", "u"},
    {1e-6, 5, "5 ", "u"},
    {1e-6, 10, "10 ", "u"},
    {1e-6, 20, "20 ", "u"},
    {1e-6, 50, "50 ", "u"},
    {1e-6, 100, "100 ", "u"},
    {1e-6, 200, "200 ", "u"},
    {1e-6, 500, "500 ", "u"},
    {0.001, 1, "1 ", "m"},
    {0.001, 2, "2 ", "m"},
    {0.001, 5, "5 ", "m"},
    {0.001, 10, "10 ", "m"},
    {0.001, 20, "20 ", "m"},
    {0.001, 50, "50 ", "m"},
    {0.001, 100, "100 ", "m"},
    {0.001, 200, "200 ", "m"},
    {0.001, 500, "500 ", "m"},
    {1.0, 1, "1 ", ""},
    {1.0, 2, "2 ", ""},
    {1.0, 5, "5 ", ""},
    {1.0, 10, "10 ", ""},
    {1.0, 20, "20 ", ""},
    {1.0, 50, "50 ", ""},
    {1.0, 100, "100 ", ""},
    {1.0, 200, "200 ", ""},
    {1.0, 500, "500 ", ""},
    {1000.0, 1, "1 ", "k"},
    {1000.0, 2, "2 ", "k"},
    {1000.0, 5, "5 ", "k"},
    {1000.0, 10, "10 ", "k"},
    {1000.0, 20, "20 ", "k"},
    {1000.0, 50, "50 ", "k"},
    {1000.0, 100, "100 ", "k"},
    {1000.0, 200, "200 ", "k"},
    {1000.0, 500, "500 ", "k"},
    {1000000.0, 1, "1 ", "M"},
    {1000000.0, 2, "2 ", "M"},
    {1000000.0, 5, "5 ", "M"},
    {1000000.0, 10, "10 ", "M"},
    {1000000.0, 20, "20 ", "M"},
    {1000000.0, 50, "50 ", "M"},
    {1000000.0, 100, "100 ", "M"},
    {1000000.0, 200, "200 ", "M"},
    {1000000.0, 500, "500 ", "M"},
}};

// Unit times count is the division in seconds, from 0.0005 to 2. The divisions that applyPreset
// sets by itself, 1 ms and 10 ms, stand at rows 1 and 4.
constexpr std::array<ScopeSettings::TimeDivision, ScopeSettings::kTimeDivisions> kTimeDivisionRows = {{
    {1e-6, 500},
    {0.001, 1},
    {0.001, 2},
    {0.001, 5},
    {0.001, 10},
    {0.001, 20},
    {0.001, 50},
    {0.001, 100},
    {0.001, 200},
    {0.001, 500},
    {1.0, 1},
    {1.0, 2},
}};

}  // namespace

ScopeSettings& ScopeSettings::Instance()
{
    static ScopeSettings settings;
    return settings;
}

ScopeSettings::ScopeSettings()
{
    // Also gives the channel arrays their size, without which channelRecord would index empty
    // vectors.
    reset();
}

void ScopeSettings::reset()
{
    presetId = 0;
    timeDivision = {};
    triggerLevel1 = triggerLevel2 = 0.0;
    selectedSignal = 25;
    rateCode = 1;
    rollRateCode = kDefaultRollRateCode;
    triggerBits1.clear();
    triggerBits2.clear();
    cursorSignal1 = cursorSignal2 = -1;
    acquisitionFailed = false;
    trigger = {};
    values_.assign(kLastValueSignal + 1, ChannelRecord{});
    // Both limits are inside the range, so this makes 1119 - 1025 + 1 = 95 records.
    bits_.assign(kLastBitSignal - kFirstBitSignal + 1, ChannelRecord{});
    // Stored presets go as well, not just the working values.
    presets_.clear();
}

bool ScopeSettings::hasChannel(std::int32_t signalId)
{
    // Lets a caller ask before channelRecord, which throws for the numbers between the ranges,
    // such as 164.
    return (signalId >= 0 && signalId <= kLastValueSignal) ||
           (signalId >= kFirstBitSignal && signalId <= kLastBitSignal);
}

ScopeSettings::ChannelRecord& ScopeSettings::channelRecord(std::int32_t signalId)
{
    if (signalId >= 0 && signalId <= kLastValueSignal)
        return values_[static_cast<std::size_t>(signalId)];
    // The second array starts at the range's first number, so signal 1030 is at index 5.
    if (signalId >= kFirstBitSignal && signalId <= kLastBitSignal)
        return bits_[static_cast<std::size_t>(signalId - kFirstBitSignal)];
    throw std::out_of_range("Unsupported channel: " + std::to_string(signalId));
}

const ScopeSettings::ScaleRow& ScopeSettings::scaleRow(int row)
{
    // A negative row becomes a huge index in the cast, so at() throws std::out_of_range for it as
    // for a row past the end.
    return kScaleTable.at(static_cast<std::size_t>(row));
}

const ScopeSettings::TimeDivision& ScopeSettings::timeDivisionRow(int row)
{
    return kTimeDivisionRows.at(static_cast<std::size_t>(row));
}

double ScopeSettings::rateFactorOf(std::int32_t code)
{
    // The sample period itself: every code has its own period, 50 us for the fastest.
    if (code < 0 || code > 14)
        return 0.0;
    using motion::host::DataAcquisition::C_SampleRate;
    using motion::host::DataAcquisition::E_SampleRate;
    // Seconds become milliseconds, the unit of the chart's time axis, so 50 us gives 0.05.
    return C_SampleRate(E_SampleRate{code}).GetPeriodSeconds() * 1000.0;
}

int ScopeSettings::timeDivisionIndex() const
{
    for (int row = 0; row < kTimeDivisions; ++row) {
        if (kTimeDivisionRows[static_cast<std::size_t>(row)] == timeDivision)
            return row;
    }
    // The current division equals none of the table's rows.
    return -1;
}

// Anything other than 0 means the second trigger, while setTriggerSource ignores numbers other
// than 0 and 1.
void ScopeSettings::setTriggerLevel(int which, double value)
{
    (which == 0 ? triggerLevel1 : triggerLevel2) = value;
}

void ScopeSettings::setTriggerSource(int which, std::int32_t signalId)
{
    if (which == 0)
        trigger.triggerSource1 = signalId;
    else if (which == 1)
        trigger.triggerSource2 = signalId;
}

void ScopeSettings::setTriggerBits(int which, const std::set<std::int32_t>& bits)
{
    (which == 0 ? triggerBits1 : triggerBits2) = bits;
}

// The pointer leads into presets_, so it must not be kept across storePreset, removePreset or
// reset.
const ScopeSettings::Preset* ScopeSettings::findPreset(std::int32_t id) const
{
    for (const Preset& preset : presets_) {
        if (preset.id == id)
            return &preset;
    }
    return nullptr;
}

bool ScopeSettings::hasPreset(std::int32_t id) const
{
    return findPreset(id) != nullptr;
}

void ScopeSettings::presetName(std::int32_t id, std::string& name) const
{
    // An unknown id leaves the caller's string as it was.
    if (const Preset* preset = findPreset(id))
        name = preset->name;
}

std::int32_t ScopeSettings::presetTriggerSource(std::int32_t id) const
{
    const Preset* preset = findPreset(id);
    return preset ? preset->trigger.triggerSource1 : -1;
}

// Saves the working settings, not those of the selected preset, and leaves presetId alone. Trigger
// bits, channel records and the roll rate are not part of a preset.
void ScopeSettings::storePreset(std::int32_t id, const std::string& name)
{
    Preset record;
    record.id = id;
    record.name = name;
    record.timeDivision = timeDivision;
    record.trigger = trigger;
    record.triggerLevel1 = triggerLevel1;
    record.triggerLevel2 = triggerLevel2;
    record.rateCode = rateCode;
    bool found = false;
    for (Preset& preset : presets_) {
        if (preset.id == id) {
            preset = record;
            found = true;
        }
    }
    // A known id was overwritten in its place above, so only a new one lengthens the list.
    if (!found)
        presets_.push_back(record);
}

void ScopeSettings::removePreset(std::int32_t id)
{
    for (auto it = presets_.begin(); it != presets_.end(); ++it) {
        if (it->id == id) {
            presets_.erase(it);
            // erase has made the iterator invalid, so the loop must not go on.
            return;
        }
    }
}

void ScopeSettings::applyPreset(bool autoMode)
{
    // A stored preset goes before the built-in values, even under ids 0 to 2, and brings its own
    // trigger mode, so autoMode has no effect then.
    if (const Preset* preset = findPreset(presetId)) {
        timeDivision = preset->timeDivision;
        trigger = preset->trigger;
        triggerLevel1 = preset->triggerLevel1;
        triggerLevel2 = preset->triggerLevel2;
        rateCode = preset->rateCode;
        return;
    }
    // The built-in values cover the first trigger's slope and level, the mode and the location.
    // The trigger sources and the second level keep what they had.
    trigger.triggerSlope1 = 0;
    trigger.triggerMode = autoMode ? Auto : Normal;
    trigger.triggerLocation = 5;
    triggerLevel1 = 0.0;
    // Id 0 means 1 ms per division, ids 1 and 2 mean 10 ms. With another id that has no stored
    // preset, rate and division stay unchanged.
    if (presetId == 0) {
        rateCode = 1;
        timeDivision = {0.001, 1};
    } else if (presetId == 1 || presetId == 2) {
        rateCode = 4;
        timeDivision = {0.001, 10};
    }
}

void ScopeSettings::selectPreset(std::int32_t id, bool autoMode)
{
    // Must be set first, since applyPreset looks the preset up by presetId.
    presetId = id;
    applyPreset(autoMode);
}

}  // namespace jov::setup::qor
