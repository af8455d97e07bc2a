#include "comm/ErrorMessage.h"
#include "comm/FixedPointField.h"
#include "comm/MessageBases.h"
#include "comm/OperationMode.h"

#include "comm/MessageTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace jov::motion::host::Messages {
namespace {

using testing::Bytes;
using testing::ParseFailure;
using testing::Reply;
using testing::Written;

// A two-byte word that the drive may only report as 0..9.
class RW_Probe : public AddressedMessage<RW_MessageBase, 0x2100, 7, 2> {
public:
    RW_Probe() : AddressedMessage(true) {}
    explicit RW_Probe(std::uint16_t value) : AddressedMessage(false), value_(value) {}
    std::unique_ptr<MessageBuffer> Serialize() override
    {
        auto buffer = AddressedMessage::Serialize();
        buffer->GetData()[0] = static_cast<std::uint8_t>(value_);
        return buffer;
    }
    std::uint16_t value_ = 42;

protected:
    void ParsePayload(const std::uint8_t* data, std::uint32_t) override
    {
        ParseGuarded([&] {
            if (data[0] > 9)
                throw std::invalid_argument("too big");
            value_ = data[0];
        });
    }
};

class RO_Probe : public AddressedMessage<RO_MessageBase, 0x2100, 8, 1> {
protected:
    void ParsePayload(const std::uint8_t*, std::uint32_t) override {}
};

class WO_Probe : public AddressedMessage<WO_MessageBase, 0x2100, 9, 3> {};

TEST(MessageBasesTest, DirectionsRefuseWhatTheyCannotDo)
{
    RW_Probe read;
    RW_Probe write(5);
    RO_Probe readOnly;
    WO_Probe writeOnly;
    EXPECT_TRUE(read.IsRead());
    EXPECT_FALSE(write.IsRead());
    EXPECT_TRUE(readOnly.IsRead());
    EXPECT_FALSE(writeOnly.IsRead());
    EXPECT_FALSE(read.IsError());

    EXPECT_EQ(ParseFailure([&] { read.Serialize(); }), "Can only Serialize Write Messages.");
    EXPECT_EQ(ParseFailure([&] { Reply(write, {1, 0}); }), "Can only Deserialize Read Messages.");
    EXPECT_EQ(ParseFailure([&] { readOnly.Serialize(); }), "Cannot Serialize Read-Only Message.");
    EXPECT_EQ(ParseFailure([&] { Reply(writeOnly, {0, 0, 0}); }), "Cannot Deserialize Write Only Message.");
    EXPECT_EQ(ParseFailure([&] { read.Deserialize(nullptr); }), "Raw Data is a nullptr.");
    EXPECT_EQ(ParseFailure([&] { readOnly.Deserialize(nullptr); }), "Raw Data is a nullptr.");

    // Bytes a layout does not name go out as 0.
    EXPECT_EQ(Written(writeOnly), (Bytes{0, 0, 0}));
    EXPECT_EQ(Written(write), (Bytes{5, 0}));
}

TEST(MessageBasesTest, RefusedReplyLeavesTheFieldsAlone)
{
    RW_Probe read;
    EXPECT_EQ(ParseFailure([&] { Reply(read, {3}); }), "Invalid Data Size. Expected: 2, Received: 1");
    EXPECT_EQ(read.value_, 42);
    EXPECT_EQ(ParseFailure([&] { Reply(read, {3, 0, 0}); }), "Invalid Data Size. Expected: 2, Received: 3");
    EXPECT_EQ(ParseFailure([&] { Reply(read, {10, 0}); }), "too big");
    EXPECT_EQ(read.value_, 42);
    Reply(read, {9, 0});
    EXPECT_EQ(read.value_, 9);
}

TEST(MessageBasesTest, ValidityMask)
{
    EXPECT_NO_THROW(CheckValidityMask(0x07FF, 0x07FF));
    try {
        CheckValidityMask(0x0800, 0x07FF);
        FAIL();
    } catch (const std::invalid_argument& refused) {
        EXPECT_STREQ(refused.what(), "RawValue 2048 is invalid based on validity mask 2047");
    }
}

TEST(ErrorMessageTest, AnswersWithTheFailedMessagesAddress)
{
    ErrorMessage failure("SDO Failed", 1, true, 0x2007, 0xFFFF, 2);
    EXPECT_TRUE(failure.IsError());
    EXPECT_TRUE(failure.IsRead());
    EXPECT_EQ(failure.GetIndex(), 0x2007);
    EXPECT_EQ(failure.GetFailedSubIndex(), 0xFFFF);
    EXPECT_EQ(failure.GetPayloadSize(), 2);
    EXPECT_EQ(failure.GetKind(), ErrorMessage::RequestFailed);
    EXPECT_EQ(failure.GetText(), "SDO Failed");
    EXPECT_EQ(ParseFailure([&] { failure.Serialize(); }), "Cannot Serialize Error Message.");
    EXPECT_EQ(ParseFailure([&] { Reply(failure, {0, 0}); }), "Cannot DeSerialize Error Message.");
}

template <typename Field>
std::string RangeFailure(double value)
{
    try {
        Field field(value);
    } catch (const std::out_of_range& refused) {
        return refused.what();
    }
    return {};
}

TEST(FixedPointFieldTest, ConstructionSnapsToTheGridAndChecksTheRange)
{
    EXPECT_EQ(FixedPoint16U14(3.99993896484375).GetValue(), 3.99993896484375);
    EXPECT_EQ(RangeFailure<FixedPoint16U14>(3.99995), "3.999950 is greater than max value of 3.999939");
    EXPECT_EQ(RangeFailure<FixedPoint16U14>(-0.00001), "-0.000010 is less than min value of 0.000000");
    EXPECT_EQ(FixedPoint16S14(0.00003).GetValue(), 0.0);
    EXPECT_EQ(FixedPoint16S14(0.00004).GetValue(), 0.00006103515625);
    EXPECT_EQ(FixedPoint16S14(-1.99993896484375).GetBits(), 0x8001u);
    EXPECT_EQ(RangeFailure<FixedPoint16S14>(-2.0), "-2.000000 is less than min value of -1.999939");
    EXPECT_EQ(FixedPoint9U8(1.99609375).GetBits(), 0x1FFu);
    EXPECT_EQ(RangeFailure<FixedPoint9U8>(2.0), "2.000000 is greater than max value of 1.996094");
    EXPECT_EQ(FixedPoint16_16(-0.5).GetBits(), 0xFFFF8000u);
    EXPECT_EQ(RangeFailure<FixedPoint16_16>(32768.0), "32768.000000 is greater than max value of 32767.999985");
    EXPECT_FALSE(RangeFailure<FixedPoint16_16>(std::nan("")).empty());
}

TEST(FixedPointFieldTest, DecodingReadsTheRawBitsWithoutRangeCheck)
{
    EXPECT_EQ(FixedPoint16S14::FromBits(0xC000).GetValue(), -1.0);
    EXPECT_EQ(FixedPoint16S14::FromBits(0x8000).GetValue(), -2.0);
    EXPECT_EQ(FixedPoint16U14::FromBits(0xC000).GetValue(), 3.0);
    EXPECT_EQ(FixedPoint16_16::FromBits(0xFFFF8000).GetValue(), -0.5);
}

TEST(NamedEnumTest, PrintsNamesAndNothingForUnnamedValues)
{
    C_SUM_OperationMode mode;
    mode.Set(2);
    EXPECT_EQ(mode.ToString(), "C1 Bootkader");
    const std::unique_ptr<C_SUM_OperationMode::FancyEnum> copy = mode.Clone();
    mode.Set(8);
    EXPECT_EQ(dynamic_cast<C_SUM_OperationMode&>(*copy).ToString(), "C1 Bootkader");
    EXPECT_EQ(mode.ToString(), "C2 Main");

    C_OperationMode operation;
    std::ostringstream printed;
    operation.Print(printed, 3);
    EXPECT_EQ(printed.str(), "");
    EXPECT_THROW(operation.Set(3), std::invalid_argument);
    operation.Set(4);
    EXPECT_EQ(operation.ToString(), "Main");
}

TEST(NamedEnumTest, OperationModeStepsThroughItsBitCodes)
{
    const C_OperationMode mode;
    const std::pair<unsigned short, unsigned short> next[] = {{0, 1}, {1, 2}, {2, 4}, {3, 4}, {4, 8}, {8, 8}};
    for (const auto& [from, to] : next)
        EXPECT_EQ(mode.Next(from), to) << from;
    const std::pair<unsigned short, unsigned short> prev[] = {{8, 4}, {4, 2}, {2, 1}, {1, 0}, {0, 0}, {3, 0}};
    for (const auto& [from, to] : prev)
        EXPECT_EQ(mode.Prev(from), to) << from;
    for (int raw = 0; raw <= 9; ++raw)
        EXPECT_EQ(mode.IsValid(raw), raw == 0 || raw == 1 || raw == 2 || raw == 4 || raw == 8) << raw;
}

}  // namespace
}  // namespace jov::motion::host::Messages
