#include "config/objects/FaultObjects.h"

#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

TEST(FaultActionConfig, EachEventAllowsItsOwnActions)
{
    const config::FaultActionConfig object;
    for (unsigned short code = 0; code <= 12; ++code) {
        EXPECT_EQ(Accepts(object, 33, code), code == 2 || code == 5) << code;  // positive limit
        EXPECT_EQ(Accepts(object, 13, code), code == 0) << code;               // profiler active only reports
    }
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 4, 11));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 4, 12));
}

TEST(FaultActionConfig, CurrentMonitorFaultFromIndex23)
{
    const config::FaultActionConfig object;
    EXPECT_EQ(OfferedParameterIds(object, 22).size(), 49u);
    EXPECT_EQ(OfferedParameterIds(object, 23).size(), 50u);
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 49, 4, 23));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 49, 10, 23));
}

TEST(FaultActionConfig, EqualChecksAreSeparateInstances)
{
    const config::FaultActionConfig object;
    const auto* a = dynamic_cast<const CachedParameter_Native<std::uint16_t>*>(FindParameter(object, 0, 0));
    const auto* b = dynamic_cast<const CachedParameter_Native<std::uint16_t>*>(FindParameter(object, 1, 0));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(a->GetValidator(), nullptr);
    EXPECT_NE(a->GetValidator(), b->GetValidator());
}

TEST(FaultDebounceConfig, LimitsTheWindow)
{
    const config::FaultDebounceConfig object;
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 0, 32767));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 0, 32768));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 34, 32768, 23));
}

TEST(FaultObjects, ParametersOfTheirOwnVersions)
{
    const config::FaultDelayConfig delay;
    std::vector<int> expected;
    for (int id = 0; id <= 34; ++id) {
        if (id < 14 || id > 16) {
            expected.push_back(id);
        }
    }
    EXPECT_EQ(OfferedParameterIds(delay, 17), expected);
    EXPECT_EQ(OfferedParameterIds(delay, 16).size(), 34u);  // 0-13, 15-34
    EXPECT_EQ(OfferedParameterIds(delay, 23).size(), 34u);  // 0-14, 17-35

    EXPECT_EQ(OfferedParameterIds(config::FaultRecoveryConfig(), 22).size(), 35u);
    EXPECT_EQ(OfferedParameterIds(config::FaultRecoveryConfig(), 23).size(), 36u);
    EXPECT_EQ(OfferedParameterIds(config::FaultRetriesConfig(), 22).size(), 43u);
    EXPECT_EQ(OfferedParameterIds(config::FaultRetriesConfig(), 23).size(), 44u);
}

}  // namespace
}  // namespace jov::motion::drive::config::test
