/*
 * Exercises the merge of a loaded manufacturer list into a target list, together with a name
 * comparison that ignores the case of ASCII letters alone. Manufacturer builds the input with a
 * Stepper record per motor, and Listing flattens a result into "manufacturer/motor" lines, so one
 * comparison covers both content and order.
 */
#include "persist/motordb/ManufacturerMerge.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using jov::persist::motordb::MergeManufacturerLists;
using jov::persist::motordb::NamesEqualNoCase;
using namespace jov::persist::motordb::motordbio;

MotorManufacturer Manufacturer(const std::string& name, const std::vector<std::string>& motors)
{
    MotorManufacturer manufacturer{name, {}};
    for (const std::string& motor : motors) {
        manufacturer.motors.push_back({motor, std::make_shared<Stepper>(), nullptr, nullptr});
    }
    return manufacturer;
}

std::vector<std::string> Listing(const std::vector<MotorManufacturer>& list)
{
    std::vector<std::string> lines;
    for (const MotorManufacturer& manufacturer : list) {
        for (const MotorEntry& motor : manufacturer.motors) {
            lines.push_back(manufacturer.name + "/" + motor.name);
        }
        // A manufacturer without motors still gives a line, such as "Acme/", so losing or adding
        // one shows up in a comparison.
        if (manufacturer.motors.empty()) {
            lines.push_back(manufacturer.name + "/");
        }
    }
    return lines;
}

TEST(ManufacturerMerge, NamesMatchWithoutRegardToAsciiCaseOnly)
{
    EXPECT_TRUE(NamesEqualNoCase("Acme", "ACME"));
    EXPECT_TRUE(NamesEqualNoCase("m1-x", "M1-X"));
    EXPECT_FALSE(NamesEqualNoCase("Acme", "Acme "));
    EXPECT_FALSE(NamesEqualNoCase("[", "{"));                // 0x5B and 0x7B differ by the case bit but are no letters
    EXPECT_FALSE(NamesEqualNoCase("\xC3\xA9", "\xC3\x89"));  // é and É in UTF-8: bytes compared as they are
}

TEST(ManufacturerMerge, ExistingEntriesWinAndNewOnesGoToTheEnd)
{
    std::vector<MotorManufacturer> target{Manufacturer("Acme", {"M1", "M2"}), Manufacturer("Baldwin", {"B1"})};
    // A copy of the pointer lets the test check by identity that the very same record stays in
    // place.
    const auto existingRecord = target[0].motors[0].motorType;

    std::vector<MotorManufacturer> loaded{Manufacturer("ACME", {"m1", "M3"}), Manufacturer("Zeta", {"Z1"}),
                                          Manufacturer("baldwin", {"b1"})};
    // Taken before the list is moved from in the next statement.
    const auto loadedM3 = loaded[0].motors[1].motorType;
    MergeManufacturerLists(std::move(loaded), target);

    EXPECT_EQ(Listing(target), (std::vector<std::string>{"Acme/M1", "Acme/M2", "Acme/M3", "Baldwin/B1", "Zeta/Z1"}));
    EXPECT_EQ(target[0].motors[0].motorType, existingRecord);  // m1 did not replace M1
    EXPECT_EQ(target[0].motors[2].motorType, loadedM3);        // the new entry keeps its records
}

TEST(ManufacturerMerge, DuplicatesWithinTheLoadedListCollapse)
{
    std::vector<MotorManufacturer> target;
    // M1 and m1 of the first entry both stay, because the empty target has nothing that Acme could
    // match. From ACME, M1 then finds its match and M9 is appended.
    MergeManufacturerLists({Manufacturer("Acme", {"M1", "m1"}), Manufacturer("ACME", {"M1", "M9"})}, target);
    // The first manufacturer is taken whole; later loaded entries merge into it.
    EXPECT_EQ(Listing(target), (std::vector<std::string>{"Acme/M1", "Acme/m1", "Acme/M9"}));

    MergeManufacturerLists({}, target);
    EXPECT_EQ(target.size(), 1U);
}

}  // namespace
