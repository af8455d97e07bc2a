/*
 * Checks the messages for the drive's test sequence, current-loop gain and waveform generator:
 * their object addresses, payload sizes, payload bytes and the values taken from replies.
 * Multi-byte values travel low byte first, and fractions such as gain, offset and symmetry are
 * 16-bit numbers in which 0x4000 stands for 1.0. Limits are enforced at different moments: some
 * constructors throw at once, while other messages accept the value and refuse it when the payload
 * is built. Replies are not held to all the limits that apply to writing.
 */
#include "comm/TestGeneratorMessages.h"

#include "comm/MessageTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::host::Messages {
namespace {

using testing::Bytes;
using testing::ParseFailure;
using testing::Reply;
using testing::Written;

TEST(TestGeneratorMessagesTest, AddressesAndSizes)
{
    struct Case {
        std::unique_ptr<IMessage> message;
        std::uint16_t index;
        std::uint8_t subIndex;
        std::uint16_t size;
    };
    // A message made without values is a read request, which the IsRead check below relies on.
    Case cases[] = {
        {std::make_unique<RW_TestControl>(), 0x20C1, 1, 2},
        {std::make_unique<RW_TestConfiguration>(), 0x20C1, 2, 2},
        {std::make_unique<RW_OffsetConfiguration>(), 0x20C1, 3, 6},
        {std::make_unique<RW_TestFrequencies>(), 0x20C1, 4, 4},
        {std::make_unique<RW_DwellPeriod>(), 0x20C1, 5, 2},
        {std::make_unique<RW_TestPeriod>(), 0x20C1, 6, 2},
        {std::make_unique<RW_WaveformGeneratorType>(), 0x20C0, 1, 2},
        {std::make_unique<RW_WaveformGeneratorSymmetry>(), 0x20C0, 2, 2},
        {std::make_unique<RW_WaveformGeneratorAmplitude>(), 0x20C0, 3, 4},
        {std::make_unique<RW_WaveformGeneratorOffset>(), 0x20C0, 4, 4},
        {std::make_unique<RW_WaveformGeneratorPeriod>(), 0x20C0, 5, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message->GetIndex(), c.index);
        // The index is printed in decimal when a check fails: 8385 is 0x20C1 and 8384 is 0x20C0.
        EXPECT_EQ(c.message->GetSubIndex(), c.subIndex) << c.index;
        EXPECT_EQ(c.message->GetPayloadSize(), c.size) << c.index;
        EXPECT_TRUE(c.message->IsRead());
    }
}

TEST(TestGeneratorMessagesTest, CurrentLoopGainSubIndexFollowsTheGainType)
{
    // At both ends of the valid span the sub-index is the type plus 2; a type outside it gives 0
    // instead of an exception.
    const std::pair<int, int> cases[] = {{0, 2}, {3, 5}, {4, 0}, {-1, 0}};
    for (const auto& [type, subIndex] : cases)
        EXPECT_EQ(RW_CurrentLoopGain(type).GetSubIndex(), subIndex) << type;

    RW_CurrentLoopGain write(1, -0.5);
    // -0.5 * 16384 is -8192, which is 0xE000.
    EXPECT_EQ(Written(write), (Bytes{0x00, 0xE0}));
    RW_CurrentLoopGain read(1);
    Reply(read, {0x00, 0x20});
    EXPECT_EQ(read.GetGain(), 0.5);
    // 2.0 would scale to 32768, one more than a signed 16-bit word holds.
    EXPECT_THROW(RW_CurrentLoopGain(1, 2.0), std::out_of_range);
}

TEST(TestGeneratorMessagesTest, TestControlPacksActionAndInsertion)
{
    using Action = RW_TestControl::E_ControlAction;
    using Insertion = RW_TestControl::E_OffsetInsertion;
    RW_TestControl write(Action::Start, Insertion::On);
    // The action sits in the low bits and the insertion starts at bit 4: 1 + (1 << 4) = 0x11.
    EXPECT_EQ(Written(write), (Bytes{0x11, 0x00}));

    RW_TestControl read;
    Reply(read, {0x11, 0xFF});  // only byte 0 counts
    EXPECT_EQ(read.GetControlAction(), 1);
    EXPECT_EQ(read.GetOffsetInsertion(), 1);
    EXPECT_EQ(ParseFailure([&] { Reply(read, {0x02, 0x00}); }), "Invalid Enumeration Value: 2");
}

TEST(TestGeneratorMessagesTest, TestConfigurationPacksModeAndRepeatCount)
{
    using Mode = RW_TestConfiguration::E_Mode;
    RW_TestConfiguration write(Mode::Chirp, 100);
    // The count 100, or 0x64, fills the low byte and the mode the high byte; 100 is the largest
    // count accepted.
    EXPECT_EQ(Written(write), (Bytes{0x64, 0x01}));
    RW_TestConfiguration tooMany(Mode::Chirp, 101);
    // The constructor has accepted 101; the refusal comes when the payload is built.
    EXPECT_EQ(ParseFailure([&] { Written(tooMany); }), "Repeat Count must be less than 100.");

    RW_TestConfiguration read;
    Reply(read, {0x07, 0x01});
    EXPECT_EQ(read.GetMode(), 1);
    EXPECT_EQ(read.GetRepeatCount(), 7);
    EXPECT_EQ(ParseFailure([&] { Reply(read, {0x07, 0x02}); }), "Invalid Enumeration Value: 2");
    EXPECT_EQ(read.GetRepeatCount(), 7);
}

TEST(TestGeneratorMessagesTest, OffsetConfiguration)
{
    RW_OffsetConfiguration write(0.5, -0.25, 100);
    // 0.5 is 8192 or 0x2000, -0.25 is -4096 or 0xF000, and the time 100 is 0x64.
    EXPECT_EQ(Written(write), (Bytes{0x00, 0x20, 0x00, 0xF0, 0x64, 0x00}));
    // The transition time is checked when the payload is built, and 60000 itself still passes. The
    // offset is checked earlier: -0.1 throws in the constructor.
    EXPECT_NO_THROW(Written(*std::make_unique<RW_OffsetConfiguration>(0.0, 0.0, 60000)));
    RW_OffsetConfiguration tooLong(0.0, 0.0, 60001);
    EXPECT_EQ(ParseFailure([&] { Written(tooLong); }), "Value is greater than max allowed value of 60,000");
    RW_OffsetConfiguration negative(0.0, 0.0, -1);
    EXPECT_EQ(ParseFailure([&] { Written(negative); }), "Value is less than min allowed value of 0");
    EXPECT_THROW(RW_OffsetConfiguration(-0.1, 0.0, 0), std::out_of_range);

    RW_OffsetConfiguration read;
    // The limit of 60000 does not apply to replies, and the time is unsigned: 0xFFFF reads as
    // 65535, not -1.
    Reply(read, {0x00, 0x20, 0x00, 0xF0, 0xFF, 0xFF});
    EXPECT_EQ(read.GetOffset(), 0.5);
    EXPECT_EQ(read.GetOffsetBias(), -0.25);
    EXPECT_EQ(read.GetTransitionTime(), 65535);
}

TEST(TestGeneratorMessagesTest, TestFrequenciesInTenthsOfHertz)
{
    RW_TestFrequencies read;
    // Ten tenths, so both frequencies start at 1 Hz.
    EXPECT_EQ(read.GetFirstCount(), 10);
    EXPECT_EQ(read.GetSecondCount(), 10);

    RW_TestFrequencies write(0.05, 5000.0);
    // 0.05 Hz is half a tenth and rounds up to 1, so a small frequency does not turn into 0.
    EXPECT_EQ(write.GetFirstCount(), 1);
    EXPECT_EQ(write.GetSecondCount(), 50000);
    // 50000 is 0xC350, which needs the full unsigned range of the word.
    EXPECT_EQ(Written(write), (Bytes{0x01, 0x00, 0x50, 0xC3}));

    EXPECT_EQ(ParseFailure([] { RW_TestFrequencies(5000.01, 1.0); }), "Frequencies must be less than 5000 Hz");
    // The upper limit is tested first for both frequencies, so 6000.0 decides the text although
    // -1.0 is out of range too.
    EXPECT_EQ(ParseFailure([] { RW_TestFrequencies(-1.0, 6000.0); }), "Frequencies must be less than 5000 Hz");
    EXPECT_EQ(ParseFailure([] { RW_TestFrequencies(1.0, -0.01); }), "Frequencies must be greater than 0 Hz");
    // NaN compares false with every number, so a plain "greater than" test would let it through;
    // it must fail at the upper limit.
    EXPECT_EQ(ParseFailure([] { RW_TestFrequencies(std::nan(""), 1.0); }), "Frequencies must be less than 5000 Hz");
}

TEST(TestGeneratorMessagesTest, PeriodsThatSixteenBitsCannotHoldAreRefused)
{
    RW_DwellPeriod dwell(65535);
    EXPECT_EQ(Written(dwell), (Bytes{0xFF, 0xFF}));
    // Cut to sixteen bits, 70000 would become 70000 - 65536 = 4464 and go out as a much shorter
    // period.
    RW_DwellPeriod longDwell(70000);
    EXPECT_EQ(ParseFailure([&] { Written(longDwell); }), "Value is greater than max allowed value of 65535");
    RW_TestPeriod longTest(600001);
    EXPECT_EQ(ParseFailure([&] { Written(longTest); }), "Value is greater than max allowed value of 65,535");
    RW_TestPeriod negative(-5);
    EXPECT_EQ(ParseFailure([&] { Written(negative); }), "Value is less than min allowed value of 0");

    RW_TestPeriod read;
    // 0x1170 is 4464, the number that a truncated 70000 would leave.
    Reply(read, {0x70, 0x11});
    EXPECT_EQ(read.GetValue(), 4464);
}

TEST(TestGeneratorMessagesTest, WaveformGenerator)
{
    RW_WaveformGeneratorType type(3);
    EXPECT_EQ(Written(type), (Bytes{0x03, 0x00}));
    // The low word of 0x10003 is 3, a valid type, so the range must be checked before the value is
    // narrowed.
    RW_WaveformGeneratorType tooBig(0x10003);
    EXPECT_EQ(ParseFailure([&] { Written(tooBig); }), "Value is greater than max allowed value of 65535");
    RW_WaveformGeneratorType readType;
    Reply(readType, {0x04, 0x00});
    EXPECT_EQ(readType.GetWaveformType(), 4);
    EXPECT_EQ(ParseFailure([&] { Reply(readType, {0x05, 0x00}); }), "Invalid enumeration returned from drive.");
    // A refused reply must leave the value of the last good one in place.
    EXPECT_EQ(readType.GetWaveformType(), 4);

    EXPECT_EQ(RW_WaveformGeneratorSymmetry().GetSymmetry(), 0.5);
    RW_WaveformGeneratorSymmetry symmetry(0.25);
    EXPECT_EQ(Written(symmetry), (Bytes{0x00, 0x10}));

    RW_WaveformGeneratorAmplitude amplitude(-65536);
    // -65536 is 0xFFFF0000 as a signed 32-bit number.
    EXPECT_EQ(Written(amplitude), (Bytes{0x00, 0x00, 0xFF, 0xFF}));
    RW_WaveformGeneratorPeriod period;
    Reply(period, {0x10, 0x27, 0x00, 0x00});
    EXPECT_EQ(period.GetPeriod(), 10000);
    RW_WaveformGeneratorOffset offset;
    Reply(offset, {0x00, 0x00, 0x00, 0x80});
    EXPECT_EQ(offset.GetOffset(), INT32_MIN);
}

}  // namespace
}  // namespace jov::motion::host::Messages
