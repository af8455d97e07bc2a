#include "config/PredefinedUnit.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/electrical/Calibration.h"
#include "model/units/AxisUnits.h"
#include "model/units/WorkingUnits.h"

#include <gtest/gtest.h>

#include <limits>
#include <numbers>

namespace jov::motion::drive::model {
namespace {

namespace UnitIds = config::UnitIds;
using electrical::Calibration;
using electrical::Calibration_Linear;
constexpr double kPi = std::numbers::pi;
constexpr int kPosition = WorkingUnits::kPositionSet;
constexpr int kVelocity = WorkingUnits::kVelocitySet;
constexpr int kDisplay = WorkingUnits::kDisplaySlot;
constexpr int kConversion = WorkingUnits::kConversionSlot;

using config::testing_support::Unit;

// 4000 counts a revolution.
Calibration_Linear EncoderCalibration()
{
    Calibration_Linear calibration;
    calibration.SetGain(2.0 * kPi / 4000.0);
    calibration.setUnit(Calibration::kInputUnit, Unit(UnitIds::Count));
    calibration.setUnit(Calibration::kOutputUnit, Unit(UnitIds::Radian));
    return calibration;
}

class WorkingUnitsTest : public testing::Test {
protected:
    void SetUp() override { config::UnitCatalogue::Register(); }
};

TEST_F(WorkingUnitsTest, FreshUnitsPassValuesAndNameTheAxisDefault)
{
    WorkingUnits rotary(0);
    rotary.RebuildUnits(kConversion, kPosition, nullptr);
    EXPECT_EQ(rotary.ToUserUnits(kPosition, 123.0), 123.0);
    EXPECT_EQ(rotary.FromUserUnits(kPosition, 123.0), 123.0);
    EXPECT_EQ(rotary.WriteUnitDescription(kPosition), "rad");
    EXPECT_EQ(rotary.WriteUnitDescription(kVelocity), "rad/s");
    EXPECT_EQ(WorkingUnits(1).WriteUnitDescription(kPosition), "m");
}

TEST_F(WorkingUnitsTest, RatiosRefuseZeroAndNonFiniteAmounts)
{
    WorkingUnits units(0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (const auto& [conversion, display] : {std::pair{0.0, 2.0}, {3.0, 0.0}, {nan, 1.0}, {2.0, inf}}) {
        EXPECT_FALSE(units.SetUnitRatio(kPosition, conversion, display));
    }
    double conversion = 0.0;
    double display = 0.0;
    units.GetUnitRatio(kPosition, conversion, display);
    EXPECT_EQ(conversion, 1.0);
    EXPECT_EQ(display, 1.0);

    ASSERT_TRUE(units.SetUnitRatio(kPosition, 2.0, 5.0));  // 2 conversion units are 5 display units
    EXPECT_DOUBLE_EQ(units.ToWorkingUnits(kPosition, 4.0), 10.0);
    EXPECT_DOUBLE_EQ(units.FromWorkingUnits(kPosition, 10.0), 4.0);
}

TEST_F(WorkingUnitsTest, UserRatioKeepsOldAmountsWhenRefused)
{
    WorkingUnits units(0);
    units.RebuildUnits(kConversion, kPosition, nullptr);
    ASSERT_TRUE(units.SetUserRatio(kPosition, "turns", 2.0, 3.0));
    EXPECT_FALSE(units.SetUserRatio(kPosition, "strokes", 0.0, 7.0));

    std::string label;
    double display = 0.0;
    double user = 0.0;
    units.GetUserRatio(kPosition, label, display, user);
    EXPECT_EQ(label, "strokes");
    EXPECT_EQ(display, 2.0);
    EXPECT_EQ(user, 3.0);

    EXPECT_EQ(units.WriteUnitDescription(kPosition), "rad");  // user scaling is off
    units.SetUserScalingOn(true);
    EXPECT_EQ(units.WriteUnitDescription(kPosition), "strokes");
    EXPECT_DOUBLE_EQ(units.ToUserUnits(kPosition, 4.0), 6.0);
    EXPECT_DOUBLE_EQ(units.FromUserUnits(kPosition, 6.0), 4.0);
    EXPECT_DOUBLE_EQ(units.ToWorkingUnits(kPosition, 4.0), 4.0);

    units.SetUserRatio(kPosition, "", 2.0, 3.0);  // no label: no user ratio
    EXPECT_EQ(units.WriteUnitDescription(kPosition), "rad");
    EXPECT_DOUBLE_EQ(units.ToUserUnits(kPosition, 4.0), 4.0);
}

TEST_F(WorkingUnitsTest, CountsThroughTheCalibration)
{
    WorkingUnits units(0);
    const Calibration_Linear calibration = EncoderCalibration();
    units.SetCalibration(kPosition, &calibration);
    ASSERT_NE(units.GetUnit(kConversion, kPosition), nullptr);
    EXPECT_EQ(*units.GetUnit(kConversion, kPosition), Unit(UnitIds::Radian));

    units.RebuildUnits(kConversion, kPosition, &Unit(UnitIds::Count));
    ASSERT_EQ(*units.GetUnit(kConversion, kPosition), Unit(UnitIds::Count));
    EXPECT_NEAR(units.ToUserUnits(kPosition, kPi), 2000.0, 1e-9);
    EXPECT_NEAR(units.FromUserUnits(kPosition, 2000.0), kPi, 1e-12);

    units.RebuildUnits(kConversion, kPosition, &Unit(UnitIds::Revolution));
    EXPECT_NEAR(units.ToUserUnits(kPosition, kPi), 0.5, 1e-12);
    EXPECT_NEAR(units.FromUserUnits(kPosition, 0.5), kPi, 1e-12);
}

TEST_F(WorkingUnitsTest, UncalibratedConversionUnitIsCountsOrTheLinearDefault)
{
    WorkingUnits units(0);
    units.RebuildUnits(kConversion, kPosition, &Unit(UnitIds::Count));
    EXPECT_EQ(*units.GetUnit(kConversion, kPosition), Unit(UnitIds::Count));
    units.RebuildUnits(kConversion, kPosition, &Unit(UnitIds::Revolution));
    EXPECT_EQ(*units.GetUnit(kConversion, kPosition), Unit(UnitIds::Metre));
    units.RebuildUnits(kConversion, kVelocity, &Unit(UnitIds::RevolutionsPerMinute));
    EXPECT_EQ(*units.GetUnit(kConversion, kVelocity), Unit(UnitIds::MetresPerSecond));

    std::vector<const UnitExpression*> list;
    units.ListUnits(kConversion, kVelocity, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(*list[0], Unit(UnitIds::CountsPerSecond));

    list.clear();
    units.ListUnits(kDisplay, kPosition, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(*list[0], Unit(UnitIds::Count));  // the drive unit first
    EXPECT_EQ(*list[1], Unit(UnitIds::Radian));
    EXPECT_EQ(*list[2], Unit(UnitIds::Revolution));
}

TEST_F(WorkingUnitsTest, RotaryCalibrationOnALinearAxis)
{
    WorkingUnits units(1);
    const Calibration_Linear calibration = EncoderCalibration();
    units.SetCalibration(kPosition, &calibration);
    units.RebuildUnits(kConversion, kPosition, &Unit(UnitIds::Revolution));
    EXPECT_EQ(*units.GetUnit(kConversion, kPosition), Unit(UnitIds::Revolution));
    EXPECT_NEAR(units.ToWorkingUnits(kPosition, 2.0 * kPi), 1.0, 1e-12);

    // The display unit still follows the axis kind.
    units.RebuildUnits(kDisplay, kPosition, &Unit(UnitIds::Revolution));
    EXPECT_EQ(*units.GetUnit(kDisplay, kPosition), Unit(UnitIds::Metre));
    units.RebuildUnits(kDisplay, kPosition, &Unit(UnitIds::Inch));
    EXPECT_EQ(*units.GetUnit(kDisplay, kPosition), Unit(UnitIds::Inch));
    // Counts are offered only where the axis kind matches the calibration's.
    units.RebuildUnits(kConversion, kPosition, &Unit(UnitIds::Count));
    EXPECT_EQ(*units.GetUnit(kConversion, kPosition), Unit(UnitIds::Radian));
}

TEST_F(WorkingUnitsTest, CopySelectsUnitsThroughRebuild)
{
    WorkingUnits source(0);
    const Calibration_Linear calibration = EncoderCalibration();
    source.SetCalibration(kPosition, &calibration);
    source.RebuildUnits(kConversion, kPosition, &Unit(UnitIds::Count));
    source.SetUnitRatio(kPosition, 1.0, 4.0);
    source.SetUserRatio(kPosition, "mm", 1.0, 2.0);
    source.SetUserScalingOn(true);
    source.RebuildUnits(kConversion, kVelocity, nullptr);

    WorkingUnits copy(1);
    copy = source;
    EXPECT_TRUE(copy == source);
    EXPECT_NE(copy.GetCalibration(kPosition), source.GetCalibration(kPosition));
    EXPECT_DOUBLE_EQ(copy.ToUserUnits(kPosition, kPi), source.ToUserUnits(kPosition, kPi));

    // A source without a conversion unit gives a copy with the default unit: they differ.
    const WorkingUnits bare(0);
    const WorkingUnits bareCopy(bare);
    EXPECT_EQ(bare.GetUnit(kConversion, kPosition), nullptr);
    ASSERT_NE(bareCopy.GetUnit(kConversion, kPosition), nullptr);
    EXPECT_FALSE(bareCopy == bare);
}

TEST_F(WorkingUnitsTest, TemperatureAndTorqueUnits)
{
    WorkingUnitsSelection selection;
    EXPECT_EQ(selection.SetTemperatureUnit(Unit(UnitIds::Metre)), config::QuantityIds::Length);
    EXPECT_EQ(selection.GetTemperatureUnit(), Unit(UnitIds::DegreeCelsius));
    EXPECT_EQ(selection.TemperatureToUser(100.0), 100.0);

    EXPECT_EQ(selection.SetTemperatureUnit(Unit(UnitIds::DegreeFahrenheit)), config::QuantityIds::Temperature);
    EXPECT_DOUBLE_EQ(selection.TemperatureToUser(100.0), 212.0);
    EXPECT_DOUBLE_EQ(selection.TemperatureFromUser(212.0), 100.0);
    selection.SetTemperatureUnit(Unit(UnitIds::Kelvin));
    EXPECT_DOUBLE_EQ(selection.TemperatureToUser(100.0), 373.15);
    EXPECT_DOUBLE_EQ(selection.TemperatureFromUser(373.15), 100.0);

    EXPECT_EQ(selection.TorqueFromUser(2.0), 2.0);
    selection.SetTorqueUnit(&Unit(UnitIds::PoundInch));
    const double poundInch = Unit(UnitIds::PoundInch).GetScale();
    EXPECT_DOUBLE_EQ(selection.TorqueFromUser(2.0), 2.0 * poundInch);
    EXPECT_DOUBLE_EQ(selection.TorqueToUser(2.0 * poundInch), 2.0);
}

TEST_F(WorkingUnitsTest, SelectionCopiesItsWorkingUnits)
{
    WorkingUnitsSelection source;
    WorkingUnits& units = source.CreateWorkingUnits(1);
    units.SetUnitRatio(kVelocity, 3.0, 1.0);
    units.RebuildUnits(kConversion, kPosition, nullptr);
    units.RebuildUnits(kConversion, kVelocity, nullptr);
    source.SetTorqueUnit(&Unit(UnitIds::Newton));

    WorkingUnitsSelection copy;
    EXPECT_FALSE(copy == source);
    copy = source;
    ASSERT_NE(copy.GetWorkingUnits(), nullptr);
    EXPECT_EQ(copy.GetWorkingUnits()->GetLinear(), 1u);
    EXPECT_TRUE(copy == source);

    source.CreateWorkingUnits(0);
    EXPECT_FALSE(copy == source);
    copy = WorkingUnitsSelection();
    EXPECT_EQ(copy.GetWorkingUnits(), nullptr);
    EXPECT_EQ(copy.GetTorqueUnit(), nullptr);
}

TEST_F(WorkingUnitsTest, AxisUnitsDeriveCalibrationUnitsPerTimeStep)
{
    AxisUnits axis(0);
    EXPECT_EQ(axis.ToUserUnits(AxisUnits::kVelocity, 5.0), 5.0);  // no unit chosen

    const Calibration_Linear calibration = EncoderCalibration();
    axis.SetCalibration(AxisUnits::kDistance, &calibration);
    axis.SetUnit(AxisUnits::kVelocity, Unit(UnitIds::CountsPerSecond));
    EXPECT_NEAR(axis.ToUserUnits(AxisUnits::kVelocity, 2.0 * kPi), 4000.0, 1e-9);
    EXPECT_NEAR(axis.FromUserUnits(AxisUnits::kVelocity, 4000.0), 2.0 * kPi, 1e-12);

    axis.SetUnit(AxisUnits::kAcceleration, Unit(UnitIds::RevolutionsPerSecondSquared));
    axis.SetUserRatio(AxisUnits::kAcceleration, "g", 1.0, 10.0);
    axis.SetUserScalingOn(true);
    EXPECT_NEAR(axis.ToUserUnits(AxisUnits::kAcceleration, 2.0 * kPi), 10.0, 1e-12);
    EXPECT_NEAR(axis.FromUserUnits(AxisUnits::kAcceleration, 10.0), 2.0 * kPi, 1e-12);

    std::vector<const UnitExpression*> list;
    axis.ListUnits(AxisUnits::kVelocity, list);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(*list[0], Unit(UnitIds::RadiansPerSecond));  // the calibration's output side per second

    const AxisUnits copy(axis);
    EXPECT_TRUE(copy == axis);
}

}  // namespace
}  // namespace jov::motion::drive::model
