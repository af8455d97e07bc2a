#include "config/objects/FaultStateObjects.h"

#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <array>

namespace jov::motion::drive::config::test {
namespace {

const CachedParameter<long long>& Counter(const ConfigObject& object)
{
    return dynamic_cast<const CachedParameter<long long>&>(*FindParameter(object, 0, 0));
}

TEST(FaultCounterState, FortyEightBitCounterIsUnsigned)
{
    const state::FaultCounterState object;
    const auto& counter = Counter(object);
    EXPECT_EQ(counter.GetWordCount(), 3);

    const std::array<std::uint16_t, 3> topBitSet{0x0001, 0x0000, 0x8000};
    long long value = 0;
    ASSERT_TRUE(counter.loadValue(topBitSet, value));
    EXPECT_EQ(value, (1LL << 47) + 1);

    std::array<std::uint16_t, 3> words{1, 2, 3};
    EXPECT_FALSE(counter.storeValue(1LL << 48, words));
    EXPECT_FALSE(counter.storeValue(-1, words));
    EXPECT_EQ(words, (std::array<std::uint16_t, 3>{1, 2, 3}));
    ASSERT_TRUE(counter.storeValue((1LL << 48) - 1, words));
    EXPECT_EQ(words, (std::array<std::uint16_t, 3>{0xFFFF, 0xFFFF, 0xFFFF}));
    ASSERT_TRUE(counter.storeValue(0x123456789ABCLL, words));
    EXPECT_EQ(words, (std::array<std::uint16_t, 3>{0x9ABC, 0x5678, 0x1234}));
}

TEST(FaultCounterState, CounterThroughTheCacheEditor)
{
    testing_support::TestDrive drive(CataloguePrototypes(), 23, kApplication);
    ASSERT_TRUE(drive.editor.setValue<long long>(56, 0, (1LL << 47) + 5));
    long long value = 0;
    ASSERT_TRUE(drive.editor.getValue<long long>(56, 0, value));
    EXPECT_EQ(value, (1LL << 47) + 5);
    // The per-fault counters follow the counter's three words.
    EXPECT_EQ(drive.version.FindObjectVersion(56)->GetWordCount(), 3 + 52);
}

TEST(FaultStateObjects, ParametersOfTheirOwnVersions)
{
    const state::FaultCounterState counters;
    EXPECT_EQ(OfferedParameterIds(counters, 22).size(), 52u);
    EXPECT_EQ(OfferedParameterIds(counters, 23).size(), 53u);
    const state::FaultActivityState activity;
    EXPECT_EQ(WordCount(activity, 0), 16 + 96);
    EXPECT_EQ(WordOffset(activity, 16, 0), 16);
}

TEST(FWState, OnlyInBootloaderMode)
{
    const state::FWState object;
    EXPECT_TRUE(OfferedParameterIds(object, 10, kApplication).empty());
    EXPECT_EQ(OfferedParameterIds(object, 10, kBootloader), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(object.GetIndex(), kNoCanOpenIndex);
    EXPECT_EQ(object.GetAccess(), ObjectAccess::WriteOnly);
}

}  // namespace
}  // namespace jov::motion::drive::config::test
