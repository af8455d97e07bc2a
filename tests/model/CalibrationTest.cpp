/*
 * Checks the arithmetic of the linear, deadband and gearing calibrations in both directions, then
 * how they are created, copied and compared, and last how a sensor uses one to turn a raw reading
 * into a scaled value. The calibrations are driven through their common base class where the kind
 * should not matter. Units enter in two ways: a calibration compares and scales by them, and a
 * sensor converts its raw unit into the calibration's input unit before applying it. The sensor
 * tests therefore register the unit catalogue first.
 */
#include "config/PredefinedUnit.h"
#include "config/units/PredefinedUnits.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"
#include "model/electrical/Calibration.h"
#include "model/electrical/Sensor.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::model::electrical {
namespace {

namespace UnitIds = config::UnitIds;
namespace QuantityIds = config::QuantityIds;

using config::testing_support::Unit;

// Leaves both units unset; a test adds the ones it needs.
Calibration_Linear Linear(double offset, double gain)
{
    Calibration_Linear calibration;
    calibration.SetOffset(offset);
    calibration.SetGain(gain);
    return calibration;
}

TEST(CalibrationTest, ConvertsBothWays)
{
    Calibration_LinearDeadband deadband;
    deadband.SetOffset(1.0);
    deadband.SetGain(2.0);
    deadband.SetDeadband(0.5);
    Calibration_Gearing gearing;
    gearing.SetNumerator(3.0);
    gearing.SetDenominator(2.0);

    struct Case {
        // A reference keeps the derived kind, so Apply reaches the right override; the
        // calibrations must outlive the table.
        const Calibration& calibration;
        double x;
        bool inverse;
        double expected;
    };
    const Calibration_Linear identity;
    const Calibration_Linear linear = Linear(1.0, 2.0);
    const Calibration_Linear zeroGain = Linear(1.0, 0.0);
    // Linear computes gain × (x + offset): (3 + 1) × 2 = 8, and back 8 / 2 - 1 = 3. With a zero
    // gain the inverse returns 0 instead of dividing. The dead band reaches 0.5 to either side of
    // the offset 1, so 1.2 is inside, while 0.5 and 1.5 are on its edges. Its inverse first undoes
    // the linear part, then moves outwards by the band: 4 gives 1 + 0.5 = 1.5, -4 gives -3 - 0.5 =
    // -3.5, and 0 stays at -1. Gearing gives 4 × 3 / 2 = 6.
    const Case cases[] = {
        {identity, 7.5, false, 7.5},  {identity, 7.5, true, 7.5},  {linear, 3.0, false, 8.0},
        {linear, 8.0, true, 3.0},     {zeroGain, 8.0, true, 0.0},  {zeroGain, -3.0, true, 0.0},
        {deadband, 1.2, false, 4.0},  // inside the band: gain × 2 × offset
        {deadband, 1.5, false, 5.0},  // on the edge counts as outside
        {deadband, 0.5, false, 3.0},  {deadband, 3.0, false, 8.0}, {deadband, 4.0, true, 1.5},  // widened by the band
        {deadband, -4.0, true, -3.5}, {deadband, 0.0, true, -1.0}, {gearing, 4.0, false, 6.0},
        {gearing, 6.0, true, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.calibration.GetType() << " x " << c.x << " inverse "
                                        << c.inverse);
        EXPECT_DOUBLE_EQ(c.calibration.Apply(c.x, c.inverse), c.expected);
    }

    // Forward, a zero denominator yields 0 and not infinity.
    gearing.SetDenominator(0.0);
    EXPECT_EQ(gearing.Apply(4.0, false), 0.0);
    EXPECT_EQ(gearing.Apply(6.0, true), 0.0);  // the inverse multiplies by the denominator
}

TEST(CalibrationTest, CreatesByType)
{
    EXPECT_EQ(CreateCalibration(0)->GetType(), Calibration::kGearing);
    EXPECT_EQ(CreateCalibration(1)->GetType(), Calibration::kLinear);
    EXPECT_EQ(CreateCalibration(2)->GetType(), Calibration::kLinearDeadband);
    // An unknown type gives a null pointer, not an exception, so a caller has to check the result.
    EXPECT_EQ(CreateCalibration(5), nullptr);
    EXPECT_EQ(CreateCalibration(-1), nullptr);
}

TEST(CalibrationTest, LinearAndDeadbandNeverMix)
{
    // Both get the same offset, gain and input unit, so those cannot be what makes them unequal.
    Calibration_Linear linear = Linear(1.0, 2.0);
    linear.setUnit(Calibration::kInputUnit, Unit(UnitIds::Count));
    Calibration_LinearDeadband deadband;
    deadband.setUnit(Calibration::kInputUnit, Unit(UnitIds::Count));
    deadband.SetOffset(1.0);
    deadband.SetGain(2.0);

    EXPECT_FALSE(linear.Equals(&deadband));
    EXPECT_FALSE(deadband.Equals(&linear));

    deadband.SetOffset(9.0);
    // Assigning from another kind is silently ignored: the offset stays 1 and does not become 9.
    linear.Assign(deadband);
    EXPECT_EQ(linear.GetOffset(), 1.0);

    // The plain copy takes the values whatever the kind, but the units only from its own kind.
    Calibration_Linear target;
    target.setUnit(Calibration::kInputUnit, Unit(UnitIds::Metre));
    target = deadband;
    EXPECT_EQ(target.GetOffset(), 9.0);
    EXPECT_EQ(target.GetGain(), 2.0);
    ASSERT_NE(target.GetInputUnit(), nullptr);
    EXPECT_EQ(*target.GetInputUnit(), Unit(UnitIds::Metre));
    EXPECT_EQ(target.GetType(), Calibration::kLinear);
}

TEST(CalibrationTest, EqualityComparesUnitsByValue)
{
    Calibration_Gearing a;
    Calibration_Gearing b;
    EXPECT_TRUE(a.Equals(&b));
    EXPECT_FALSE(a.Equals(nullptr));

    a.setUnit(Calibration::kInputUnit, Unit(UnitIds::Count));
    EXPECT_FALSE(a.Equals(&b));  // a present unit never equals a missing one
    b.setUnit(Calibration::kInputUnit, Unit(UnitIds::Count));
    // The two units are separate objects, so the equality that follows can only come from
    // comparing their values.
    EXPECT_NE(a.GetInputUnit(), b.GetInputUnit());
    EXPECT_TRUE(a.Equals(&b));

    b.SetNumerator(2.0);
    EXPECT_FALSE(a == b);
    a.Assign(b);
    EXPECT_TRUE(a == b);

    const std::unique_ptr<Calibration> clone = a.Clone();
    EXPECT_TRUE(clone->Equals(&a));
    // Changed after cloning, so a unit shared with the clone would show up there.
    a.setUnit(Calibration::kOutputUnit, Unit(UnitIds::Radian));
    EXPECT_EQ(clone->GetOutputUnit(), nullptr);  // a deep copy
}

TEST(CalibrationTest, BaseGainScalesBetweenBaseUnits)
{
    Calibration_Linear calibration = Linear(0.0, 2.0);
    // Without units the base gain is the plain gain.
    EXPECT_EQ(calibration.GetBaseGain(), 2.0);
    calibration.setUnit(Calibration::kInputUnit, Unit(UnitIds::Volt));
    calibration.setUnit(Calibration::kOutputUnit, Unit(UnitIds::RevolutionsPerMinute));
    // The output unit's scale multiplies the gain, while volts add no factor of their own.
    EXPECT_NEAR(calibration.GetBaseGain(), 2.0 * Unit(UnitIds::RevolutionsPerMinute).GetScale(), 1e-12);
}

// The sensor names its units by quantity id, whereas its calibration holds unit objects; the
// catalogue is registered before each test so that the ids can be resolved.
class SensorTest : public testing::Test {
protected:
    void SetUp() override { config::UnitCatalogue::Register(); }

    // A sensor reading counts, calibrated into radians by gain 0.5.
    static Sensor CountsToRadians()
    {
        Sensor sensor;
        sensor.SetRawUnit(QuantityIds::Count);
        sensor.SetUnit(QuantityIds::Angle);
        auto calibration = std::make_unique<Calibration_Linear>(Linear(0.0, 0.5));
        calibration->setUnit(Calibration::kInputUnit, Unit(UnitIds::Count));
        calibration->setUnit(Calibration::kOutputUnit, Unit(UnitIds::Radian));
        sensor.SetCalibration(std::move(calibration));
        return sensor;
    }
};

TEST_F(SensorTest, ScalesThroughItsCalibration)
{
    // Without a calibration the scaled value is the raw reading.
    Sensor plain;
    plain.SetValue(12.5);
    EXPECT_EQ(plain.GetScaledValue(), 12.5);

    Sensor sensor = CountsToRadians();
    sensor.SetValue(10.0);
    EXPECT_DOUBLE_EQ(sensor.GetScaledValue(), 5.0);
    // Writing a scaled value goes through the inverse and stores the raw reading: 2 / 0.5 = 4.
    sensor.SetScaledValue(2.0);
    EXPECT_DOUBLE_EQ(sensor.GetValue(), 4.0);
}

TEST_F(SensorTest, IncompatibleRawUnitFeedsZero)
{
    Sensor sensor = CountsToRadians();
    // The offset of 3 tells the outcomes apart: a reading replaced by 0 gives (0 + 3) × 0.5 = 1.5,
    // whereas passing the 10 through would give 6.5.
    auto calibration = std::make_unique<Calibration_Linear>(Linear(3.0, 0.5));
    calibration->setUnit(Calibration::kInputUnit, Unit(UnitIds::Count));
    calibration->setUnit(Calibration::kOutputUnit, Unit(UnitIds::Radian));
    sensor.SetCalibration(std::move(calibration));
    sensor.SetRawUnit(QuantityIds::Length);  // metres do not convert into counts
    sensor.SetValue(10.0);
    EXPECT_DOUBLE_EQ(sensor.GetScaledValue(), 1.5);  // Apply(0)
}

TEST_F(SensorTest, CopiesCompareWithoutReadings)
{
    Sensor source = CountsToRadians();
    source.SetValue(10.0);
    Sensor copy(source);
    // The reading is not copied, and equality ignores it: 0 against 10 still compares equal. The
    // calibration is cloned, so each sensor owns its own.
    EXPECT_EQ(copy.GetValue(), 0.0);
    EXPECT_TRUE(copy == source);
    EXPECT_NE(copy.GetCalibration(), source.GetCalibration());

    copy.SetCalibration(nullptr);
    EXPECT_FALSE(copy == source);
    copy = source;
    EXPECT_TRUE(copy == source);

    Sensor unknown;
    // An id without a known unit is kept as given; only the expression lookup comes back null.
    unknown.SetUnit(99);
    EXPECT_EQ(unknown.GetUnitExpression(), nullptr);
    EXPECT_EQ(unknown.GetUnitId(), 99);
}

}  // namespace
}  // namespace jov::motion::drive::model::electrical
