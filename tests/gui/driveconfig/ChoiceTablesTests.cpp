// The fixed tables of the drive-configuration forms and what the multimeter's menus take of the
// signal catalogue.

#include "daq/categories/SignalCategories.h"
#include "gui/driveconfig/tables/ChoiceTables.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace jov::setup::qor {
namespace {

// Copies a table into plain value and text pairs, so that one comparison checks the values, the
// texts and their order together.
std::vector<std::pair<int, std::string>> Listed(std::span<const tables::Choice> list)
{
    std::vector<std::pair<int, std::string>> entries;
    for (const auto& entry : tables::Entries(list))
        entries.emplace_back(entry.value, entry.text.toStdString());
    return entries;
}

TEST(ChoiceTables, KeepTheirValuesInListOrder)
{
    using Entries = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(Listed(tables::kPlsDirection), (Entries{{0, "Bidirectional"}, {1, "Forward"}, {2, "Reverse"}}));
    // List order and value order differ here: "None" is listed first but has the value 2. A row's
    // position therefore cannot stand in for its value.
    EXPECT_EQ(Listed(tables::kThermistorSensor), (Entries{{2, "None"}, {1, "Switch"}, {0, "Thermistor"}}));
    EXPECT_EQ(Listed(tables::kThermistorActiveWhen), (Entries{{1, "Closed"}, {0, "Open"}}));
    EXPECT_EQ(Listed(tables::kMotionType), (Entries{{0, "Rotary"}, {1, "Linear"}}));
    EXPECT_EQ(Listed(tables::kThermalRegulation).size(), 5u);
    // No mode may come preselected from the table.
    for (const auto& entry : tables::Entries(tables::kPlsMode))
        EXPECT_FALSE(entry.selected);
}

// Signals 150 and 151 must stay out of each category whether or not hidden features are shown, so
// the catalogue is asked both ways. The query captures the flag by value and is set anew on each
// pass.
TEST(ChoiceTables, TheMultimeterNeverListsTheChirpSignals)
{
    SignalCategories catalogue;
    for (bool hidden : {false, true}) {
        catalogue.setHiddenFeaturesQuery([hidden] { return hidden; });
        for (int category = 0; category < SignalCategories::kCategoryCount; ++category)
            for (const auto* signal : catalogue.listedSignals(category, false, false))
                EXPECT_TRUE(signal->id != 150 && signal->id != 151) << "category " << category;
    }
}

}  // namespace
}  // namespace jov::setup::qor
