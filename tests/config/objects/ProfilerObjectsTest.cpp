#include "config/objects/ProfilerObjects.h"

#include "config/values/FixedPointFormat.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jov::motion::drive::config::test {
namespace {

TEST(ProfilerConfig, LimitsAreNotNegative)
{
    const config::ProfilerConfig object;
    EXPECT_TRUE(Accepts(object, 9, 0.0));
    EXPECT_TRUE(Accepts(object, 9, 2.0));
    EXPECT_FALSE(Accepts(object, 9, 2.0001));
    EXPECT_FALSE(Accepts(object, 9, -0.0001));  // no tolerance below the minimum
    EXPECT_FALSE(Accepts(object, 13, 2.0001));

    const double changeMaximum = 65536.0 - std::ldexp(1.0, -32);
    EXPECT_EQ(FixedPointFormat::Get(false, 48, 32).GetMaximum(), changeMaximum);
    for (int id : {0, 7}) {
        EXPECT_TRUE(Accepts(object, id, 0.0)) << id;
        EXPECT_TRUE(Accepts(object, id, changeMaximum)) << id;
        EXPECT_FALSE(Accepts(object, id, 65536.0)) << id;
    }
    EXPECT_EQ(FindParameter(object, 0, 0)->GetWordCount(), 3);
    EXPECT_EQ(WordCount(object, 0), 8 * 3 + 2 * (4 + 2 + 2) + 2);
    EXPECT_FALSE(Accepts(object, 11, -1.0));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 15, 16));
}

TEST(StopConfig, LimitsAreAboveZero)
{
    const config::StopConfig object;
    for (int id = 2; id <= 4; ++id) {
        EXPECT_FALSE(Accepts(object, id, 0.0)) << id;
        EXPECT_FALSE(Accepts(object, id, -0.25)) << id;
        EXPECT_TRUE(Accepts(object, id, std::ldexp(1.0, -32))) << id;
    }
}

TEST(PVTConfig, InputModeBits)
{
    const config::PVTConfig object;
    const auto* mode = FieldEditorOn<unsigned short>(object, 1);
    ASSERT_NE(mode, nullptr);
    unsigned short word = 0;
    for (unsigned field = 0; field <= 3; ++field) {
        ASSERT_TRUE(mode->SetField(field, word, 1)) << field;
    }
    EXPECT_EQ(word, 0xF);
    unsigned short value = 0;
    ASSERT_TRUE(mode->GetField(3, 0x8, value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(mode->GetField(4, 0x10, value));
    EXPECT_FALSE(mode->GetField(16, 0, value));
    EXPECT_FALSE(mode->SetField(0, word, 2));
}

TEST(ProfilerObjects, VersionRanges)
{
    const config::PWMAndDirConfig pwm;
    EXPECT_EQ(OfferedParameterIds(pwm, 16), IdRange(0, 4));
    EXPECT_TRUE(OfferedParameterIds(pwm, 17).empty());
    EXPECT_TRUE(Accepts(pwm, 3, -1.0));
    EXPECT_FALSE(Accepts(pwm, 1, 1.01));

    const config::HomeOffsetConfig home;
    EXPECT_TRUE(OfferedParameterIds(home, 19).empty());
    EXPECT_EQ(OfferedParameterIds(home, 20), (std::vector<int>{0}));
    EXPECT_TRUE(Accepts<std::int32_t>(home, 0, -2147483647 - 1, 20));
    EXPECT_EQ(home.GetIndex(), 0x607C);

    const config::CommutationCommanderConfig commander;
    EXPECT_TRUE(OfferedParameterIds(commander, 0).empty());
    EXPECT_EQ(OfferedParameterIds(commander, 1), IdRange(1, 3));
    EXPECT_EQ(OfferedParameterIds(commander, 6), IdRange(0, 5));
    EXPECT_FALSE(commander.IsStored());
    EXPECT_FALSE(Accepts(commander, 2, -0.5, 1));
    EXPECT_TRUE(Accepts(commander, 3, -32768.0, 1));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
