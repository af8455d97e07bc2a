/*
 * Pins down the value rules of ScopeSettings: which signal ids have a channel record, how the
 * rate, time-division and scale tables are indexed, and how presets save and restore the live
 * values. Most tests build their own store instead of using the singleton, so nothing carries over
 * between them. The table rows and codes checked here are also what the setup editor's choices
 * rest on, so a shifted row shows up in both places.
 */
#include "gui/scope/ScopeSettings.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace jov::setup::qor {
namespace {

std::string ChannelFailure(std::int32_t id)
{
    // A fresh store for each id keeps one lookup from affecting the next. Only std::out_of_range
    // is turned into text; another exception would fail the test.
    ScopeSettings settings;
    try {
        settings.channelRecord(id);
    } catch (const std::out_of_range& failure) {
        return failure.what();
    }
    return "accepted";
}

TEST(ScopeSettingsStore, KeepsAChannelRecordForEverySignalOfTheScopesOnly)
{
    struct Case {
        std::int32_t id;
        const char* outcome;
    };
    // The cases sit on both sides of each edge: 0 to 163 and 1025 to 1119 are accepted, and the
    // gap between them is refused like the ids outside.
    for (const Case& c : {Case{-1, "Unsupported channel: -1"}, Case{0, "accepted"}, Case{163, "accepted"},
                          Case{164, "Unsupported channel: 164"}, Case{1024, "Unsupported channel: 1024"},
                          Case{1025, "accepted"}, Case{1119, "accepted"}, Case{1120, "Unsupported channel: 1120"}})
        EXPECT_EQ(ChannelFailure(c.id), c.outcome) << c.id;

    ScopeSettings settings;
    EXPECT_EQ(settings.channelRecord(1119).scaleStep, 18);
    // channelRecord returns a reference into the store, so the write must show in the next lookup
    // of 1025 while its neighbour 1026 keeps the default.
    settings.channelRecord(1025).offset = 2.5;
    EXPECT_EQ(settings.channelRecord(1025).offset, 2.5);
    EXPECT_EQ(settings.channelRecord(1026).offset, 0.0);
}

TEST(ScopeSettingsStore, StartsAtOneMillisecondPerDivisionAndFindsTableRowsExactly)
{
    ScopeSettings settings;
    EXPECT_EQ(settings.timeDivisionIndex(), 1);
    EXPECT_EQ(settings.trigger.triggerMode, ScopeSettings::Auto);
    EXPECT_EQ(settings.trigger.triggerSource1, 25);
    EXPECT_EQ(settings.cursorSignal1, -1);
    // A division is a unit in seconds and a count. 3 x 0.001 s has no row, so the index is -1
    // rather than that of the nearest row.
    settings.timeDivision = {0.001, 3};
    EXPECT_EQ(settings.timeDivisionIndex(), -1);
    settings.timeDivision = {1e-6, 500};
    EXPECT_EQ(settings.timeDivisionIndex(), 0);
    settings.timeDivision = {1.0, 2};
    EXPECT_EQ(settings.timeDivisionIndex(), 11);
}

TEST(ScopeSettingsStore, RateFactorIsTheSamplePeriodInMilliseconds)
{
    struct Case {
        std::int32_t code;
        double factor;
    };
    ScopeSettings settings;
    // Codes -1 and 15 lie just outside the table and give 0.0 instead of throwing, so a caller
    // that divides by the factor has to check for it.
    for (const Case& c : {Case{-1, 0.0}, Case{0, 0.05}, Case{1, 0.1}, Case{4, 1.0}, Case{10, 100.0}, Case{11, 200.0},
                          Case{12, 500.0}, Case{14, 2000.0}, Case{15, 0.0}}) {
        settings.rateCode = c.code;
        EXPECT_DOUBLE_EQ(settings.rateFactor(), c.factor) << c.code;
    }
}

TEST(ScopeSettingsStore, ScaleTableSpansMicroToMegaInOneTwoFiveSteps)
{
    EXPECT_EQ(ScopeSettings::scaleRow(0).factor * ScopeSettings::scaleRow(0).number, 1e-6);
    EXPECT_STREQ(ScopeSettings::scaleRow(18).numberText, "1 ");
    EXPECT_STREQ(ScopeSettings::scaleRow(18).prefix, "");
    EXPECT_STREQ(ScopeSettings::scaleRow(17).prefix, "m");
    // Three rows make a decade, so row 18 is six decades above row 0: 1e-6 x 1e6 = 1. Row 44 is 14
    // decades and two steps up, 5 x 1e8. Row 45 is past the end and throws.
    EXPECT_EQ(ScopeSettings::scaleRow(44).factor * ScopeSettings::scaleRow(44).number, 5e8);
    EXPECT_THROW(ScopeSettings::scaleRow(45), std::out_of_range);
}

TEST(ScopeSettingsStore, TriggerSettersChooseTriggerOneOrTwo)
{
    ScopeSettings settings;
    settings.setTriggerLevel(0, 1.5);
    // Any index but 0 tried here sets the second level, so 7 lands in triggerLevel2. The source
    // setter is stricter and ignores index 2.
    settings.setTriggerLevel(7, -2.0);
    EXPECT_EQ(settings.triggerLevel1, 1.5);
    EXPECT_EQ(settings.triggerLevel2, -2.0);
    settings.setTriggerSource(1, 20);
    settings.setTriggerSource(2, 30);  // no third trigger
    EXPECT_EQ(settings.trigger.triggerSource1, 25);
    EXPECT_EQ(settings.trigger.triggerSource2, 20);
    settings.setTriggerBits(1, {1025, 1026});
    EXPECT_TRUE(settings.triggerBits1.empty());
    EXPECT_EQ(settings.triggerBits2.size(), 2u);
}

TEST(ScopeSettingsStore, PresetsKeepTheirLevelsWholeAndOverwriteByIdInPlace)
{
    ScopeSettings settings;
    settings.triggerLevel1 = 2.7;
    settings.triggerLevel2 = -1.5;
    settings.rateCode = 6;
    settings.timeDivision = {0.001, 50};
    settings.trigger.triggerSource1 = 20;
    settings.storePreset(7, "Velocity step");
    settings.storePreset(8, "Other");
    // Changed between the two stores of id 7, so that the second store has a new source to save as
    // well as a new name.
    settings.trigger.triggerSource1 = 30;
    settings.storePreset(7, "Renamed");
    ASSERT_EQ(settings.presets().size(), 2u);
    // Preset 7 keeps its place ahead of 8 after being stored again; an erase and append would have
    // moved it to the end.
    EXPECT_EQ(settings.presets()[0].id, 7);
    std::string name = "untouched";
    // An unknown id leaves the caller's string as it was, so the caller must set a fallback before
    // the call.
    settings.presetName(9, name);
    EXPECT_EQ(name, "untouched");
    settings.presetName(7, name);
    EXPECT_EQ(name, "Renamed");
    EXPECT_EQ(settings.presetTriggerSource(7), 30);
    EXPECT_EQ(settings.presets()[0].trigger.triggerSource1, 30);
    EXPECT_EQ(settings.presetTriggerSource(9), -1);

    // Wipes the live values first, so that what is read after selectPreset can only come from the
    // preset. The fractions in 2.7 and -1.5 would expose a level cut to an integer.
    settings.triggerLevel1 = settings.triggerLevel2 = 0.0;
    settings.rateCode = 1;
    settings.timeDivision = {};
    settings.selectPreset(7, false);
    EXPECT_TRUE(settings.hasCurrentPreset());
    EXPECT_EQ(settings.triggerLevel1, 2.7);
    EXPECT_EQ(settings.triggerLevel2, -1.5);
    EXPECT_EQ(settings.rateCode, 6);
    EXPECT_EQ(settings.timeDivisionIndex(), 6);

    settings.removePreset(7);
    EXPECT_FALSE(settings.hasPreset(7));
    ASSERT_EQ(settings.presets().size(), 1u);
    EXPECT_EQ(settings.presets()[0].id, 8);
}

TEST(ScopeSettingsStore, PresetDefaultsDependOnThePresetId)
{
    struct Case {
        std::int32_t presetId;
        bool autoMode;
        std::int32_t mode;
        std::int32_t rateCode;
        int timeDivision;
    };
    // The store starts at rate 6 and 50 msec: ids other than 0 to 2 keep them.
    for (const Case& c : {Case{0, false, ScopeSettings::Normal, 1, 1}, Case{1, true, ScopeSettings::Auto, 4, 4},
                          Case{2, false, ScopeSettings::Normal, 4, 4}, Case{3, true, ScopeSettings::Auto, 6, 6}}) {
        // No preset is stored in this store, so selectPreset falls back to defaults. Id 0 gives
        // rate code 1 (0.1 ms) with row 1 (1 ms a division), ids 1 and 2 give code 4 (1 ms) with
        // row 4, and the mode follows the autoMode argument.
        ScopeSettings settings;
        settings.rateCode = 6;
        settings.timeDivision = {0.001, 50};
        // Slope, location and level start away from their defaults, so the checks below prove that
        // they are reset for every id, including 3, which keeps its rate and division.
        settings.trigger.triggerSlope1 = 1;
        settings.trigger.triggerLocation = 2;
        settings.triggerLevel1 = 3.0;
        settings.selectPreset(c.presetId, c.autoMode);
        EXPECT_EQ(settings.trigger.triggerMode, c.mode) << c.presetId;
        EXPECT_EQ(settings.rateCode, c.rateCode) << c.presetId;
        EXPECT_EQ(settings.timeDivisionIndex(), c.timeDivision) << c.presetId;
        EXPECT_EQ(settings.trigger.triggerSlope1, 0);
        EXPECT_EQ(settings.trigger.triggerLocation, 5);
        EXPECT_EQ(settings.triggerLevel1, 0.0);
    }
}

}  // namespace
}  // namespace jov::setup::qor
