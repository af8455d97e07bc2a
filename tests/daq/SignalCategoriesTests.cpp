// The scope signal catalogue's fixed tables and the rules of its menus before any drive told it
// more (the drive's part is tested with the program against the simulated drive).

#include "daq/categories/SignalCategories.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using jov::setup::qor::SignalCategories;

// Reduces a listing to its ids in the listed order, so that the comparisons below check the order
// of a menu as well as its content.
std::vector<std::int32_t> Ids(const std::vector<const SignalCategories::Signal*>& signals)
{
    std::vector<std::int32_t> ids;
    for (const auto* signal : signals)
        ids.push_back(signal->id);
    return ids;
}

// Pins the size of each category, so a signal added to or dropped from the tables must be matched
// by a change here.
TEST(SignalCategoriesTest, TablesHoldEveryCategoryWithItsSignals)
{
    const SignalCategories catalogue;
    // Indexed by category id, from 0 to 40; 0 and 18 hold no signals of their own.
    const std::vector<std::size_t> counts{0, 18, 8, 9, 11, 13, 1, 3, 14, 1, 6, 5, 1, 1, 4, 4, 3, 32, 0, 13, 5,
                                          5, 2,  2, 3, 6,  4,  5, 9, 2,  4, 2, 3, 7, 8, 8, 8, 8, 2,  3, 3};
    // Stops the test on a mismatch, as the loop indexes the categories by the length of this list.
    ASSERT_EQ(catalogue.categories().size(), counts.size());
    std::size_t total = 0;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // A category's id is its position in the table, which keeps lookup by index valid.
        EXPECT_EQ(catalogue.categories()[i].id, static_cast<std::int32_t>(i));
        EXPECT_EQ(catalogue.categories()[i].signals.size(), counts[i]) << catalogue.categories()[i].name;
        total += catalogue.categories()[i].signals.size();
    }
    // Counts entries and not distinct signals: id 12, for one, stands in categories 3 and 15 and
    // is counted twice.
    EXPECT_EQ(total, 246u);

    int parent = 0;
    // The result tells whether there is a parent, and the parent's id comes back through the
    // argument, so the id is read only after a true result.
    EXPECT_TRUE(catalogue.categoryParent(25, parent));
    EXPECT_EQ(parent, 18);
    EXPECT_FALSE(catalogue.categoryParent(1, parent)) << "a top-level category";
    // 41 is one past the last category and is answered with false, just like a top-level category.
    EXPECT_FALSE(catalogue.categoryParent(41, parent));
}

TEST(SignalCategoriesTest, FindsSignalsByIdWithTheirUnitsAndKinds)
{
    const SignalCategories catalogue;
    struct Case {
        std::int32_t id;
        const char* name;
        // Empty where the table gives no unit, as for positions and the motor temperature here.
        const char* unit;
        std::int32_t kind;
        // Whether the signal can be recorded before a drive has reported anything; an unavailable
        // one is still found by its id.
        bool available;
    };
    const Case cases[] = {
        {30, "Current Measured", "A", SignalCategories::Plain, true},
        {94, "Current Phase C", "A", SignalCategories::Plain, false},
        {12, "Position Capture Value", "", SignalCategories::Position, true},  // category 3 before 15
        {42, "Phase Angle", "Degrees", SignalCategories::Angle, true},
        {63, "Hall State", "Value", SignalCategories::Plain, true},
        {71, "Motor Temp.", "", SignalCategories::Temperature, true},
        {73, "Thermistor", "", SignalCategories::Plain, true},
        {105, "PWM Input", "%", SignalCategories::Plain, true},
        {121, "Summation Node Input", "V", SignalCategories::Plain, false},
        {74, "Int16Test 1", "", SignalCategories::Plain, true},
        {163, "UInt32Test 8", "", SignalCategories::Plain, true},
        {151, "Active Freq", "Hz", SignalCategories::Plain, false},
        {1025, "DigitalInput 1", "", SignalCategories::Plain, true},
        {1056, "DigitalOutput 16", "", SignalCategories::Plain, true},
        {1057, "Output Power", "Watts", SignalCategories::Plain, true},
        {1066, "Gate Driver SPI Fault", "", SignalCategories::Plain, true},
    };
    for (const Case& c : cases) {
        const auto* signal = catalogue.findSignal(c.id);
        ASSERT_NE(signal, nullptr) << c.id;
        EXPECT_EQ(signal->name, c.name) << c.id;
        EXPECT_EQ(signal->unit, c.unit) << c.id;
        EXPECT_EQ(signal->quantityKind, c.kind) << c.id;
        // The lookup by id must agree with the field of the signal it finds.
        EXPECT_EQ(catalogue.quantityKindOf(c.id), c.kind) << c.id;
        EXPECT_EQ(signal->available, c.available) << c.id;
    }
    for (std::int32_t unknown : {0, 164, 1024, 1119, -1}) {
        EXPECT_EQ(catalogue.findSignal(unknown), nullptr) << unknown;
        // -1 stands for an unknown id and must stay distinct from the real kinds, Plain included.
        EXPECT_EQ(catalogue.quantityKindOf(unknown), -1) << unknown;
    }

    // Names match whole and without regard to case, so "Current" alone finds nothing although
    // several names begin with it; -1 means not found.
    EXPECT_EQ(catalogue.findSignalByName("current measured"), 30);
    EXPECT_EQ(catalogue.findSignalByName("INT16TEST 1"), 74);
    EXPECT_EQ(catalogue.findSignalByName("Gate Driver SPI Fault"), -1) << "bit signals are never found by name";
    EXPECT_EQ(catalogue.findSignalByName("Current"), -1);
}

// Asks the same catalogue twice, with the hidden features off and then on, so the differences come
// from the query alone.
TEST(SignalCategoriesTest, HiddenSignalsAndCategoriesAreListedOnlyWithTheHiddenFeatures)
{
    SignalCategories catalogue;
    bool hidden = false;
    // The lambda reads the local flag by reference, so changing the flag below takes effect
    // without a new catalogue; the flag must live as long as listings are asked for.
    catalogue.setHiddenFeaturesQuery([&] { return hidden; });

    // Without a drive: Current Phase C and D cannot be recorded, and no protocol index is known.
    EXPECT_EQ(Ids(catalogue.listedSignals(1, false, false)),
              (std::vector<std::int32_t>{24, 28, 29, 40, 41, 36, 37, 38, 39, 26, 27}));
    EXPECT_EQ(Ids(catalogue.listedSignals(11, true, false)), (std::vector<std::int32_t>{90, 91, 92, 93}));
    EXPECT_TRUE(catalogue.listedSignals(8, false, false).empty()) << "the test signals are hidden";
    EXPECT_TRUE(catalogue.isCategoryInMeterMenus(1));
    EXPECT_FALSE(catalogue.isCategoryInMeterMenus(8));
    EXPECT_FALSE(catalogue.isCategoryInScopeMenus(8));
    EXPECT_FALSE(catalogue.isCategoryInMeterMenus(17)) << "digital IO is a scope category";
    EXPECT_FALSE(catalogue.isCategoryInScopeMenus(17)) << "no drive of a known protocol";

    hidden = true;
    // Hidden signals take their table places among the others and are not appended. Category 1
    // holds 18 signals: 16 are listed here, Phase C and D stay out, and five of the 16 (25, 30,
    // 23, 148, 149) were missing before.
    EXPECT_EQ(Ids(catalogue.listedSignals(1, false, false)),
              (std::vector<std::int32_t>{25, 30, 24, 28, 29, 40, 41, 36, 37, 38, 39, 23, 26, 27, 148, 149}));
    EXPECT_EQ(Ids(catalogue.listedSignals(11, true, false)), (std::vector<std::int32_t>{90, 91, 92, 93, 96}));
    EXPECT_EQ(catalogue.listedSignals(8, false, false).size(), 14u);
    // A category of hidden signals returns to the meter menus, and digital IO joins them.
    EXPECT_TRUE(catalogue.isCategoryInMeterMenus(8));
    EXPECT_TRUE(catalogue.isCategoryInMeterMenus(17));
    EXPECT_FALSE(catalogue.isCategoryInMeterMenus(38)) << "the chirp is never offered";
    // Hidden features do not replace a drive: without a known protocol the scope menus still leave
    // digital IO out.
    EXPECT_FALSE(catalogue.isCategoryInScopeMenus(17));

    // Menus other than the high-resolution scope's never take ids of 150 or more.
    for (int category : {5, 14, 17, 19, 39})
        for (const auto* signal : catalogue.listedSignals(category, true, false))
            EXPECT_LT(signal->id, 150) << category;
    // An empty list would pass the loop above unnoticed, so it is stated here: the digital ids
    // begin at 1025, beyond the limit of 150.
    EXPECT_TRUE(catalogue.listedSignals(17, true, false).empty());
}

}  // namespace
