/*
 * Checks which parameters the analog input and output configuration objects offer at given
 * protocol indexes, and how these parameters are grouped, sized and range-checked. The tests ask
 * the objects directly, without a drive or a value cache.
 */
#include "config/objects/AnalogObjects.h"

#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::drive::config::test {
namespace {

TEST(AnalogInputConfig, SwitchesLayoutAtProtocolIndex10)
{
    const config::AnalogInputConfig object;
    EXPECT_EQ(OfferedParameterIds(object, 9), IdRange(0, 15));
    // Both ends count: 16 to 103 is 88 ids, eight blocks of eleven.
    EXPECT_EQ(OfferedParameterIds(object, 10), IdRange(16, 103));
    EXPECT_EQ(OfferedParameterIds(object, 42), IdRange(16, 103));
}

TEST(AnalogInputConfig, BlocksOfElevenParametersWithTheirGroups)
{
    const config::AnalogInputConfig object;
    // Per block: configuration word, four thresholds (one group), two output limits (one group),
    // filter coefficient, deadband type, width and set point.
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        // Block 7 starts at 16 + 77 = 93 and ends at id 103. Its groups are 15 and 16, so no two
        // blocks share a group key, and 0 marks a parameter without a group.
        const int first = 16 + 11 * k;
        const std::array<int, 11> groups = {0,         2 * k + 1, 2 * k + 1, 2 * k + 1, 2 * k + 1, 2 * k + 2,
                                            2 * k + 2, 0,         0,         0,         0};
        const std::array<int, 11> words = {1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1};
        for (int i = 0; i < 11; ++i) {
            const ConfigParameter* parameter = FindParameter(object, first + i, 10);
            ASSERT_NE(parameter, nullptr);
            EXPECT_EQ(parameter->GetGroupKey(), groups[i]) << first + i;
            EXPECT_EQ(parameter->GetWordCount(), words[i]) << first + i;
        }
    }
    // Id 23 is the filter coefficient of block 0 (16 + 7); the loop above has already stopped the
    // test if it is missing.
    const ConfigParameter* filter = FindParameter(object, 23, 10);
    EXPECT_EQ(filter->GetForm(), ParameterForm::FixedPoint);
    EXPECT_TRUE(filter->GetFormat()->Matches(true, 32, 30));
}

TEST(AnalogOutputConfig, ChecksOffsetAndShiftAndEndsAtIndex17)
{
    const config::AnalogOutputConfig object;
    EXPECT_TRUE(Accepts(object, 2, 1.0));
    EXPECT_FALSE(Accepts(object, 2, 1.01));
    EXPECT_TRUE(Accepts(object, 7, -1.0));
    EXPECT_TRUE(Accepts<std::uint16_t>(object, 4, 15));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 4, 16));
    EXPECT_FALSE(Accepts<std::uint16_t>(object, 9, 16));

    EXPECT_EQ(OfferedParameterIds(object, 16), IdRange(0, 9));
    EXPECT_TRUE(OfferedParameterIds(object, 17).empty());
}

}  // namespace
}  // namespace jov::motion::drive::config::test
