#include "comm/AcquisitionModuleMessages.h"

#include "comm/MessageTestSupport.h"

#include <gtest/gtest.h>

namespace jov::motion::host::Messages {
namespace {

using namespace DataAcquisition;
using testing::Bytes;
using testing::ParseFailure;
using testing::Reply;
using testing::Written;

TEST(AcquisitionModuleMessagesTest, ModuleStatusReply)
{
    RO_ModuleStatus status;
    EXPECT_EQ(status.GetIndex(), 0x2100);
    EXPECT_EQ(status.GetSubIndex(), 1);
    Reply(status, {0x03, 0x21});
    EXPECT_EQ(status.GetRuntimeMode().ToString(), "Waiting For Trigger Mode");
    EXPECT_EQ(status.GetFirstBufferStatus().ToString(), "Presently Being Filled");
    EXPECT_EQ(status.GetSecondBufferStatus().ToString(), "Buffer Is Full");
    EXPECT_EQ(ParseFailure([&] { Reply(status, {0x06, 0x00}); }), "Invalid Enumeration Value: 6");
    EXPECT_EQ(ParseFailure([&] { Reply(status, {0x01, 0x04}); }), "Invalid Enumeration Value: 4");
    EXPECT_EQ(ParseFailure([&] { Reply(status, {0x01, 0x40}); }), "Invalid Enumeration Value: 4");
    EXPECT_EQ(C_BufferStatus(E_BufferStatus::TransferringOut).ToString(), "Buffer Is Transferring Out");
    EXPECT_EQ(C_RuntimeMode(E_RuntimeMode::NotRunning).ToString(), "Not Running");
}

TEST(AcquisitionModuleMessagesTest, AcquisitionMode)
{
    RW_AcquisitionModeConfig mode(E_DataAqDecimationRate{3}, E_DataAqOperationalMode{2});
    EXPECT_EQ(mode.GetSubIndex(), 2);
    EXPECT_EQ(Written(mode), (Bytes{0x02, 0x03}));

    RW_AcquisitionModeConfig read;
    Reply(read, {0x04, 0x0E});
    EXPECT_EQ(read.GetOperationalMode().Get(), 4);
    EXPECT_EQ(read.GetDecimationRate().Get(), 14u);
    // The decimation rate is taken first: a bad one leaves the mode as it was.
    EXPECT_EQ(ParseFailure([&] { Reply(read, {0x01, 0x0F}); }), "Invalid Enumeration Value: 15");
    EXPECT_EQ(read.GetOperationalMode().Get(), 4);
    EXPECT_EQ(ParseFailure([&] { Reply(read, {0x05, 0x00}); }), "Invalid Enumeration Value: 5");
}

TEST(AcquisitionModuleMessagesTest, EventTriggerWords)
{
    RW_EventTriggerConfig half(E_TriggerPolarity{1}, E_TriggerPolarity{0}, E_TriggerCombination{2}, 50.0);
    EXPECT_EQ(half.GetSubIndex(), 3);
    EXPECT_EQ(Written(half), (Bytes{0x09, 0x40}));
    RW_EventTriggerConfig whole(E_TriggerPolarity{0}, E_TriggerPolarity{0}, E_TriggerCombination{0}, 100.0);
    EXPECT_EQ(Written(whole), (Bytes{0x00, 0x80}));
    RW_EventTriggerConfig none(E_TriggerPolarity{0}, E_TriggerPolarity{1}, E_TriggerCombination{5}, 0.0);
    EXPECT_EQ(Written(none), (Bytes{0x16, 0x00}));

    for (const double outside : {-0.5, 100.5, std::nan("")}) {
        try {
            RW_EventTriggerConfig refused(E_TriggerPolarity{0}, E_TriggerPolarity{0}, E_TriggerCombination{0}, outside);
            ADD_FAILURE() << outside;
        } catch (const std::out_of_range& failure) {
            EXPECT_STREQ(failure.what(), "Trigger Position must be between 0.0 and 100.0.");
        }
    }
}

TEST(AcquisitionModuleMessagesTest, EventTriggerReplies)
{
    RW_EventTriggerConfig trigger;
    Reply(trigger, {0x09, 0x40});
    EXPECT_EQ(trigger.GetFirstPolarity().Get(), 1);
    EXPECT_EQ(trigger.GetSecondPolarity().Get(), 0);
    EXPECT_EQ(trigger.GetCombination().Get(), 2);
    EXPECT_DOUBLE_EQ(trigger.GetTriggerPosition(), 0.5);
    // Position 256 is still accepted; combination 31 is not.
    EXPECT_EQ(ParseFailure([&] { Reply(trigger, {0x7F, 0x80}); }), "Invalid Enumeration Value: 31");
    Reply(trigger, {0x17, 0x80});
    EXPECT_DOUBLE_EQ(trigger.GetTriggerPosition(), 1.0);
    EXPECT_EQ(ParseFailure([&] {
                  Reply(trigger, {0x80, 0x80});
              }),
              "Trigger Position is out of range 257 is greater than 0x100.");
    EXPECT_EQ(ParseFailure([&] { Reply(trigger, {0x18, 0x00}); }), "Invalid Enumeration Value: 6");
}

TEST(AcquisitionModuleMessagesTest, TriggerDefinitions)
{
    RW_TriggerConfig second(RW_TriggerConfig::E_TriggerNumber::Second, E_TriggerType{4}, E_HiResSignals{7}, 0x11, 0x22,
                            -1);
    EXPECT_EQ(second.GetSubIndex(), 5);
    EXPECT_EQ(Written(second), (Bytes{4, 7, 0x11, 0x22, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    RW_TriggerConfig first(RW_TriggerConfig::E_TriggerNumber::First);
    EXPECT_EQ(first.GetSubIndex(), 4);
    EXPECT_TRUE(first.IsRead());
    Reply(first, {20, 200, 1, 2, 9, 9, 9, 9, 0x01, 0x02, 0, 0, 0, 0, 0, 0x80});
    EXPECT_EQ(first.GetTriggerType().Get(), 20);
    EXPECT_EQ(first.GetSignal().Get(), 200);
    EXPECT_EQ(first.GetFirstParameter(), 1);
    EXPECT_EQ(first.GetSecondParameter(), 2);
    EXPECT_EQ(first.GetThreshold(), static_cast<std::int64_t>(0x8000000000000201ull));
    EXPECT_EQ(ParseFailure([&] {
                  Reply(first, Bytes{21, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
              }),
              "Invalid Enumeration Value: 21");
    EXPECT_EQ(ParseFailure([&] {
                  Reply(first, Bytes{0, 201, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
              }),
              "Invalid Enumeration Value: 201");
}

TEST(AcquisitionModuleMessagesTest, TraceTable)
{
    std::array<E_HiResSignals, 16> signals{};
    for (std::size_t i = 0; i < signals.size(); ++i)
        signals[i] = E_HiResSignals(i * 13);
    RW_TraceTable table(signals);
    EXPECT_EQ(table.GetSubIndex(), 6);
    const Bytes sent = Written(table);
    EXPECT_EQ(sent[1], 13);
    EXPECT_EQ(sent[15], 195);
    EXPECT_EQ(table.GetSignalIds()[15], 195);

    RW_TraceTable read;
    Bytes reply(16, 0);
    reply[0] = 200;
    reply[3] = 17;
    Reply(read, reply);
    EXPECT_EQ(read.GetSignalIds()[0], 200);
    EXPECT_EQ(read.GetSignalIds()[3], 17);
    reply[5] = 201;
    EXPECT_EQ(ParseFailure([&] { Reply(read, reply); }), "Invalid Enumeration Value: 201");
}

}  // namespace
}  // namespace jov::motion::host::Messages
