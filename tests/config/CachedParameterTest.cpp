#include "config/values/ArrayParameter.h"
#include "config/values/CachedParameter_Block.h"
#include "config/values/CachedParameter_FixedPoint.h"
#include "config/values/CachedParameter_Native.h"
#include "config/values/CachedParameter_Text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace jov::motion::drive::config {
namespace {

using testing::ElementsAre;
using Words = std::vector<std::uint16_t>;

constexpr VersionRange kAll{0, 43};

const FixedPointFormat& Fx(bool isSigned, int total, int fraction)
{
    return FixedPointFormat::Get(isSigned, total, fraction);
}

TEST(CachedParameterNative, WordsAreTheLittleEndianImage)
{
    const CachedParameter_Native<std::uint32_t> u32(1, kAll);
    Words words(2);
    ASSERT_TRUE(u32.storeValue(0x12345678u, words));
    EXPECT_THAT(words, ElementsAre(0x5678, 0x1234));
    std::uint32_t back = 0;
    ASSERT_TRUE(u32.loadValue(words, back));
    EXPECT_EQ(back, 0x12345678u);

    const CachedParameter_Native<double> d(2, kAll);
    EXPECT_EQ(d.GetWordCount(), 4);
    EXPECT_TRUE(d.GetFormat()->Matches(true, 64, 0));
    Words dw(4);
    ASSERT_TRUE(d.storeValue(-2.5, dw));
    double dv = 0;
    ASSERT_TRUE(d.loadValue(dw, dv));
    EXPECT_EQ(dv, -2.5);
}

TEST(CachedParameterNative, FormatDescribesTheRawWidth)
{
    EXPECT_TRUE(CachedParameter_Native<std::uint16_t>(0, kAll).GetFormat()->Matches(false, 16, 0));
    EXPECT_TRUE(CachedParameter_Native<short>(0, kAll).GetFormat()->Matches(true, 16, 0));
    EXPECT_TRUE(CachedParameter_Native<float>(0, kAll).GetFormat()->Matches(true, 32, 0));
    EXPECT_TRUE(CachedParameter_Native<unsigned long long>(0, kAll).GetFormat()->Matches(false, 64, 0));
    struct Record {
        std::uint8_t bytes[644];
    };
    const CachedParameter_Native<Record> record(0, kAll);
    EXPECT_EQ(record.GetWordCount(), 322);
    EXPECT_TRUE(record.GetFormat()->Matches(false, 5152, 0));
}

TEST(CachedParameterNative, RefusedValueAndShortRunLeaveWordsUnchanged)
{
    const CachedParameter_Native<short> p(0, kAll, 0, MakeNumericRange<short>(-10, 10));
    Words words{0xAAAA};
    EXPECT_FALSE(p.storeValue(11, words));
    EXPECT_THAT(words, ElementsAre(0xAAAA));
    EXPECT_TRUE(p.storeValue(-10, words));
    EXPECT_THAT(words, ElementsAre(0xFFF6));

    const CachedParameter_Native<std::uint32_t> wide(1, kAll);
    Words one{0x1111};
    EXPECT_FALSE(wide.storeValue(5u, std::span(one)));
    std::uint32_t out = 77;
    EXPECT_FALSE(wide.loadValue(one, out));
    EXPECT_EQ(out, 77u);
    EXPECT_THAT(one, ElementsAre(0x1111));
}

struct StoreCase {
    bool isSigned;
    int total;
    int fraction;
    double value;
    bool stored;
    Words words;
};

TEST(CachedParameterFixedPoint, StoreRoundsSignedHalvesAwayFromZeroAndTruncatesTheRest)
{
    const StoreCase cases[] = {
        {true, 16, 8, 1.0, true, {0x0100}},
        {true, 16, 8, -1.0, true, {0xFF00}},
        {true, 16, 8, 0.001953125, true, {0x0001}},    // half a step
        {true, 16, 8, -0.001953125, true, {0xFFFF}},   // minus half a step
        {true, 16, 8, 0.0068359375, true, {0x0002}},   // 1.75 steps round
        {false, 16, 8, 0.0068359375, true, {0x0001}},  // unsigned formats truncate
        {true, 16, 0, -3.9, true, {0xFFFD}},           // integer formats truncate
        {true, 16, 8, 0.0, true, {0x0000}},
        {true, 32, 16, 32767.99998474121, true, {0xFFFF, 0x7FFF}},
        {true, 32, 16, -32768.0, true, {0x0000, 0x8000}},
        {true, 32, 16, 40000.0, false, {0xAAAA, 0xAAAA}},  // out of the format's range
        {false, 16, 0, -1.0, false, {0xAAAA}},             // unsigned refuses negatives
        {true, 48, 32, -1.5, true, {0x0000, 0x8000, 0xFFFE}},
        {true, 64, 32, 1.0, true, {0x0000, 0x0000, 0x0001, 0x0000}},
        // The double maximum of (1,64,32) rounds up to 2^31, whose raw integer is 2^63: refused,
        // not wrapped to the most negative value.
        {true, 64, 32, std::ldexp(1.0, 31), false, {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA}},
        {true, 16, 8, std::nan(""), false, {0xAAAA}},
    };
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.isSigned << "," << c.total << "," << c.fraction << " value " << c.value);
        const CachedParameter_FixedPoint<double> p(0, kAll, Fx(c.isSigned, c.total, c.fraction));
        ASSERT_EQ(p.GetWordCount(), static_cast<int>(c.words.size()));
        Words words(c.words.size(), 0xAAAA);
        EXPECT_EQ(p.storeValue(c.value, words), c.stored);
        EXPECT_EQ(words, c.words);
    }
}

TEST(CachedParameterFixedPoint, LoadSignExtendsAndScales)
{
    const CachedParameter_FixedPoint<double> s48(0, kAll, Fx(true, 48, 16));
    double value = 0;
    ASSERT_TRUE(s48.loadValue(Words{0x0000, 0x0000, 0x8000}, value));
    EXPECT_EQ(value, -std::ldexp(1.0, 47) * std::ldexp(1.0, -16));

    const CachedParameter_FixedPoint<double> u16(0, kAll, Fx(false, 16, 8));
    ASSERT_TRUE(u16.loadValue(Words{0xFF80}, value));
    EXPECT_EQ(value, 255.5);

    const CachedParameter_FixedPoint<float> f(0, kAll, Fx(true, 32, 16));
    float fv = 0;
    ASSERT_TRUE(f.loadValue(Words{0x8000, 0xFFFF}, fv));
    EXPECT_EQ(fv, -0.5f);
    Words fw(2);
    ASSERT_TRUE(f.storeValue(1.25f, fw));
    EXPECT_THAT(fw, ElementsAre(0x4000, 0x0001));
}

TEST(CachedParameterFixedPoint, LongLongCountersKeepTheirExactCount)
{
    const CachedParameter_FixedPoint<long long> counter(0, kAll, Fx(false, 48, 0));
    long long value = 0;
    ASSERT_TRUE(counter.loadValue(Words{0xFFFF, 0xFFFF, 0xFFFF}, value));
    EXPECT_EQ(value, 0xFFFFFFFFFFFFLL);
    Words words(3);
    ASSERT_TRUE(counter.storeValue(0xFFFFFFFFFFFELL, words));
    EXPECT_THAT(words, ElementsAre(0xFFFE, 0xFFFF, 0xFFFF));
    EXPECT_FALSE(counter.storeValue(-1, words));
    EXPECT_FALSE(counter.storeValue(0x1000000000000LL, words));

    // With fraction bits the product is truncated toward zero.
    const CachedParameter_FixedPoint<long long> scaled(0, kAll, Fx(true, 32, 16));
    ASSERT_TRUE(scaled.loadValue(Words{0x8000, 0xFFFE}, value));  // -1.5
    EXPECT_EQ(value, -1);
}

TEST(CachedParameterFixedPoint, ValidatorRunsAfterTheRangeTest)
{
    const CachedParameter_FixedPoint<double> p(0, kAll, Fx(true, 16, 8), 0, MakeNumericRange(0.0, 10.0));
    Words words{0x1234};
    EXPECT_FALSE(p.storeValue(-1.0, words));
    EXPECT_FALSE(p.storeValue(10.5, words));
    EXPECT_THAT(words, ElementsAre(0x1234));
    EXPECT_TRUE(p.storeValue(10.0, words));
    EXPECT_THAT(words, ElementsAre(0x0A00));
}

TEST(CachedParameterFixedPointDynamic, FormatIsReplacedAtRunTimeAndRawOverflowIsRefused)
{
    const CachedParameter_FixedPoint_Dynamic p(3, kAll, Fx(true, 32, 16));
    EXPECT_EQ(p.GetForm(), ParameterForm::DynamicFixedPoint);
    EXPECT_TRUE(p.IsInRange(1e12));
    Words words(2, 0xAAAA);
    EXPECT_FALSE(p.storeValue(1e6, words));  // 1e6 x 2^16 does not fit 32 bits
    EXPECT_THAT(words, ElementsAre(0xAAAA, 0xAAAA));

    const ICachedParameter_FixedPoint_Dynamic& dynamic = p;
    dynamic.SetFormat(Fx(true, 32, 0));
    EXPECT_TRUE(p.storeValue(1e6, words));
    EXPECT_THAT(words, ElementsAre(0x4240, 0x000F));

    // A wider format than the run the caller located is refused rather than written past it.
    dynamic.SetFormat(Fx(true, 64, 32));
    EXPECT_FALSE(p.storeValue(1.0, std::span(words)));
    EXPECT_THAT(words, ElementsAre(0x4240, 0x000F));
}

TEST(CachedParameterText, PadsCutsAndStopsAtZeroOrErasedBytes)
{
    const CachedParameter_Text text(0, kAll, 16);
    Words words(16, 0xFFFF);
    const std::string forty = "0123456789abcdefghijABCDEFGHIJ0123456789";
    ASSERT_TRUE(text.storeValue(forty, words));
    std::string back;
    ASSERT_TRUE(text.loadValue(words, back));
    EXPECT_EQ(back, forty.substr(0, 32));

    ASSERT_TRUE(text.storeValue("ab", words));
    EXPECT_EQ(words[0], 0x6261);
    EXPECT_EQ(words[1], 0x0000);
    EXPECT_EQ(words[15], 0x0000);

    Words erased{0x6261, 0xFF63, 0x6565};
    const CachedParameter_Text small(0, kAll, 3);
    ASSERT_TRUE(small.loadValue(erased, back));
    EXPECT_EQ(back, "abc");
}

TEST(CachedParameterBlock, CopiesExactlyItsOwnSize)
{
    const CachedParameter_Block block(0, kAll, 2);
    Words words(2, 0xAAAA);
    EXPECT_FALSE(block.storeValue(ByteBlock{1, 2, 3}, words));
    EXPECT_FALSE(block.storeValue(ByteBlock{1, 2, 3, 4, 5}, words));
    EXPECT_THAT(words, ElementsAre(0xAAAA, 0xAAAA));
    ASSERT_TRUE(block.storeValue(ByteBlock{1, 2, 3, 4}, words));
    EXPECT_THAT(words, ElementsAre(0x0201, 0x0403));
    ByteBlock out{9};
    ASSERT_TRUE(block.loadValue(words, out));
    EXPECT_EQ(out, (ByteBlock{1, 2, 3, 4}));
}

TEST(ArrayParameter, ElementsFollowEachOtherAndStoreAllOrNothing)
{
    const ArrayParameter<unsigned short, 8> open(9, kAll);
    EXPECT_EQ(open.GetWordCount(), 8);
    EXPECT_EQ(open.GetElementCount(), 8);
    EXPECT_EQ(open.GetElementParameter().GetParameterId(), 9);
    EXPECT_EQ(open.GetElementParameter().GetForm(), ParameterForm::Native);
    Words words(8);
    ASSERT_TRUE(open.storeValue({1, 2, 3, 4, 5, 6, 7, 8}, words));
    EXPECT_THAT(words, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
    std::array<unsigned short, 8> back{};
    ASSERT_TRUE(open.loadValue(words, back));
    EXPECT_THAT(back, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));

    const ArrayParameter<unsigned short, 8> narrow(3, kAll, 0, MakeNumericRange<unsigned short>(0, 100));
    EXPECT_FALSE(narrow.storeValue({10, 20, 30, 40, 50, 500, 70, 80}, words));
    EXPECT_THAT(words, ElementsAre(1, 2, 3, 4, 5, 6, 7, 8));
}

}  // namespace
}  // namespace jov::motion::drive::config
