#include "config/support/StringHelpers.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace jov::motion::drive::config {
namespace {

TEST(StringHelpersTest, EditsInPlace)
{
    std::string quoted = "\"word\"";
    RemoveCharacter(quoted, '"');
    EXPECT_EQ(quoted, "word");

    std::string header = "[Rev: A-1]";
    RemoveCharacters(header, "[]: ");
    EXPECT_EQ(header, "RevA-1");

    std::string leading = "  x y";
    TrimLeadingWhitespace(leading);
    EXPECT_EQ(leading, "x y");

    std::string trailing = "x y \t\r\n";
    TrimTrailingWhitespace(trailing);
    EXPECT_EQ(trailing, "x y");

    std::string blank = " \t\v\f\r\n";
    TrimLeadingWhitespace(blank);
    EXPECT_EQ(blank, "");

    std::string reversed = "abc";
    ReverseString(reversed);
    EXPECT_EQ(reversed, "cba");
}

TEST(StringHelpersTest, ByteEditsLeaveUtf8SequencesIntact)
{
    std::string text = "t\xC2\xA0 \xC3\xA4 \xC2\xB0";
    RemoveWhitespace(text);
    EXPECT_EQ(text, "t\xC2\xA0\xC3\xA4\xC2\xB0");
    ToUpperInPlace(text);
    EXPECT_EQ(text, "T\xC2\xA0\xC3\xA4\xC2\xB0");
    ToLowerInPlace(text);
    EXPECT_EQ(text, "t\xC2\xA0\xC3\xA4\xC2\xB0");
}

TEST(StringHelpersTest, ComparesIgnoringSpaceAndCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"AbC", " a b c ", true}, {"Rev A1", "rev a 1", true}, {"abc", "abcd", false},
        {"", "", true},           {"", " \t", true},           {"abc", "abd", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EqualsIgnoringSpaceAndCase(c.a, c.b), c.equal) << '"' << c.a << "\" vs \"" << c.b << '"';
    }
    EXPECT_TRUE(EqualsIgnoringCase("KALMIR", "kalmir"));
    EXPECT_FALSE(EqualsIgnoringCase("a b", "ab"));
}

TEST(StringHelpersTest, ConvertsBetweenUtf8AndUtf16)
{
    const std::string utf8 = "\xC2\xB0"
                             "C \xE2\x82\xAC \xF0\x9F\x98\x80";
    const std::u16string utf16 = u"\u00B0C \u20AC \U0001F600";
    EXPECT_EQ(Utf8ToWide(utf8), utf16);
    EXPECT_EQ(WideToUtf8(utf16), utf8);
    EXPECT_EQ(Utf8ToWide(""), u"");
    EXPECT_EQ(WideToUtf8(u""), "");
}

TEST(StringHelpersTest, MalformedTextConvertsToNothing)
{
    const std::vector<std::string> malformedUtf8 = {
        "a\xC3",             // truncated sequence
        "\xC0\xAF",          // overlong '/'
        "\xED\xA0\x80",      // encoded surrogate
        "\xF4\x90\x80\x80",  // above U+10FFFF
        "\x80",              // stray continuation byte
        "\xE2\x28\xA1",      // bad continuation byte
    };
    for (const std::string& text : malformedUtf8) {
        EXPECT_EQ(Utf8ToWide(text), u"") << testing::PrintToString(text);
        EXPECT_EQ(Utf8ByteCount(text), 0u) << testing::PrintToString(text);
    }
    EXPECT_EQ(WideToUtf8(std::u16string(1, u'\xD800')), "");
    EXPECT_EQ(WideToUtf8(u"a" + std::u16string(1, u'\xDC00') + u"b"), "");
}

TEST(StringHelpersTest, KeepsOnlySevenBitCharacters)
{
    EXPECT_EQ(WideToAsciiStdString("a\xC2\xB0z"), "az");
    EXPECT_EQ(WideToAsciiStdString("\xE2\x82\xAC"), "");
    EXPECT_EQ(WideToAsciiStdString("plain text"), "plain text");
}

TEST(StringHelpersTest, CountsUtf8BytesWithTheTerminator)
{
    EXPECT_EQ(Utf8ByteCount("abc"), 4u);
    EXPECT_EQ(Utf8ByteCount(""), 0u);
    EXPECT_EQ(Utf8ByteCount("\xC2\xB0"
                            "C"),
              4u);
}

TEST(StringHelpersTest, DeserializesLengthPrefixedStrings)
{
    std::string destination = "old";
    const std::vector<std::uint8_t> empty = {0, 0, 'x'};
    EXPECT_EQ(DeserializeLengthPrefixedString(empty, destination, 32), 2u);
    EXPECT_EQ(destination, "");

    const std::vector<std::uint8_t> terminated = {4, 0, 'a', 'b', 'c', 0, 0xFF};
    EXPECT_EQ(DeserializeLengthPrefixedString(terminated, destination, 32), 6u);
    EXPECT_EQ(destination, "abc");

    const std::vector<std::uint8_t> unterminated = {2, 0, 'h', 'i'};
    EXPECT_EQ(DeserializeLengthPrefixedString(unterminated, destination, 4), 4u);
    EXPECT_EQ(destination, "hi");
}

TEST(StringHelpersTest, RefusesStringsLargerThanAllowed)
{
    const auto expectError = [](const std::vector<std::uint8_t>& buffer, std::size_t maxSize,
                                const std::string& message) {
        std::string destination = "kept";
        try {
            DeserializeLengthPrefixedString(buffer, destination, maxSize);
            ADD_FAILURE() << "no exception for " << message;
        } catch (const std::invalid_argument& error) {
            EXPECT_EQ(error.what(), message);
        }
        EXPECT_EQ(destination, "kept");
    };
    std::vector<std::uint8_t> buffer(64, 'x');
    expectError(buffer, 1, "maxSize must be greater than or equal to 2.");
    buffer[0] = 31;
    buffer[1] = 0;
    expectError(buffer, 32, "Serialized string ( 33 bytes) is larger than maxSize ( 32 bytes).");
    buffer[0] = 38;
    expectError(buffer, 32, "Serialized string ( 40 bytes) is larger than maxSize ( 32 bytes).");
    buffer[0] = 0x00;
    buffer[1] = 0x01;  // 256 bytes, little-endian
    expectError(buffer, 300, "Serialized string ( 258 bytes) is larger than the buffer ( 64 bytes).");
    expectError({5}, 32, "The buffer ( 1 bytes) cannot hold a string length.");
}

}  // namespace
}  // namespace jov::motion::drive::config
