// How the multimeter shows a value: prefixes by magnitude, prefixed units, centimetres in metres,
// signals that are never prefixed.

#include "gui/driveconfig/multimeter/MeterScale.h"

#include <gtest/gtest.h>

namespace jov::setup::qor {
namespace {

TEST(MeterScale, AValueIsShownWithThePrefixOfItsMagnitude)
{
    constexpr int kCurrent = 1;
    constexpr int kPositionMeasured = 9;
    struct Case {
        double value;
        int signal;
        const char* units;
        const char* text;
        const char* shownUnits;
    };
    const Case cases[] = {
        {0.00042, kCurrent, "A", "+420.00", "uA"},
        {999.9996, kCurrent, "A", "+1.0000", "kA"},  // nudged onto the decade
        {-0.5, kCurrent, "A", "-500.00", "mA"},
        {0, kCurrent, "A", "+0.0000", " A"},
        {12.5, kCurrent, " A", "+12.500", " A"},
        {2500000, kCurrent, "V", "+2.5000", "MV"},
        {2500, kCurrent, "mm", "+2.5000", " m"},  // a prefix of its own moves
        {0.5, kCurrent, "kNm", "+500.00", " Nm"},
        {2500, kCurrent, "cm", "+25.000", " m"},  // centimetres in metres
        {150, kCurrent, "cm/s", "+1.5000", " m/s"},
        {123456, kPositionMeasured, " counts", "+123456", " counts"},  // never prefixed
        {0, kPositionMeasured, " counts", "+0", " counts"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.value << " " << test.units);
        const meter::Shown shown = meter::Show(test.value, test.signal, QString::fromLatin1(test.units));
        EXPECT_EQ(shown.text.toStdString(), test.text);
        EXPECT_EQ(shown.units.toStdString(), test.shownUnits);
    }
}

TEST(MeterScale, TheCommutationPositionOfAFinerAbsoluteEncoderIsShiftedToItsCounts)
{
    struct Case {
        double value;
        int bits;
        double shown;
    };
    const Case cases[] = {
        {1000.7, 20, 1000.7},         // 20 bits: as reported
        {1000.7, 0, 1000.7},          // no resolution
        {1000.7, 23, 8000},           // truncated, then three bits up
        {1048575, 32, 4294963200.0},  // the top of 20 bits, twelve up
        {0x80000, 33, 0},             // the bits past the 32nd are lost
        {-1, 21, 4294967294.0},       // a negative word wraps as the drive's
    };
    for (const Case& test : cases)
        EXPECT_DOUBLE_EQ(meter::ScaleAbsolutePosition(test.value, test.bits), test.shown)
            << test.value << " with " << test.bits << " bits";
}

TEST(MeterScale, OnlyValuesJustBelowADecadeAreNudged)
{
    EXPECT_DOUBLE_EQ(meter::NudgeToDecade(999.9996), 1000.0001);
    EXPECT_DOUBLE_EQ(meter::NudgeToDecade(999999.7), 1000000.2);
    EXPECT_DOUBLE_EQ(meter::NudgeToDecade(999.9), 999.9);
    EXPECT_DOUBLE_EQ(meter::NudgeToDecade(1000.0), 1000.0);
}

}  // namespace
}  // namespace jov::setup::qor
