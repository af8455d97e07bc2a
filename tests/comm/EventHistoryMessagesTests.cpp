#include "comm/ClearEventHistories.h"
#include "comm/EventHistoryMessages.h"

#include "comm/MessageTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace jov::motion::host::Messages {
namespace {

using testing::Bytes;
using testing::FakeRequester;
using testing::ParseFailure;
using testing::Reply;
using testing::Written;

TEST(EventHistoryMessagesTest, RepliesKeepToTheirMasks)
{
    RW_AccessControl access;
    EXPECT_EQ(access.GetIndex(), 0x2007);
    EXPECT_EQ(access.GetSubIndex(), 1);
    EXPECT_TRUE(access.IsRead());
    Reply(access, {0x0F, 0x00});
    EXPECT_EQ(access.GetValue(), 0x0F);
    EXPECT_EQ(ParseFailure([&] { Reply(access, {0x10, 0x00}); }), "RawValue 16 is invalid based on validity mask 15");

    RW_ActionStatusHistory action(0);
    EXPECT_EQ(ParseFailure([&] { Reply(action, {0x00, 0x01}); }), "Can only Deserialize Read Messages.");

    // The history messages are write instances; a reply reaches them only
    // through a read instance, as a derived test class builds one.
    struct ReadableDriveStatus2 : RW_DriveStatus2History {
        ReadableDriveStatus2() : RW_DriveStatus2History() {}
    };
    ReadableDriveStatus2 status2;
    EXPECT_EQ(ParseFailure([&] {
                  Reply(status2, {0x00, 0x08});
              }),
              "RawValue 2048 is invalid based on validity mask 63487");
    Reply(status2, {0xFF, 0xF7});
    EXPECT_EQ(status2.GetValue(), 0xF7FF);

    struct ReadableDriveStatus1 : RW_DriveStatus1History {
        ReadableDriveStatus1() : RW_DriveStatus1History() {}
    };
    ReadableDriveStatus1 status1;
    Reply(status1, {0xFF, 0xFF});
    EXPECT_EQ(status1.GetValue(), 0xFFFF);

    struct ReadableActionStatus : RW_ActionStatusHistory {
        ReadableActionStatus() : RW_ActionStatusHistory() {}
    };
    ReadableActionStatus actionStatus;
    EXPECT_EQ(ParseFailure([&] {
                  Reply(actionStatus, {0x00, 0x01});
              }),
              "RawValue 256 is invalid based on validity mask 255");
}

TEST(EventHistoryMessagesTest, AccessControlWrite)
{
    RW_AccessControl access(0x0003);
    EXPECT_FALSE(access.IsRead());
    EXPECT_EQ(Written(access), (Bytes{0x03, 0x00}));
}

class RecordingLog : public IDownloadLog {
public:
    void LogMessage(const std::string& text) override { lines.push_back("message: " + text); }
    void LogVerbose(const std::string& text) override { lines.push_back("verbose: " + text); }
    std::vector<std::string> lines;
};

TEST(ClearEventHistoriesTest, WritesEachHistorysMaskInOrder)
{
    FakeRequester requester;
    RecordingLog log;
    EXPECT_TRUE(ClearEventHistories([&]() -> comm::IMessageExecutor& { return requester; }, log));

    const std::vector<std::pair<int, Bytes>> expected = {
        {1, {0xFF, 0x00}}, {2, {0x7F, 0x00}}, {4, {0xFF, 0xFF}},
        {5, {0xFF, 0xF7}}, {6, {0xFF, 0x1F}}, {3, {0xFF, 0x3F}},
    };
    ASSERT_EQ(requester.GetWrites().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(requester.GetWrites()[i].index, 0x2003);
        EXPECT_EQ(requester.GetWrites()[i].subIndex, expected[i].first);
        EXPECT_EQ(requester.GetWrites()[i].bytes, expected[i].second);
    }
    EXPECT_THAT(log.lines, ::testing::ElementsAre("verbose: Successfully Cleared Action Status History.",
                                                  "verbose: Successfully Cleared Drive Protection History.",
                                                  "verbose: Successfully Cleared Drive Status 1 History.",
                                                  "verbose: Successfully Cleared Drive Status 2 History.",
                                                  "verbose: Successfully Cleared Drive Status 3 History.",
                                                  "verbose: Successfully Cleared System Protection History."));
}

TEST(ClearEventHistoriesTest, StopsAtTheFirstFailure)
{
    FakeRequester requester;
    requester.Refuse(2);
    RecordingLog log;
    EXPECT_FALSE(ClearEventHistories([&]() -> comm::IMessageExecutor& { return requester; }, log));
    EXPECT_EQ(requester.GetWrites().size(), 2u);
    EXPECT_THAT(log.lines,
                ::testing::ElementsAre("verbose: Successfully Cleared Action Status History.",
                                       "verbose: Successfully Cleared Drive Protection History.",
                                       "message: Failed Reset Drive Status 1 Events Request.",
                                       "verbose: Error: SDO Failed with Return Status: 7, Command: 0x2003/4\n"));
}

TEST(ClearEventHistoriesTest, DriveWithoutALinkIsReported)
{
    RecordingLog log;
    EXPECT_FALSE(ClearEventHistories(
        []() -> comm::IMessageExecutor& { throw std::runtime_error("ChannelResources is nullptr."); }, log));
    EXPECT_THAT(log.lines, ::testing::ElementsAre("verbose: Caught std::runtime_error",
                                                  "verbose: Error Message: ChannelResources is nullptr."));
}

}  // namespace
}  // namespace jov::motion::host::Messages
