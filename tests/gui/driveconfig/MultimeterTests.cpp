// How the multimeter shows a value: prefixes by magnitude, prefixed units, centimetres in metres,
// signals that are never prefixed and their digits, captured values.

#include "config/units/PredefinedUnits.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "daq/categories/SignalCategories.h"
#include "gui/driveconfig/multimeter/MeterScale.h"
#include "model/units/WorkingUnits.h"

#include <gtest/gtest.h>

#include <numbers>
#include <optional>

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

TEST(MeterScale, AnUnprefixedPositionTakesItsDecimalsFromItsUnitsAndTheWorkingUnits)
{
    namespace UnitIds = motion::drive::config::UnitIds;
    using motion::drive::model::WorkingUnits;
    motion::drive::config::UnitCatalogue::Register();
    constexpr int kPositionMeasured = 9;
    constexpr int kNoUnits = -1;
    struct Case {
        int linear;  // the axis kind of the working units, kNoUnits for none
        bool userScaling;
        int velocityUnit;  // 0: the axis kind's default
        const char* units;
        const char* text;
    };
    const Case cases[] = {
        {0, false, 0, " counts", "+12"},
        {0, false, 0, " rev", "+12.35"},
        {0, false, 0, "rad", "+12.35"},
        {0, true, 0, "turns", "+12.35"},  // a user label on a rate of radians
        {0, true, UnitIds::RevolutionsPerMinute, "turns", "+12.35"},
        {0, false, 0, "turns", "+12"},  // the label is no angle without user scaling
        {0, true, UnitIds::CountsPerSecond, "ct", "+12"},
        {1, false, 0, " m", "+12.35"},  // a linear axis
        {1, true, 0, "strokes", "+12.35"},
        {kNoUnits, false, 0, "turns", "+12"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.linear << " " << test.userScaling << " " << test.units);
        std::optional<WorkingUnits> units;
        if (test.linear != kNoUnits) {
            units.emplace(static_cast<std::uint32_t>(test.linear));
            units->SetUserScalingOn(test.userScaling);
            if (test.velocityUnit != 0)
                units->RebuildUnits(WorkingUnits::kDisplaySlot, WorkingUnits::kVelocitySet,
                                    &motion::drive::config::PredefinedUnits::Get(test.velocityUnit));
        }
        const meter::WorkingDigits digits = meter::DigitsOf(units ? &*units : nullptr);
        const meter::Shown shown = meter::Show(12.34567, kPositionMeasured, QString::fromLatin1(test.units), digits);
        EXPECT_EQ(shown.text.toStdString(), test.text);
    }
}

// A linear axis shows a position with the decimals one count takes (three for 1000 counts a
// millimetre shown in mm), zero among them; an unknown count keeps the two decimals of a linear axis.
TEST(MeterScale, ALinearAxisShowsThePositionToTheCount)
{
    constexpr int kPositionMeasured = 9;
    struct Case {
        double count;  // one count in the unit shown
        const char* units;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {0.001, " mm", 12.34567, "+12.346"}, {0.001, " mm", 0.0, "+0.000"},       {0.001, " mm", -0.0002, "+0.000"},
        {0.001, " mm", -5.0, "-5.000"},      {0.0000394, " in", 1.5, "+1.50000"}, {2.0, " mm", 12.0, "+12"},
        {0.0001, "cm", 2.0, "+0.020000"},  // centimetres are shown in metres
        {0.0, " mm", 12.34567, "+12.35"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(::testing::Message() << test.count << test.units << " " << test.value);
        meter::WorkingDigits digits;
        digits.linearAxis = true;
        digits.positionDecimals = meter::CountDecimals(test.count);
        EXPECT_EQ(
            meter::Show(test.value, kPositionMeasured, QString::fromLatin1(test.units), digits).text.toStdString(),
            test.text);
    }
}

TEST(MeterScale, ACapturedValueIsConvertedByTheKindOfTheSignalItCaptured)
{
    // Marks the conversion with the kind it was asked for.
    const auto toUser = [](int kind, double value) { return value * 10.0 + kind; };
    struct Case {
        int kind;
        double value;
        double shown;
    };
    const Case cases[] = {
        {SignalCategories::Plain, 2.0, 2.0},
        {SignalCategories::Angle, std::numbers::pi, 180.0},  // radians in degrees
        {SignalCategories::Position, 2.0, 22.0},
        {SignalCategories::Velocity, 2.0, 23.0},
        {SignalCategories::TorqueOrForce, 2.0, 2.0},
        {SignalCategories::Temperature, 2.0, 25.0},
        {-1, 2.0, 2.0},  // not in the catalogue
    };
    for (const Case& test : cases)
        EXPECT_DOUBLE_EQ(meter::CapturedToUser(test.value, test.kind, toUser), test.shown) << "kind " << test.kind;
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
