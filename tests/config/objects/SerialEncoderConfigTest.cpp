#include "config/objects/SerialEncoderConfig.h"

#include "config/values/CachedParameter_Native.h"
#include "config/ConfigTestSupport.h"
#include "config/objects/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace jov::motion::drive::config::test {
namespace {

using testing_support::DebugCapture;
using testing_support::TestDrive;
using Encoder = config::SerialEncoderConfig;
using EncoderType = Encoder::EncoderType;

TEST(SerialEncoderConfig, LayoutOfBothEras)
{
    const Encoder object;
    EXPECT_EQ(object.GetIndex(), 0x2074);
    EXPECT_TRUE(object.IsStored());
    EXPECT_TRUE(OfferedParameterIds(object, 0).empty());
    EXPECT_EQ(OfferedParameterIds(object, 1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 10, 11, 12}));
    EXPECT_EQ(OfferedParameterIds(object, 2), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 15}));
    EXPECT_EQ(OfferedParameterIds(object, 5), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 10, 11, 12}));
    EXPECT_EQ(OfferedParameterIds(object, 22), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 10, 11, 12, 15}));
    EXPECT_EQ(OfferedParameterIds(object, 23), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 13, 14, 15}));
    EXPECT_EQ(FindParameter(object, 11, 3)->GetGroupKey(), 4);
    EXPECT_EQ(FindParameter(object, 11, 6)->GetGroupKey(), 0);
    EXPECT_EQ(FindParameter(object, 12, 8)->GetGroupKey(), 2);
    EXPECT_EQ(FindParameter(object, 8, 23)->GetGroupKey(), 1);
    EXPECT_EQ(WordOffset(object, 6, 22), 8);
    EXPECT_EQ(WordOffset(object, 10, 23), 14);

    // Resistance and inductance: the formats' resolution up to their maximum.
    EXPECT_TRUE(Accepts(object, 3, 0.000244140625f, 10));
    EXPECT_TRUE(Accepts(object, 3, 7.999755859375f, 10));
    EXPECT_FALSE(Accepts(object, 3, 8.0f, 10));
    EXPECT_TRUE(Accepts(object, 4, 1.99993896484375f, 10));
    EXPECT_FALSE(Accepts(object, 4, -0.5f, 10));
    EXPECT_TRUE(Accepts<std::uint32_t>(object, 1, 1, 10));
    EXPECT_FALSE(Accepts<std::uint32_t>(object, 1, 0, 10));
}

/// A drive with the object at a protocol index of either era.
class SerialEncoderLayout : public testing::Test {
protected:
    const Encoder object;

    static std::uint64_t Parameter6(const TestDrive& drive)
    {
        std::uint64_t value = 0;
        EXPECT_TRUE(drive.editor.getValue(126, 6, value));
        return value;
    }
    static std::uint32_t Parameter(const TestDrive& drive, int id)
    {
        std::uint32_t value = 0;
        EXPECT_TRUE(drive.editor.getValue(126, id, value));
        return value;
    }
    /// Every layout field, read through the getters.
    static std::vector<std::uint16_t> Fields(const TestDrive& drive, int versionIndex)
    {
        std::vector<std::uint16_t> fields(6, 99);
        EXPECT_TRUE(Encoder::GetFormatBits(drive.editor, versionIndex, fields[0]));
        EXPECT_TRUE(Encoder::GetMultiTurnDataWidth(drive.editor, versionIndex, fields[1]));
        EXPECT_TRUE(Encoder::GetSingleTurnReservedBits(drive.editor, versionIndex, fields[2]));
        EXPECT_TRUE(Encoder::GetMultiTurnReservedBits(drive.editor, versionIndex, fields[3]));
        EXPECT_TRUE(Encoder::GetSingleTurnShift(drive.editor, versionIndex, fields[4]));
        EXPECT_TRUE(Encoder::GetTotalResolution(drive.editor, versionIndex, fields[5]));
        return fields;
    }
    /// Sets every layout field to (field number + 1) * 3, limited to the field's width by the setter.
    static void SetFields(TestDrive& drive, int versionIndex)
    {
        EXPECT_TRUE(Encoder::SetFormatBits(drive.editor, versionIndex, 3));
        EXPECT_TRUE(Encoder::SetMultiTurnDataWidth(drive.editor, versionIndex, 6));
        EXPECT_TRUE(Encoder::SetSingleTurnReservedBits(drive.editor, versionIndex, 9));
        EXPECT_TRUE(Encoder::SetMultiTurnReservedBits(drive.editor, versionIndex, 12));
        EXPECT_TRUE(Encoder::SetSingleTurnShift(drive.editor, versionIndex, 15));
        EXPECT_TRUE(Encoder::SetTotalResolution(drive.editor, versionIndex, 18));
    }
};

TEST_F(SerialEncoderLayout, TheProtocolIndexChoosesTheForm)
{
    TestDrive pre({&object}, 22, kApplication);
    ASSERT_TRUE(Encoder::SetEncoderType(pre.editor, 22, EncoderType::BiSSC));
    ASSERT_TRUE(Encoder::SetFormatBits(pre.editor, 22, 25));
    ASSERT_TRUE(Encoder::SetTotalResolution(pre.editor, 22, 30));
    EXPECT_EQ(Parameter6(pre), 1u | 25u << 4 | 30ull << 32);

    TestDrive post({&object}, 23, kApplication);
    ASSERT_TRUE(Encoder::SetEncoderType(post.editor, 23, EncoderType::BiSSC));
    ASSERT_TRUE(Encoder::SetFormatBits(post.editor, 23, 25));
    ASSERT_TRUE(Encoder::SetTotalResolution(post.editor, 23, 30));
    ASSERT_TRUE(Encoder::SetSingleTurnShift(post.editor, 23, 2));
    EXPECT_EQ(Parameter(post, 7), 1u | 25u << 4 | 2u << 26);
    EXPECT_EQ(Parameter(post, 8), 30u);
    EXPECT_EQ(Parameter(post, 9), 0u);
    EncoderType type = EncoderType::None;
    EXPECT_TRUE(Encoder::GetEncoderType(post.editor, 23, type));
    EXPECT_EQ(type, EncoderType::BiSSC);
}

TEST_F(SerialEncoderLayout, FieldsByEncoderTypeInBothForms)
{
    struct Case {
        int versionIndex;
        EncoderType type;
        std::vector<std::uint16_t> fields;  // after SetFields
    };
    const std::vector<std::uint16_t> all{3, 6, 1, 4, 15, 18};  // 9 and 12 kept to 3 bits
    const std::vector<std::uint16_t> withoutReserved{3, 6, 0, 0, 15, 18};
    const std::vector<std::uint16_t> none(6, 0);
    const Case cases[] = {
        {22, EncoderType::BiSSC, all},
        {23, EncoderType::EnDat22, all},
        {22, EncoderType::Tamagawa, withoutReserved},
        {23, EncoderType::Tamagawa, withoutReserved},
        {22, EncoderType::SSI, none},
        {23, EncoderType::SSI, withoutReserved},
        {22, EncoderType::None, none},
        {23, EncoderType{9}, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.versionIndex << " type " << static_cast<int>(c.type));
        TestDrive drive({&object}, c.versionIndex, kApplication);
        ASSERT_TRUE(Encoder::SetEncoderType(drive.editor, c.versionIndex, c.type));
        SetFields(drive, c.versionIndex);
        EXPECT_EQ(Fields(drive, c.versionIndex), c.fields);
        // A field the type does not have is not written: only the type stands in the layout.
        if (c.fields == none) {
            const std::uint64_t layout = c.versionIndex > 22
                                             ? Parameter(drive, 7) | std::uint64_t{Parameter(drive, 8)} << 32
                                             : Parameter6(drive);
            EXPECT_EQ(layout, static_cast<std::uint64_t>(c.type));
        }
    }
}

TEST_F(SerialEncoderLayout, SettersKeepTheLowBitsThatFit)
{
    TestDrive drive({&object}, 42, kApplication);
    ASSERT_TRUE(Encoder::SetEncoderType(drive.editor, 42, EncoderType::EnDat22));
    ASSERT_TRUE(Encoder::SetFormatBits(drive.editor, 42, 70));
    ASSERT_TRUE(Encoder::SetTotalResolution(drive.editor, 42, 33));
    ASSERT_TRUE(Encoder::SetMultiTurnDataWidth(drive.editor, 42, 0xFFFF));
    std::uint16_t value = 0;
    EXPECT_TRUE(Encoder::GetFormatBits(drive.editor, 42, value));
    EXPECT_EQ(value, 6);
    EXPECT_TRUE(Encoder::GetTotalResolution(drive.editor, 42, value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(Encoder::GetMultiTurnDataWidth(drive.editor, 42, value));
    EXPECT_EQ(value, 63);
    // Setting the type keeps every other bit.
    ASSERT_TRUE(Encoder::SetEncoderType(drive.editor, 42, EncoderType::BiSSC));
    EXPECT_EQ(Parameter(drive, 7), 1u | 6u << 4 | 63u << 10);
}

TEST_F(SerialEncoderLayout, ResetKeepsOnlyTheEncoderType)
{
    for (int versionIndex : {22, 23}) {
        TestDrive drive({&object}, versionIndex, kApplication);
        ASSERT_TRUE(Encoder::SetEncoderType(drive.editor, versionIndex, EncoderType::BiSSC));
        SetFields(drive, versionIndex);
        ASSERT_TRUE(Encoder::ModifyPre3_0(drive.editor, [](auto& form) { form.SetWord(3, 0xFFFF); }) ||
                    versionIndex > 22);
        ASSERT_TRUE(Encoder::ModifyPost3_0(drive.editor, [](auto& form) { form.SetWord(5, 0xFFFF); }) ||
                    versionIndex <= 22);
        ASSERT_TRUE(Encoder::ResetEncoderLayout(drive.editor, versionIndex));
        if (versionIndex > 22) {
            EXPECT_EQ(Parameter(drive, 7), 1u);
            EXPECT_EQ(Parameter(drive, 8), 0u);
            EXPECT_EQ(Parameter(drive, 9), 0u);
        } else {
            EXPECT_EQ(Parameter6(drive), 1u);
        }
    }
}

TEST_F(SerialEncoderLayout, WholeFormsForTheFeedbackTransfer)
{
    // The transfer's 8-bit value stands in the top byte of w3: bits 56-63 of parameter 6, bits
    // 24-31 of parameter 8.
    TestDrive pre({&object}, 22, kApplication);
    ASSERT_TRUE(Encoder::ModifyPre3_0(pre.editor, [](Encoder::Pre3_0Union& form) { form.SetWord(3, 0xAB00); }));
    EXPECT_EQ(Parameter6(pre), 0xAB00ull << 48);

    TestDrive post({&object}, 23, kApplication);
    ASSERT_TRUE(Encoder::ModifyPost3_0(post.editor, [](Encoder::Post3_0Union& form) {
        form.SetWord(3, 0xAB00);
        form.SetWord(4, 0x1234);
    }));
    EXPECT_EQ(Parameter(post, 8), 0xAB000000u);
    EXPECT_EQ(Parameter(post, 9), 0x1234u);
    std::uint32_t seen = 0;
    EXPECT_TRUE(
        Encoder::InspectPost3_0(post.editor, [&](const Encoder::Post3_0Union& form) { seen = form.GetParameter(9); }));
    EXPECT_EQ(seen, 0x1234u);
    // The 64-bit form is not in a drive of the later era.
    const DebugCapture debug;
    EXPECT_FALSE(Encoder::InspectPre3_0(post.editor, [](const Encoder::Pre3_0Union&) {}));
}

/// Object 126 whose parameter 8 refuses every value but 0.
class StrictLayoutObject : public ConfigObject {
public:
    StrictLayoutObject() : ConfigObject({.objectId = 126, .versions = {1, 43}})
    {
        Add<CachedParameter_Native<std::uint32_t>>(7, {23, 43});
        Add<CachedParameter_Native<std::uint32_t>>(8, {23, 43}, 0, MakeNumericRange<std::uint32_t>(0, 0));
        Add<CachedParameter_Native<std::uint32_t>>(9, {23, 43});
    }
};

TEST(SerialEncoderLayoutFailures, AFailedWriteStopsTheRestAndAFailedReadWritesNothing)
{
    const StrictLayoutObject strict;
    testing_support::RecordingReporter reporter;
    const DebugCapture debug;
    TestDrive drive({&strict}, 23, kApplication, &reporter);
    EXPECT_FALSE(Encoder::ModifyPost3_0(drive.editor, [](Encoder::Post3_0Union& form) {
        for (int w = 0; w < 6; ++w) {
            form.SetWord(w, static_cast<std::uint16_t>(w + 1));
        }
    }));
    std::uint32_t value = 0;
    EXPECT_TRUE(drive.editor.getValue(126, 7, value));
    EXPECT_EQ(value, 0x00020001u);  // written
    EXPECT_TRUE(drive.editor.getValue(126, 9, value));
    EXPECT_EQ(value, 0u);  // never reached

    // Without the object: false, the output untouched.
    TestDrive without({}, 23, kApplication, &reporter);
    std::uint16_t field = 77;
    EXPECT_FALSE(Encoder::GetFormatBits(without.editor, 23, field));
    EXPECT_EQ(field, 77);
    EXPECT_FALSE(Encoder::SetFormatBits(without.editor, 23, 5));
    EXPECT_FALSE(Encoder::ResetEncoderLayout(without.editor, 22));
}

}  // namespace
}  // namespace jov::motion::drive::config::test
