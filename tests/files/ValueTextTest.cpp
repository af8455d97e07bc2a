#include "files/ValueText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace value_text = jov::motion::persist::value_text;

TEST(ValueText, FloatsAreWrittenInGeneralNotation)
{
    struct Case {
        double value;
        const char* f32;
        const char* f64;
    };
    const std::vector<Case> cases{
        {0.0, "0", "0"},
        {1.5, "1.5", "1.5"},
        {-2.0, "-2", "-2"},
        {0.1, "0.100000001", "0.10000000000000001"},
        {123456789.0, "123456792", "123456789"},
        {1234567890.0, "1.23456794e+09", "1234567890"},
        {0.0001, "9.99999975e-05", "0.0001"},
        {0.00001, "9.99999975e-06", "1.0000000000000001e-05"},
        {1e17, "9.99999984e+16", "1e+17"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value_text::Format(static_cast<float>(c.value)), c.f32) << c.value;
        EXPECT_EQ(value_text::Format(c.value), c.f64) << c.value;
    }
}

TEST(ValueText, WrittenNumbersReadBackExactly)
{
    for (const double value : {0.1, -1.0 / 3.0, 6.02214076e23, std::numeric_limits<double>::denorm_min(),
                               std::numeric_limits<double>::max()}) {
        double read = 0;
        ASSERT_TRUE(value_text::Parse(value_text::Format(value), read));
        EXPECT_EQ(read, value);
        float single = 0;
        ASSERT_TRUE(value_text::Parse(value_text::Format(static_cast<float>(value / 1e290)), single));
        EXPECT_EQ(single, static_cast<float>(value / 1e290));
    }
    for (const long long value : {0LL, -32768LL, 2147483647LL, -2147483648LL}) {
        int read = 0;
        ASSERT_TRUE(value_text::Parse(value_text::Format(value), read));
        EXPECT_EQ(read, value);
    }
    unsigned long long big = 0;
    ASSERT_TRUE(value_text::Parse(value_text::Format(18446744073709551615ULL), big));
    EXPECT_EQ(big, 18446744073709551615ULL);
}

TEST(ValueText, ReadsOneNumberOfTheTypeAndNothingElse)
{
    short s = 7;
    unsigned short u = 7;
    int i = 7;
    double d = 7;
    EXPECT_TRUE(value_text::Parse(" -12 \t", s) && s == -12);
    EXPECT_TRUE(value_text::Parse("+65535", u) && u == 65535);
    EXPECT_TRUE(value_text::Parse("1e3", d) && d == 1000.0);
    EXPECT_TRUE(value_text::Parse(".5", d) && d == 0.5);

    EXPECT_FALSE(value_text::Parse("32768", s));  // out of range
    EXPECT_FALSE(value_text::Parse("-1", u));     // never wraps around
    EXPECT_FALSE(value_text::Parse("12abc", i));  // trailing text
    EXPECT_FALSE(value_text::Parse("1 2", i));    // two numbers
    EXPECT_FALSE(value_text::Parse("1.5", i));    // not an integer
    EXPECT_FALSE(value_text::Parse("", i));       // nothing
    EXPECT_FALSE(value_text::Parse("0x10", i));   // decimal only
    EXPECT_FALSE(value_text::Parse("1,5", d));    // the decimal separator is a point
    EXPECT_FALSE(value_text::Parse("nan", d));    // not finite
    EXPECT_FALSE(value_text::Parse("1e400", d));  // out of range
    EXPECT_FALSE(value_text::Parse("+-1", i));
    EXPECT_EQ(i, 7);
}

TEST(ValueText, StorageAreaTextsAreHexadecimalBytes)
{
    const std::vector<std::uint8_t> bytes{0x00, 0x0f, 0xa5, 0xff};
    EXPECT_EQ(value_text::ToHexText(bytes), "000fa5ff");

    struct Case {
        const char* text;
        std::vector<std::uint8_t> area;
        bool accepted;
    };
    const std::vector<Case> cases{
        {"000fA5ff", {0x00, 0x0f, 0xa5, 0xff}, true},
        {"000fa5ff7", {0x00, 0x0f, 0xa5, 0xff}, true},     // a trailing odd digit is ignored
        {"000fa5ff0102", {0x00, 0x0f, 0xa5, 0xff}, true},  // longer than the area
        {"0102", {0x01, 0x02, 0x00, 0x00}, true},          // shorter: the rest becomes zero
        {"", {0x00, 0x00, 0x00, 0x00}, true},
        {"01g2", {0xee, 0xee, 0xee, 0xee}, false},  // non-hex characters change nothing
        {"0102 ", {0xee, 0xee, 0xee, 0xee}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> area(4, 0xee);
        EXPECT_EQ(value_text::FromHexText(c.text, area), c.accepted) << c.text;
        EXPECT_EQ(area, c.area) << c.text;
    }
    std::vector<std::uint8_t> withNul(4, 0xee);
    EXPECT_FALSE(value_text::FromHexText(std::string("0102\0", 5), withNul));  // a NUL is no digit either
    EXPECT_EQ(withNul, std::vector<std::uint8_t>(4, 0xee));
}

}  // namespace
