/*
 * Exercises the process-wide unit catalogue: registration, listing, lookup by id, by expression
 * and by text, defaults, and conversion through Quantity. The fixture empties and refills the
 * singleton around its tests, so a test may rename units or add its own without affecting the
 * next. Expected expressions come from PredefinedUnits, which works without the catalogue and so
 * serves as an independent reference. Lookups that find nothing answer with -1, a null pointer, an
 * empty name or an empty list, while PredefinedUnits::Get throws.
 */
#include "config/units/PredefinedUnits.h"
#include "config/units/Quantity.h"
#include "config/units/UnitCatalogue.h"
#include "config/units/UnitIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jov::motion::drive::config {
namespace {

class UnitCatalogueTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The catalogue is one shared instance, and registering a unit again only renames it.
        // Emptying it first is therefore what removes units, names and defaults that an earlier
        // test in the same process left behind.
        UnitCatalogue::Unregister();
        UnitCatalogue::Register();
    }
    void TearDown() override { UnitCatalogue::Unregister(); }

    static UnitCatalogue& Catalogue() { return UnitCatalogue::Instance(); }

    // Starts from a fresh vector because the catalogue's own ListUnits appends to what it is
    // given. The result then holds the units of this one quantity only.
    static std::vector<const UnitExpression*> ListUnits(std::int32_t quantityId)
    {
        std::vector<const UnitExpression*> units;
        Catalogue().ListUnits(quantityId, units);
        return units;
    }
};

TEST_F(UnitCatalogueTest, ListsUnitsInRegistrationOrderOnceEvenWhenRegisteredTwice)
{
    // SetUp has already registered everything, so this is the second registration. A duplicate
    // entry would make the list longer than the six expected ids.
    UnitCatalogue::Register();

    const std::vector<const UnitExpression*> velocities = ListUnits(QuantityIds::Velocity);
    const std::int32_t expectedOrder[] = {UnitIds::MillimetresPerSecond, UnitIds::CentimetresPerSecond,
                                          UnitIds::MetresPerSecond,      UnitIds::MilsPerSecond,
                                          UnitIds::InchesPerSecond,      UnitIds::FeetPerSecond};
    ASSERT_EQ(velocities.size(), std::size(expectedOrder));
    for (std::size_t i = 0; i < velocities.size(); ++i) {
        // Compares addresses, not values: the list must hold the very objects that GetUnit hands
        // out.
        EXPECT_EQ(velocities[i], Catalogue().GetUnit(expectedOrder[i])) << i;
    }
    // Quantity id 13 has no units. The answer is an empty list, not an error.
    EXPECT_TRUE(ListUnits(13).empty());
}

TEST_F(UnitCatalogueTest, ListingAppendsWithoutClearing)
{
    std::vector<const UnitExpression*> units;
    Catalogue().ListUnits(QuantityIds::Angle, units);
    Catalogue().ListUnits(QuantityIds::Current, units);
    ASSERT_EQ(units.size(), 3u);
    // Finding the ampere at index 2 shows that the entries from the first call still stand in
    // front of it.
    EXPECT_EQ(units[2], Catalogue().GetUnit(UnitIds::Ampere));
}

TEST_F(UnitCatalogueTest, ListsNothingBeforeRegistration)
{
    UnitCatalogue::Unregister();
    EXPECT_TRUE(ListUnits(QuantityIds::Velocity).empty());
    EXPECT_EQ(Catalogue().GetUnit(UnitIds::Metre), nullptr);
    EXPECT_EQ(Catalogue().GetDefaultUnitId(QuantityIds::Length), -1);
}

TEST_F(UnitCatalogueTest, EveryUnitHasItsPredefinedExpressionAndIsFoundBackByIt)
{
    int registered = 0;
    // Probes 62 ids, from -1 to 60, so that gaps and ids outside the registered range are asked
    // for too. GetUnit answers null for those and the loop skips them.
    for (std::int32_t id = -1; id <= 60; ++id) {
        const UnitExpression* unit = Catalogue().GetUnit(id);
        if (!unit) {
            continue;
        }
        ++registered;
        SCOPED_TRACE(Catalogue().GetUnitName(id));
        EXPECT_EQ(*unit, PredefinedUnits::Get(id));
        // The start value -2 is neither a unit id nor the -1 that means "not found", so the
        // comparison below holds only if FindUnitId really writes its result.
        std::int32_t found = -2;
        EXPECT_TRUE(Catalogue().FindUnitId(*unit, found));
        // Getting the same id back for each unit also means that no two registered units compare
        // equal; otherwise one of them would be found under the other's id.
        EXPECT_EQ(found, id);
        EXPECT_TRUE(Catalogue().QuantityHasUnit(Catalogue().GetQuantityOfUnit(id), id));
    }
    // Without this count the loop would pass on an empty catalogue, as each id would simply be
    // skipped.
    EXPECT_EQ(registered, 50);
}

TEST_F(UnitCatalogueTest, FindsTheUnitOfAComputedExpression)
{
    const UnitExpression& second = PredefinedUnits::Get(UnitIds::Second);
    std::int32_t unitId = 0;

    // Divide builds a new expression that the catalogue has never seen, so the lookup has to match
    // by value and not by address.
    EXPECT_TRUE(Catalogue().FindUnitId(PredefinedUnits::Get(UnitIds::Metre).Divide(second), unitId));
    EXPECT_EQ(unitId, UnitIds::MetresPerSecond);
    EXPECT_TRUE(Catalogue().FindUnitId(PredefinedUnits::Get(UnitIds::Centimetre).Divide(second), unitId));
    EXPECT_EQ(unitId, UnitIds::CentimetresPerSecond);
    EXPECT_FALSE(Catalogue().FindUnitId(PredefinedUnits::Get(UnitIds::Ampere).Divide(second), unitId));
    // A failed lookup overwrites the id from the previous success with -1, so a caller cannot go
    // on using a stale one.
    EXPECT_EQ(unitId, -1);
}

TEST_F(UnitCatalogueTest, AnswersAboutQuantitiesDefaultsAndNames)
{
    EXPECT_EQ(Catalogue().GetQuantityOfUnit(UnitIds::PoundInch), QuantityIds::Torque);
    EXPECT_EQ(Catalogue().GetQuantityOfUnit(3), -1);
    EXPECT_EQ(Catalogue().GetDefaultUnitId(QuantityIds::Velocity), UnitIds::MetresPerSecond);
    EXPECT_EQ(Catalogue().GetDefaultUnitId(QuantityIds::Temperature), UnitIds::DegreeCelsius);
    // An id without units, one beyond the registered quantities and a negative one get the same
    // answer, so callers need no range check before asking.
    EXPECT_EQ(Catalogue().GetDefaultUnitId(17), -1);
    EXPECT_EQ(Catalogue().GetDefaultUnitId(40), -1);
    EXPECT_EQ(Catalogue().GetDefaultUnitId(-1), -1);
    EXPECT_EQ(Catalogue().GetDefaultUnit(QuantityIds::Force), Catalogue().GetUnit(UnitIds::Newton));
    EXPECT_EQ(Catalogue().GetDefaultUnit(13), nullptr);
    EXPECT_EQ(Catalogue().GetUnitName(UnitIds::DegreeCelsius), "\u00B0C");
    EXPECT_EQ(Catalogue().GetUnitName(UnitIds::OunceMass), "oz mass");
    EXPECT_EQ(Catalogue().GetUnitName(3), "");
}

TEST_F(UnitCatalogueTest, ConvertsCatalogueUnits)
{
    // The target is built from a unit alone; ConvertFrom then supplies the value expressed in that
    // unit.
    Quantity newtons(*Catalogue().GetUnit(UnitIds::Newton));
    newtons.ConvertFrom(Quantity(1.0, *Catalogue().GetUnit(UnitIds::Pound)));
    EXPECT_NEAR(newtons.GetValue(), 4.4482216, 1e-7);

    Quantity radiansPerSecond(*Catalogue().GetUnit(UnitIds::RadiansPerSecond));
    radiansPerSecond.ConvertFrom(
        Quantity(1.0, *Catalogue().GetUnit(UnitIdFromText(" rpm ", QuantityIds::AngularVelocity))));
    // One revolution per minute is 2π / 60 = 0.10471975511965977 radians per second. The
    // comparison is exact, so rounding in the stored scale or in the conversion would show here.
    EXPECT_EQ(radiansPerSecond.GetValue(), 0.10471975511965977);
}

TEST_F(UnitCatalogueTest, UnitTextsFindTheirUnitWithinTheQuantity)
{
    struct Case {
        const char* text;
        std::int32_t quantity;
        std::int32_t expected;
    };
    // White space around a text is ignored, but inside it counts, and so does case. A text is
    // valid only for its own quantity: "lb" is a force but not a torque, "ct" is not a rate.
    // "m/s/s" gives -1 although the catalogue has that acceleration unit, since not every unit has
    // a text.
    const Case cases[] = {
        {"inches", QuantityIds::Length, UnitIds::Inch},
        {" rpm ", QuantityIds::AngularVelocity, UnitIds::RevolutionsPerMinute},
        {"\tmsec\r\n", QuantityIds::Time, UnitIds::Millisecond},
        {"RPM", QuantityIds::AngularVelocity, -1},
        {"r pm", QuantityIds::AngularVelocity, -1},
        {"ct", QuantityIds::Rate, -1},
        {"ct/s", QuantityIds::Rate, UnitIds::CountsPerSecond},
        {"m/s/s", QuantityIds::Acceleration, -1},
        {"", QuantityIds::Length, -1},
        {"lb", QuantityIds::Torque, -1},
        {"lb", QuantityIds::Force, UnitIds::Pound},
        // Yards are not catalogue units: naming them must not give an id that nothing converts.
        {"yd", QuantityIds::Length, -1},
        {"yd/s", QuantityIds::Velocity, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(UnitIdFromText(c.text, c.quantity), c.expected);
    }
}

TEST_F(UnitCatalogueTest, EveryUnitTextNamesARegisteredUnitOfItsQuantity)
{
    const char* texts[] = {"rad",   "rev",   "mm",   "cm",     "m",    "mil",   "in",    "inch",  "inches",
                           "ft",    "yd",    "s",    "sec",    "min",  "ms",    "msec",  "ct",    "ct/s",
                           "rad/s", "rev/s", "rps",  "rpm",    "N-m",  "lb-ft", "lb-in", "oz-in", "mm/s",
                           "cm/s",  "m/s",   "in/s", "inch/s", "ft/s", "yd/s",  "N",     "lb",    "oz"};
    int found = 0;
    // Pairs each text with each quantity id, gaps included, so a text accepted under a wrong
    // quantity is caught by QuantityHasUnit.
    for (std::int32_t quantity = 0; quantity <= 20; ++quantity) {
        for (const char* text : texts) {
            const std::int32_t unitId = UnitIdFromText(text, quantity);
            if (unitId != -1) {
                ++found;
                EXPECT_TRUE(Catalogue().QuantityHasUnit(quantity, unitId)) << text << " in " << quantity;
            }
        }
    }
    // There are 36 texts. If "yd" and "yd/s" match nowhere and the others match one quantity each,
    // 34 hits remain. A new spelling or a new match changes this number.
    EXPECT_EQ(found, 34);
}

TEST_F(UnitCatalogueTest, BaseUnitsAreOnePerDimension)
{
    // A dimension that already has its base unit refuses another, and a refused call must leave no
    // entry behind, as the null for id 3 shows.
    EXPECT_FALSE(Catalogue().RegisterBaseUnit(3, "yd"));
    EXPECT_FALSE(Catalogue().RegisterBaseUnit(11, "ratio"));
    EXPECT_FALSE(Catalogue().RegisterBaseUnit(-1, "none"));
    EXPECT_EQ(Catalogue().GetUnit(3), nullptr);

    // Naming the existing base unit again is accepted as a rename. The list of lengths stays at
    // six, so no second entry is made.
    EXPECT_TRUE(Catalogue().RegisterBaseUnit(UnitIds::Metre, "metre"));
    EXPECT_EQ(Catalogue().GetUnitName(UnitIds::Metre), "metre");
    EXPECT_EQ(ListUnits(QuantityIds::Length).size(), 6u);
}

TEST_F(UnitCatalogueTest, RegisteringAUnitAgainOnlyRenamesIt)
{
    // Expression and quantity are deliberately wrong for an inch. Only the name may be taken over;
    // pointers to the unit and its place in its quantity must stay valid for existing users.
    Catalogue().RegisterUnit(UnitIds::Inch, PredefinedUnits::Get(UnitIds::Second), "inch", QuantityIds::Time);

    EXPECT_EQ(Catalogue().GetUnitName(UnitIds::Inch), "inch");
    EXPECT_EQ(*Catalogue().GetUnit(UnitIds::Inch), PredefinedUnits::Get(UnitIds::Inch));
    EXPECT_EQ(Catalogue().GetQuantityOfUnit(UnitIds::Inch), QuantityIds::Length);
    EXPECT_FALSE(Catalogue().QuantityHasUnit(QuantityIds::Time, UnitIds::Inch));
}

TEST_F(UnitCatalogueTest, NewUnitsAndQuantitiesCanBeAdded)
{
    const UnitExpression yard = UnitExpression::FromBaseUnit(Dimensions::Length, 3, 0.9144);
    Catalogue().RegisterUnit(3, yard, "yd", QuantityIds::Length);
    // Quantity 30 has not been registered at this point; adding a unit under it is enough to
    // create it.
    Catalogue().RegisterUnit(60, PredefinedUnits::Get(UnitIds::Ampere).Divide(PredefinedUnits::Get(UnitIds::Second)),
                             "A/s", 30);

    EXPECT_TRUE(Catalogue().QuantityHasUnit(QuantityIds::Length, 3));
    EXPECT_EQ(ListUnits(QuantityIds::Length).back(), Catalogue().GetUnit(3));
    EXPECT_TRUE(Catalogue().QuantityHasUnit(30, 60));

    // A default must be a unit of the quantity itself. The ampere belongs elsewhere, so the call
    // is refused and the default stays -1.
    EXPECT_FALSE(Catalogue().SetDefaultUnit(30, UnitIds::Ampere));
    EXPECT_EQ(Catalogue().GetDefaultUnitId(30), -1);
    EXPECT_TRUE(Catalogue().SetDefaultUnit(30, 60));
    EXPECT_EQ(Catalogue().GetDefaultUnitId(30), 60);
    EXPECT_EQ(Catalogue().GetDefaultUnitId(29), -1);

    // Registering the quantity after its unit must not drop the unit already listed there.
    Catalogue().RegisterQuantity(30, "Current Slew");
    EXPECT_EQ(ListUnits(30).size(), 1u);
}

TEST(PredefinedUnitsTest, AreCompleteWithoutARegisteredCatalogue)
{
    // This test has no fixture, so it removes the catalogue itself to show that the predefined
    // units do not depend on it.
    UnitCatalogue::Unregister();
    EXPECT_EQ(PredefinedUnits::Get(UnitIds::Metre).GetScale(), 1.0);
    // Neighbouring doubles near 0.1047 lie about 1.4e-17 apart, so a tolerance of 1e-17 admits no
    // other value than the nearest double.
    EXPECT_NEAR(PredefinedUnits::Get(UnitIds::RevolutionsPerMinute).GetScale(), 0.10471975511965977, 1e-17);
    EXPECT_THROW(PredefinedUnits::Get(3), std::out_of_range);
}

}  // namespace
}  // namespace jov::motion::drive::config
