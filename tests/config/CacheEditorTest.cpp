/*
 * Checks the editor that reads and writes drive parameters by object and parameter id in a cache
 * of 16-bit words. Three small objects defined here supply the parameters, and the tests compare
 * both the typed values and the raw words beneath them. Failures surface as a false result, as
 * debug lines and as reports, and much of the file pins down which failure reaches which of these.
 * Field access is built on parameter access, so one failed field call can leave two reports.
 */
#include "ConfigTestSupport.h"

#include "config/values/ArrayParameter.h"
#include "config/values/CachedParameter_Block.h"
#include "config/values/CachedParameter_FixedPoint.h"
#include "config/values/CachedParameter_Native.h"
#include "config/values/CachedParameter_Text.h"
#include "config/fields/ControlWordEditor.h"
#include "config/fields/FieldEditor_BitMap.h"
#include "config/fields/FieldEditor_ControlVector.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace jov::motion::drive::config {
namespace {

using testing::ElementsAre;
using namespace testing_support;

// The words follow the order of the Add calls: 0 to 3 hold parameters 0 to 3, 4 and 5 parameter 4,
// 6 and 7 parameter 5, 8 to 11 the text, and 12 and 13 the block. Tests compare these positions,
// so a new parameter in between shifts their expected lists.
class StatusLike : public ConfigObject {
public:
    StatusLike() : ConfigObject({.objectId = 12, .versions = {0, 43}})
    {
        // The end of the range is included: this adds parameters 0, 1 and 2.
        AddEach<CachedParameter_Native<std::uint16_t>>(0, 2, {0, 43});
        Add<CachedParameter_Native<std::uint16_t>>(3, {0, 43}, 0, MakeNumericRange<std::uint16_t>(0, 100));
        Add<CachedParameter_Native<std::uint32_t>>(4, {0, 43});
        Add<CachedParameter_FixedPoint<double>>(5, {0, 43}, FixedPointFormat::Get(true, 32, 16));
        Add<CachedParameter_Text>(6, {0, 43}, 4);
        Add<CachedParameter_Block>(7, {0, 43}, 2);
        // The list holds the first bit of each field: field 0 covers bits 0 to 7 and field 1
        // covers bits 8 to 15.
        AddFieldEditor<FieldEditor_BitMap<unsigned short>>(0, std::vector{0, 8});
        AddFieldEditor<ControlWordEditor>(1);
        // The mask allows bits 0 and 31 only.
        AddFieldEditor<FieldEditor_ControlVector<unsigned int>>(4, 0x80000001u);
        AddFieldEditor<FieldEditor_BitMap<unsigned short>>(30, std::vector{0});  // names a missing parameter
    }
};

// The array sits between two single values, in words 1 to 8, so an access that strays past either
// end would show in word 0 or word 9.
class EncoderLike : public ConfigObject {
public:
    EncoderLike() : ConfigObject({.objectId = 124, .versions = {0, 43}})
    {
        Add<CachedParameter_Native<std::uint16_t>>(0, {0, 43});
        Add<ArrayParameter<unsigned short, 8>>(9, {0, 43}, 0, MakeNumericRange<unsigned short>(0, 1000));
        Add<CachedParameter_Native<std::uint16_t>>(10, {0, 43});
    }
};

// Both parameters start with the same format, but only the first may change it at run time.
class WaveformLike : public ConfigObject {
public:
    WaveformLike() : ConfigObject({.objectId = 46, .versions = {0, 43}})
    {
        Add<CachedParameter_FixedPoint_Dynamic>(3, {0, 43}, FixedPointFormat::Get(true, 32, 16));
        Add<CachedParameter_FixedPoint<double>>(4, {0, 43}, FixedPointFormat::Get(true, 32, 16));
    }
};

// The order of the members matters: the drive gets pointers to the objects and the reporter, so it
// is declared after them and destroyed before them.
class CacheEditorTest : public testing::Test {
protected:
    StatusLike status;
    EncoderLike encoder;
    WaveformLike waveform;
    RecordingReporter reporter;
    DebugCapture debug;
    TestDrive drive{{&status, &encoder, &waveform}, 16, {}, &reporter};

    // Checks source and level of each report on the way, so that the tests need to compare only
    // the texts.
    std::vector<std::string> ReportTexts() const
    {
        std::vector<std::string> texts;
        for (const Report& r : reporter.reports) {
            EXPECT_EQ(r.source, "Configuration Model");
            EXPECT_EQ(r.level, 0);
            texts.push_back(r.text);
        }
        return texts;
    }
    // Returns a copy of the object's words, so a state taken before a call can be compared with
    // the one after it.
    std::vector<std::uint16_t> Words(int objectId)
    {
        std::span<std::uint16_t> words;
        EXPECT_TRUE(drive.cache.locateObject(objectId, words));
        return {words.begin(), words.end()};
    }
};

TEST_F(CacheEditorTest, TypedValuesRoundTrip)
{
    ASSERT_TRUE(drive.editor.setValue<std::uint32_t>(12, 4, 0x12345678u));
    ASSERT_TRUE(drive.editor.setValue(12, 5, -1.5));
    ASSERT_TRUE(drive.editor.setValue(12, 6, std::string("abc")));
    ASSERT_TRUE(drive.editor.setValue(12, 7, ByteBlock{9, 8, 7, 6}));
    // The low word comes first: 0x12345678 is stored as 0x5678, 0x1234. -1.5 * 65536 is -98304, or
    // 0xFFFE8000. Text and block put their first byte in the low half of a word: "ab" becomes
    // 0x6261, and 9, 8 becomes 0x0809.
    EXPECT_THAT(Words(12),
                ElementsAre(0, 0, 0, 0, 0x5678, 0x1234, 0x8000, 0xFFFE, 0x6261, 0x0063, 0, 0, 0x0809, 0x0607));

    std::uint32_t u = 0;
    double d = 0;
    std::string text;
    ByteBlock block;
    EXPECT_TRUE(drive.editor.getValue(12, 4, u));
    EXPECT_TRUE(drive.editor.getValue(12, 5, d));
    EXPECT_TRUE(drive.editor.getValue(12, 6, text));
    EXPECT_TRUE(drive.editor.getValue(12, 7, block));
    EXPECT_EQ(u, 0x12345678u);
    EXPECT_EQ(d, -1.5);
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(block, (ByteBlock{9, 8, 7, 6}));
    EXPECT_TRUE(reporter.reports.empty());
    EXPECT_TRUE(debug.lines.empty());
}

TEST_F(CacheEditorTest, ReadOfTheWrongTypeIsReportedWithTheIds)
{
    unsigned int value = 77;
    // Parameter 3 is a 16-bit value. The type must match exactly, so it is not widened to unsigned
    // int, and the caller's variable stays as it was.
    EXPECT_FALSE(drive.editor.getValue(12, 3, value));
    EXPECT_EQ(value, 77u);
    EXPECT_THAT(ReportTexts(), ElementsAre("Failed access of param ( 12,3 )"));
    EXPECT_TRUE(debug.lines.empty());

    reporter.reports.clear();
    unsigned short missing = 5;
    EXPECT_FALSE(drive.editor.getValue(12, -1, missing));
    EXPECT_FALSE(drive.editor.getValue(-3, 0, missing));
    EXPECT_EQ(missing, 5);
    // The parameter id is printed as unsigned, so -1 appears as 4294967295, while the object id
    // keeps its sign.
    EXPECT_THAT(ReportTexts(),
                ElementsAre("Failed access of param ( 12,4294967295 )", "Failed access of param ( -3,0 )"));
}

TEST_F(CacheEditorTest, SetOfAMissingParameter)
{
    EXPECT_FALSE(drive.editor.setValue<unsigned short>(999, 2, 7));
    EXPECT_THAT(debug.lines,
                ElementsAre("!!  CacheEditor::setValue: lookupParameter failed. eObjectID = 999, uiParamID = 2\n"));
    EXPECT_THAT(ReportTexts(), ElementsAre("Failed set of param ( 999,2 ) with value 7"));
}

TEST_F(CacheEditorTest, SetOfTheWrongTypeWritesBothLinesAndReportsOnce)
{
    const auto before = Words(12);
    // The literal makes this a set of type double, which is not converted to the parameter's
    // 16-bit type. Both the inner and the outer step log a line, but a single report follows.
    EXPECT_FALSE(drive.editor.setValue(12, 3, 2.5));
    EXPECT_THAT(debug.lines,
                ElementsAre("!!  CacheEditor::setValue: value did not cast to required T type. eObjectID is 12\n",
                            "!!  CacheEditor::setValue: locateValue failed. eObjectID is 12\n"));
    EXPECT_THAT(ReportTexts(), ElementsAre("Failed set of param ( 12,3 ) with value 2.5"));
    EXPECT_EQ(Words(12), before);
}

TEST_F(CacheEditorTest, RefusedValueIsLoggedButNotReported)
{
    ASSERT_TRUE(drive.editor.setValue<unsigned short>(12, 3, 100));
    // 100 is the top of the allowed range and 101 is refused by the range check. The caller learns
    // of this from the false result; only the debug line names the reason.
    EXPECT_FALSE(drive.editor.setValue<unsigned short>(12, 3, 101));
    EXPECT_THAT(debug.lines, ElementsAre("!!  CacheEditor::setValue: storeValue failed. eObjectID is 12\n"));
    EXPECT_TRUE(reporter.reports.empty());
    unsigned short value = 0;
    ASSERT_TRUE(drive.editor.getValue(12, 3, value));
    EXPECT_EQ(value, 100);
}

TEST_F(CacheEditorTest, ValueTextsOfFailedSets)
{
    // No object 99 exists, so each set fails and its report has to turn a different type into
    // text: a double with six significant digits, a block as its size.
    EXPECT_FALSE(drive.editor.setValue(99, 0, 1.0 / 3.0));
    EXPECT_FALSE(drive.editor.setValue(99, 0, std::string("text")));
    EXPECT_FALSE(drive.editor.setValue(99, 0, -5));
    EXPECT_FALSE(drive.editor.setValue(99, 0, ByteBlock(6)));
    EXPECT_THAT(ReportTexts(), ElementsAre("Failed set of param ( 99,0 ) with value 0.333333",
                                           "Failed set of param ( 99,0 ) with value text",
                                           "Failed set of param ( 99,0 ) with value -5",
                                           "Failed set of param ( 99,0 ) with value 6 bytes"));
}

TEST_F(CacheEditorTest, ArrayElementsAreAddressedAndBoundsChecked)
{
    // The last argument is the element index. Element 5 lies in word 6, because word 0 belongs to
    // parameter 0.
    ASSERT_TRUE(drive.editor.setValue<unsigned short>(124, 9, 555, 5));
    EXPECT_THAT(Words(124), ElementsAre(0, 0, 0, 0, 0, 0, 555, 0, 0, 0));
    unsigned short element = 0;
    ASSERT_TRUE(drive.editor.getValue(124, 9, element, 5));
    EXPECT_EQ(element, 555);

    // The element validator applies; elements past the array and negative ones touch nothing.
    EXPECT_FALSE(drive.editor.setValue<unsigned short>(124, 9, 1001, 0));
    // Element 8 would be word 9, which belongs to parameter 10, and element -1 would be word 0.
    EXPECT_FALSE(drive.editor.setValue<unsigned short>(124, 9, 1, 8));
    EXPECT_FALSE(drive.editor.setValue<unsigned short>(124, 9, 1, -1));
    EXPECT_FALSE(drive.editor.getValue(124, 9, element, 8));
    EXPECT_THAT(Words(124), ElementsAre(0, 0, 0, 0, 0, 0, 555, 0, 0, 0));
    // A single value has element 0 only: stepping on to the next parameter is refused.
    EXPECT_FALSE(drive.editor.setValue<unsigned short>(124, 0, 1, 1));
    EXPECT_FALSE(drive.editor.getValue(124, 10, element, 1));
    EXPECT_THAT(Words(124), ElementsAre(0, 0, 0, 0, 0, 0, 555, 0, 0, 0));
}

// A whole array at once: read and written with one look-up, all or nothing.
TEST_F(CacheEditorTest, WholeArraysAreReadAndWrittenAllOrNothing)
{
    const std::array<unsigned short, 8> values{1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_TRUE(drive.editor.setValues<unsigned short>(124, 9, values));
    std::array<unsigned short, 8> read{};
    ASSERT_TRUE(drive.editor.getValues<unsigned short>(124, 9, read));
    EXPECT_EQ(read, values);

    // A refused element, or one past the array, puts back the elements stored before it.
    const std::array<unsigned short, 8> refused{9, 9, 9, 1001, 9, 9, 9, 9};
    // The value 1001 at index 3 exceeds the element limit of 1000 after three elements were
    // accepted; the words must still show 1, 2 and 3 there.
    EXPECT_FALSE(drive.editor.setValues<unsigned short>(124, 9, refused));
    std::array<unsigned short, 9> tooMany{};
    tooMany.fill(9);
    // The ninth element would land in parameter 10, whose word must stay 0.
    EXPECT_FALSE(drive.editor.setValues<unsigned short>(124, 9, tooMany));
    EXPECT_FALSE(drive.editor.getValues<unsigned short>(124, 9, tooMany));
    EXPECT_THAT(Words(124), ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 0));

    // A single value is one element; a parameter the drive lacks is refused as by setValue.
    std::array<unsigned short, 1> single{};
    ASSERT_TRUE(drive.editor.getValues<unsigned short>(124, 10, single));
    EXPECT_EQ(single[0], 0);
    // Taken as a starting count, because the refusals above may already have left reports.
    const std::size_t reports = reporter.reports.size();
    EXPECT_FALSE(drive.editor.setValues<unsigned short>(999, 2, single));
    EXPECT_EQ(reporter.reports.size(), reports + 1);
}

TEST_F(CacheEditorTest, WithoutAReporterFailuresStillAnswerFalseAndLog)
{
    TestDrive silent({&status}, 16);
    EXPECT_FALSE(silent.editor.setValue<unsigned short>(999, 2, 7));
    unsigned short value = 0;
    EXPECT_FALSE(silent.editor.getValue(999, 2, value));
    // The one line comes from the set; a failed read writes no debug line.
    EXPECT_EQ(debug.lines.size(), 1u);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(CacheEditorTest, FieldsReadAndWriteThroughTheParametersEditor)
{
    ASSERT_TRUE(drive.editor.setValue<unsigned short>(12, 0, 0x12AB));
    unsigned short field = 0;
    // Field 1 is the high byte of 0x12AB.
    ASSERT_TRUE(drive.editor.getField<unsigned short>(12, 0, 1, field));
    EXPECT_EQ(field, 0x12);
    ASSERT_TRUE(drive.editor.setField<unsigned short>(12, 0, 0, 0xCD));
    unsigned short word = 0;
    ASSERT_TRUE(drive.editor.getValue(12, 0, word));
    // Writing field 0 must keep the high byte: 0x12AB becomes 0x12CD.
    EXPECT_EQ(word, 0x12CD);

    ASSERT_TRUE(drive.editor.setValue<unsigned short>(12, 1, 0x0060));
    ASSERT_TRUE(drive.editor.setField<unsigned short>(12, 1, 8, 1));
    ASSERT_TRUE(drive.editor.getValue(12, 1, word));
    // The control word editor does more than store one bit: setting field 8 on 0x0060 clears bits
    // 5 and 6 and sets bit 4. The field id is not a bit number here.
    EXPECT_EQ(word, 0x0010);

    // For the mask editor the field id is the bit number, so this sets bit 31.
    ASSERT_TRUE(drive.editor.setField<unsigned int>(12, 4, 31, 1));
    unsigned int wide = 0;
    ASSERT_TRUE(drive.editor.getValue(12, 4, wide));
    EXPECT_EQ(wide, 0x80000000u);
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(CacheEditorTest, FieldFailuresAreReportedWithTheFieldId)
{
    unsigned short field = 9;
    EXPECT_FALSE(drive.editor.getField<unsigned short>(12, 0, 2, field));  // the editor has no field 2
    EXPECT_FALSE(drive.editor.getField<unsigned short>(12, 2, 0, field));  // no editor
    EXPECT_FALSE(drive.editor.getField<unsigned int>(12, 0, 0, field));    // a 16-bit editor
    // None of the three refused reads may touch the output.
    EXPECT_EQ(field, 9);
    EXPECT_FALSE(drive.editor.setField<unsigned int>(12, 4, 5, 1));  // not in the mask
    EXPECT_THAT(ReportTexts(),
                ElementsAre("Failed access of field ( 12,0,2 )", "Failed access of field ( 12,2,0 )",
                            "Failed access of field ( 12,0,0 )", "Failed set of field ( 12,4,5 ) with value 1"));

    // An editor naming a parameter the object lacks fails like the missing parameter.
    reporter.reports.clear();
    EXPECT_FALSE(drive.editor.getField<unsigned short>(12, 30, 0, field));
    // The parameter read inside the field call fails first and reports itself, then the field call
    // adds its own report.
    EXPECT_THAT(ReportTexts(), ElementsAre("Failed access of param ( 12,30 )", "Failed access of field ( 12,30,0 )"));
}

TEST_F(CacheEditorTest, DynamicFormatOnlyForRunTimeFormatParameters)
{
    EXPECT_TRUE(drive.editor.SetDynamicFormat(46, 3, FixedPointFormat::Get(true, 32, 8)));
    ASSERT_TRUE(drive.editor.setValue(46, 3, 1.0));
    // With 8 fraction bits 1.0 is 256, or 0x0100 in the low word. Under the starting format with
    // 16 it would be 0x00010000, with the 1 in the second word.
    EXPECT_THAT(Words(46), ElementsAre(0x0100, 0x0000, 0, 0));
    // A parameter with a fixed format and one that does not exist both answer false, and neither
    // leaves a report.
    EXPECT_FALSE(drive.editor.SetDynamicFormat(46, 4, FixedPointFormat::Get(true, 32, 8)));
    EXPECT_FALSE(drive.editor.SetDynamicFormat(46, 9, FixedPointFormat::Get(true, 32, 8)));
    EXPECT_TRUE(reporter.reports.empty());
}

TEST_F(CacheEditorTest, ModifyValueWritesBackOnlyWhenTheChangeIsAccepted)
{
    ASSERT_TRUE(drive.editor.setValue(12, 6, std::string("old")));
    // The callback changes the text it is given but returns false, so "new" must not reach the
    // cache.
    EXPECT_FALSE(drive.editor.ModifyValue<std::string>(12, 6, [](std::string& s) {
        s = "new";
        return false;
    }));
    std::string text;
    ASSERT_TRUE(drive.editor.getValue(12, 6, text));
    EXPECT_EQ(text, "old");
    EXPECT_TRUE(drive.editor.ModifyValue<std::string>(12, 6, [](std::string& s) {
        s += "er";
        return true;
    }));
    ASSERT_TRUE(drive.editor.getValue(12, 6, text));
    // "old" plus "er": the second callback starts from the stored text, not from the rejected one.
    EXPECT_EQ(text, "older");
}

}  // namespace
}  // namespace jov::motion::drive::config
