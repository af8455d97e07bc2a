/*
 * Pins the enumeration wrappers that hold an acquisition's trigger and rate choices: the text each
 * value prints, how out-of-range values are handled, and the link between sample rates and
 * decimation rates. Both rate types share one index, so a value converted one way and back must
 * return unchanged. The two conversions throw outside their table, while a rate object can still
 * be built from a bad index and then reports a period of zero.
 */
#include "daq/AcquisitionEnums.h"
#include "daq/DataAcquisitionException.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace jov::motion::host::DataAcquisition {
namespace {

TEST(AcquisitionEnums, TextsAndRanges)
{
    // Value 12 prints an empty text rather than throwing, although 8 and 18 on either side of it
    // have texts.
    EXPECT_EQ(C_TriggerType(E_TriggerType{12}).ToString(), "");
    EXPECT_EQ(C_TriggerType(E_TriggerType{8}).ToString(), "LessThan Or Equal To Trigger");
    EXPECT_EQ(C_TriggerType(E_TriggerType{18}).ToString(), "Data Match All");
    const C_TriggerType highest(E_TriggerType{20});
    // Stepping past the highest value stays at 20; it neither wraps to the start nor leaves the
    // range.
    EXPECT_EQ(highest.Next(highest.Get()), 20);
    EXPECT_EQ(C_TriggerPolarity(E_TriggerPolarity{1}).ToString(), "Inverted");
    EXPECT_EQ(C_TriggerCombination(E_TriggerCombination{5}).ToString(), "Trigger 1 XOR Trigger 2");
    EXPECT_EQ(C_DataAqOperationalMode(E_DataAqOperationalMode{4}).ToString(), "Single Trigger Mode");
    EXPECT_EQ(C_DataAqDecimationRate(E_DataAqDecimationRate{9}).ToString(), "Every 1,000 Interrupts");

    C_TriggerCombination combination;
    EXPECT_FALSE(combination.IsValid(6));
    try {
        // The refused value must not be stored: Set throws on 6, and Get still gives the initial 0
        // afterwards.
        combination.Set(6);
        FAIL();
    } catch (const std::invalid_argument& failure) {
        EXPECT_STREQ(failure.what(), "Invalid Enumeration Value: 6");
    }
    EXPECT_EQ(combination.Get(), 0);
    // A clone keeps its class, so it still prints its text.
    EXPECT_EQ(dynamic_cast<C_TriggerCombination&>(*C_TriggerCombination(E_TriggerCombination{3}).Clone()).ToString(),
              "Trigger 1 OR Trigger 2");
}

TEST(AcquisitionEnums, SampleRatesAndDecimationAreOneSetting)
{
    struct Case {
        int index;
        double period;
        E_UnitPrefix prefix;
        const char* text;
    };
    // The prefix follows the size of the period: 0.001 s prints as "1 ms" and 0.5 s as "500 ms",
    // but 2.0 s needs no prefix.
    for (const Case& c : {Case{0, 0.00005, E_UnitPrefix::Micro, "50 mus"}, Case{4, 0.001, E_UnitPrefix::Milli, "1 ms"},
                          Case{12, 0.5, E_UnitPrefix::Milli, "500 ms"}, Case{14, 2.0, E_UnitPrefix::None, "2 s"}}) {
        const C_SampleRate rate = DecimationToSampleRate(E_DataAqDecimationRate{static_cast<unsigned>(c.index)});
        EXPECT_EQ(rate.Get(), c.index);
        EXPECT_DOUBLE_EQ(rate.GetPeriodSeconds(), c.period);
        EXPECT_EQ(rate.GetUnit().prefix.Get(), static_cast<int>(c.prefix));
        EXPECT_EQ(rate.GetUnit().type.Get(), static_cast<int>(E_UnitType::Seconds));
        EXPECT_EQ(rate.ToString(), c.text);
        EXPECT_EQ(static_cast<unsigned>(SampleRateToDecimation(E_SampleRate{c.index})), static_cast<unsigned>(c.index));
    }
}

TEST(AcquisitionEnums, RatesOutsideTheTableAreRefused)
{
    try {
        SampleRateToDecimation(E_SampleRate{15});
        FAIL();
    } catch (const DataAcquisitionException& failure) {
        EXPECT_EQ(failure.code, 2);
        // Index 15 has no period, so the message shows "0 s"; the decimation message below ends
        // after its colon instead.
        EXPECT_STREQ(failure.what(), "Invalid Sample Rate: 0 s");
    }
    try {
        DecimationToSampleRate(E_DataAqDecimationRate{15});
        FAIL();
    } catch (const DataAcquisitionException& failure) {
        EXPECT_EQ(failure.code, 2);
        EXPECT_STREQ(failure.what(), "Invalid Decimation Rate: ");
    }
    EXPECT_EQ(C_SampleRate(E_SampleRate{-1}).GetPeriodSeconds(), 0.0);
}

}  // namespace
}  // namespace jov::motion::host::DataAcquisition
