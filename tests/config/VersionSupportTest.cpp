/*
 * Tests the rule that decides whether a configuration item exists on a given drive: the protocol
 * index must lie in the item's range, and its target variant rules must fit the drive's list. A
 * configuration object applies that test to itself first and then needs at least one parameter
 * that passes it too. Small local classes supply items, objects and parameters with chosen ranges
 * and rules.
 */
#include "config/values/CachedParameter_Native.h"
#include "config/cache/ConfigObject.h"
#include "config/version/Version.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace jov::motion::drive::config {
namespace {

// A bare Version whose range and rules are set in the constructor; the default range accepts any
// index from 0 up to the open bound.
class Item : public Version {
public:
    explicit Item(VersionRange range = {0, kOpenUpperBound}, std::vector<std::pair<int, int>> rules = {})
        : Version(range)
    {
        for (const auto& [target, variant] : rules) {
            AddTargetVariant(target, variant);
        }
    }
};

// Builds the list that describes a drive from {target, variant} pairs, keeping their order.
TargetVariantList Drive(std::vector<std::pair<int, int>> pairs)
{
    TargetVariantList list;
    for (const auto& [target, variant] : pairs) {
        list.emplace_back(target, variant);
    }
    return list;
}

TEST(TargetVariant, OnlyBootloaderRunModeIsExcluded)
{
    EXPECT_FALSE(TargetVariant(kTargetRunMode, kRunModeBootloader).allowed);
    EXPECT_TRUE(TargetVariant(kTargetRunMode, kRunModeApplication).allowed);
    EXPECT_TRUE(TargetVariant(kTargetInterface, 0).allowed);
}

TEST(TargetVariant, SameListsInAnyOrder)
{
    EXPECT_TRUE(SameTargetVariants(Drive({{0, 3}, {2, 1}, {1, 0}}), Drive({{1, 0}, {0, 3}, {2, 1}})));
    EXPECT_FALSE(SameTargetVariants(Drive({{0, 3}, {2, 1}}), Drive({{0, 3}, {2, 0}})));
    // Order is ignored but repetition counts: one pair and the same pair twice are different
    // lists.
    EXPECT_FALSE(SameTargetVariants(Drive({{0, 3}}), Drive({{0, 3}, {0, 3}})));
}

TEST(VersionIsSupported, RangeIsHalfOpen)
{
    const Item item({10, 43});
    EXPECT_FALSE(item.isSupported(9, {}));
    EXPECT_TRUE(item.isSupported(10, {}));
    // The upper end is excluded, so {10, 43} covers indexes 10 to 42.
    EXPECT_TRUE(item.isSupported(42, {}));
    EXPECT_FALSE(item.isSupported(43, {}));
}

// Pairs are {target, variant}: target 0 is the interface, 1 the hardware, 2 the run mode with
// variant 0 for the boot loader. Variant -1 in a rule is a wildcard.
struct RuleCase {
    const char* what;
    std::vector<std::pair<int, int>> rules;
    std::vector<std::pair<int, int>> drive;
    bool supported;
};

TEST(VersionIsSupported, TargetVariantRules)
{
    // Rules for the same target are alternatives, so {0, 1} and {0, 3} need only one match; rules
    // for different targets must all be met. A rule whose target the drive does not list fails,
    // unless it is a wildcard. Without a run mode rule, boot-loader mode hides the item.
    const RuleCase cases[] = {
        {"interface rule met", {{0, 1}, {0, 3}}, {{0, 3}, {2, 1}}, true},
        {"interface rule not met", {{0, 1}, {0, 3}}, {{0, 0}, {2, 1}}, false},
        {"no rules: unconstrained properties pass", {}, {{0, 2}, {1, 1}, {2, 1}, {3, 0}}, true},
        {"no rules: boot-loader mode hides the item", {}, {{0, 2}, {2, 0}}, false},
        {"wildcard run mode exists in boot-loader mode", {{2, -1}}, {{0, 2}, {2, 0}}, true},
        {"wildcard run mode exists with application firmware", {{2, -1}}, {{2, 1}}, true},
        {"wildcard needs no matching drive pair", {{2, -1}}, {{0, 2}}, true},
        {"boot-loader-only item in boot-loader mode", {{2, 0}}, {{2, 0}}, true},
        {"boot-loader-only item with application firmware", {{2, 0}}, {{2, 1}}, false},
        {"hardware rule without a hardware pair", {{1, 1}}, {{0, 2}, {2, 1}}, false},
        {"hardware rule met", {{1, 1}}, {{1, 1}, {2, 1}}, true},
        {"hardware rule of the other kind", {{1, 1}}, {{1, 0}, {2, 1}}, false},
        {"rules of two targets both met", {{0, 0}, {3, 0}}, {{0, 0}, {3, 0}, {2, 1}}, true},
        {"rules of two targets, one unmet", {{0, 0}, {3, 0}}, {{0, 0}, {2, 1}}, false},
        {"empty drive list with no rules", {}, {}, true},
    };
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Index 5 lies well inside the range, so the rules alone decide the outcome.
        EXPECT_EQ(Item({0, 43}, c.rules).isSupported(5, Drive(c.drive)), c.supported);
    }
}

// Object with an object-level rule and a parameter with its own rule.
class RuledObject : public ConfigObject {
public:
    RuledObject() : ConfigObject({.objectId = 60, .versions = {0, 10}})
    {
        // This rule belongs to the object, while the one below is attached to the parameter that
        // Add returns. They ask for interfaces 0 and 3, so no drive with a single interface
        // satisfies both.
        AddTargetVariant(0, 0);
        Add<CachedParameter_Native<std::uint16_t>>(0, {0, 43}).AddTargetVariant(0, 3);
    }
};

class TwoParameters : public ConfigObject {
public:
    TwoParameters() : ConfigObject({.objectId = 61, .versions = {0, 43}})
    {
        Add<CachedParameter_Native<std::uint16_t>>(0, {5, 43});
        Add<CachedParameter_Native<std::uint16_t>>(1, {20, 43});
    }
};

class NoParameters : public ConfigObject {
public:
    NoParameters() : ConfigObject({.objectId = 62, .versions = {0, 43}}) {}
};

TEST(ConfigObjectIsSupported, NeedsItsOwnTestAndOneSupportedParameter)
{
    const TwoParameters two;
    EXPECT_FALSE(two.isSupported(4, {}));  // in the object's range, but no parameter is
    // Only the first parameter starts at 5; the second begins at 20. One supported parameter is
    // enough.
    EXPECT_TRUE(two.isSupported(5, {}));
    EXPECT_TRUE(two.isSupported(30, {}));
    // An object without parameters is unsupported even inside its own range.
    EXPECT_FALSE(NoParameters().isSupported(5, {}));
}

TEST(ConfigObjectIsSupported, ObjectRuleDecidesBeforeParameters)
{
    const RuledObject object;
    const auto drive = Drive({{0, 3}});
    // Confirms first that the parameter accepts this drive, so the refusal in the next check can
    // only come from the object's own rule.
    EXPECT_TRUE(object.GetParameters().front()->isSupported(5, drive));
    EXPECT_FALSE(object.isSupported(5, drive));
    // The object's rule holds, its only parameter's does not.
    EXPECT_FALSE(object.isSupported(5, Drive({{0, 0}})));
}

}  // namespace
}  // namespace jov::motion::drive::config
