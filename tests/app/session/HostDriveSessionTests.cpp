// The host session's reporter (log lines and what the user is told), its error policy (one
// message and one disconnect per failed operation) and the name of its communication log.

#include "app/session/DWReporter.h"
#include "app/session/DWSDOErrorPolicy.h"
#include "app/session/SessionTestSupport.h"
#include "app/session/TransferEnvironment.h"
#include "control/resources/DriveTransferHost.h"
#include "transfer/TransferSet.h"
#include "channel/EthernetChannel.h"
#include "channel/SerialChannel.h"
#include "channel/StatusClass.h"
#include "config/cache/ValueCache.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <optional>
#include <thread>
#include <vector>

namespace jov::setup::qor::drive {
namespace {

using ::testing::MatchesRegex;
using testing::ReadLines;
using testing::RecordedEnvironment;
using testing::TemporaryFolder;
namespace host = motion::host;

// Gives each test its own log folder and an environment that records what the user would be told,
// so notices can be compared as text.
class ReporterTest : public ::testing::Test {
protected:
    // Declared before the environment, which is built from its path. Members are destroyed in
    // reverse order, so the folder also outlives the environment.
    TemporaryFolder folder{"qor-reporter"};
    RecordedEnvironment recorded{folder.Path()};
};

TEST_F(ReporterTest, WritesOneLinePerReportAndTellsWarningsAndFailures)
{
    HostDriveSession session(recorded.environment);
    // Called for its effect, before the reporter is fetched and dereferenced. The end of the test
    // checks that the controller holds this same reporter.
    session.GetDriveController();
    DWReporter& reporter = *session.GetReporter();
    ASSERT_TRUE(reporter.IsLogOpen());

    // All four levels reach the log, but only the last two reach the user: four lines, two
    // notices.
    reporter.Report("Configuration Model", "no such parameter", DWReporter::kTrace);
    reporter.Report("Project Loader", "key skipped", DWReporter::kInfo);
    reporter.Report("Drive Controller", "slow answer", DWReporter::kWarn);
    reporter.Report("Drive Controller", "store failed", DWReporter::kFail);

    const auto lines = ReadLines(recorded.environment.applicationLogPath);
    ASSERT_EQ(lines.size(), 4u);
    // The level is padded to five characters, so INFO, WARN and FAIL are followed by two spaces
    // and TRACE by one, which keeps the columns aligned. MatchesRegex must match the whole line,
    // so stray text at either end fails.
    const std::string stamp = R"(^[0-9]{2}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} \| )";
    EXPECT_THAT(lines[0], MatchesRegex(stamp + R"(TRACE \| Configuration Model \| no such parameter$)"));
    EXPECT_THAT(lines[1], MatchesRegex(stamp + R"(INFO  \| Project Loader \| key skipped$)"));
    EXPECT_THAT(lines[2], MatchesRegex(stamp + R"(WARN  \| Drive Controller \| slow answer$)"));
    EXPECT_THAT(lines[3], MatchesRegex(stamp + R"(FAIL  \| Drive Controller \| store failed$)"));
    // A warning is shown as its bare text, while a failure also names its source and the path of
    // the log.
    EXPECT_EQ(recorded.Texts(), (std::vector<std::string>{"slow answer\n\n",
                                                          "Warning from Drive Controller:\nstore failed\n\nConsult the "
                                                          "application log for details.\n" +
                                                              recorded.environment.applicationLogPath}));
    EXPECT_EQ(recorded.notices[1].icon, SessionNotice::Icon::Warning);
    EXPECT_EQ(session.GetDriveController()->GetReporter(), &reporter);
}

TEST_F(ReporterTest, FormatsTheTimeOfTheReport)
{
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 give December 2026, printed as
    // 26-12.
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 7;
    when.tm_hour = 9;
    when.tm_min = 5;
    when.tm_sec = 3;
    // A negative value lets mktime work out whether daylight saving applies. With a fixed 0 or 1
    // the hour could shift in some time zones and no longer print as 09.
    when.tm_isdst = -1;
    EXPECT_EQ(DWReporter::FormatLine(std::mktime(&when), "source", "text", 3),
              "26-12-07 09:05:03 | FAIL  | source | text");
}

// Debug text of any layer lands in the log as trace lines, one per text.
TEST_F(ReporterTest, DebugTextIsWrittenToTheLog)
{
    const std::string path = recorded.environment.applicationLogPath;
    // The sink is shared by the whole process, so the previous one is kept and put back below.
    // Otherwise later tests would go on logging into this test's folder.
    const motion::drive::config::DebugSink previous =
        motion::drive::config::SetDebugSink(DWReporter::LogSink(path, [] { return std::time_t{0}; }));
    // The trailing space and line break are dropped, and so are the blank lines around the second
    // text, but the two spaces after the exclamation marks stay.
    motion::drive::config::debugLog("!!  In a trigger's write. \n");
    motion::drive::config::debugLog("\n!!  after a blank line\n\n");
    motion::drive::config::SetDebugSink(previous);
    // The sink's clock is fixed at 0, and formatting an empty text for the same moment gives the
    // exact prefix of each line. The comparison therefore holds in any time zone.
    const std::string stamp = DWReporter::FormatLine(0, "Debug", "", DWReporter::kTrace);
    EXPECT_EQ(ReadLines(path),
              (std::vector<std::string>{stamp + "!!  In a trigger's write.", stamp + "!!  after a blank line"}));
}

// A second session (or a second program) appends to the same log.
TEST_F(ReporterTest, TwoSessionsShareTheLog)
{
    HostDriveSession first(recorded.environment);
    HostDriveSession second(recorded.environment);
    first.GetDriveController();
    second.GetDriveController();
    // The reports alternate while both logs are open. Three lines at the end show that neither
    // session truncated the file or wrote over the other's line.
    first.GetReporter()->Report("first", "one", DWReporter::kInfo);
    second.GetReporter()->Report("second", "two", DWReporter::kInfo);
    first.GetReporter()->Report("first", "three", DWReporter::kInfo);
    EXPECT_EQ(ReadLines(recorded.environment.applicationLogPath).size(), 3u);
}

// Without a log the user is still told, and a serious failure still acts.
TEST_F(ReporterTest, WithoutALogFailuresAreStillShown)
{
    // The folder "missing" is not created, so the log cannot be opened there.
    recorded.environment.applicationLogPath = (folder.Path() / "missing" / "QOR.log").string();
    HostDriveSession session(recorded.environment);
    session.GetDriveController();
    EXPECT_FALSE(session.GetReporter()->IsLogOpen());
    ASSERT_EQ(session.GetDriveController()->GetReporter(), session.GetReporter());
    session.GetReporter()->Report("Drive Controller", "store failed", DWReporter::kFail);
    // No drive is connected, so the text warns of a corrupted configuration instead of a broken
    // connection. It names no path, as no log is open.
    session.GetReporter()->Report("Drive Controller", "cache damaged", DWReporter::kSerious);
    ASSERT_EQ(recorded.notices.size(), 2u);
    EXPECT_EQ(recorded.notices[1].text, "QOR has detected a serious failure.\nThe configuration may be corrupted.\n\n"
                                        "Consult the application log for details.\n");
    EXPECT_EQ(recorded.notices[1].icon, SessionNotice::Icon::Error);
}

// A drive connected to the session, with the simulated drive served on UDP.
class ConnectedSessionTest : public ReporterTest {
protected:
    void SetUp() override
    {
        motion::drivesim::CatalogueDriveSettings settings;
        settings.protocolIndex = 13;
        // The simulated drive must be running before the session connects to its channel.
        served = std::make_unique<host::testing::ServedDrive>(host::testing::Line::Udp, settings);
        session = std::make_unique<HostDriveSession>(recorded.environment);
        std::string error;
        ASSERT_TRUE(session->ConnectDrive(served->Channel(), 1, error)) << error;
        ASSERT_TRUE(session->IsConnected());
    }
    void TearDown() override
    {
        // The session goes first, while the drive it is connected to still exists.
        session.reset();
        served.reset();
    }

    // The uploaded cache holding a homing method the drive does not have, and a requester to
    // write it with: the drive refuses that write.
    std::optional<motion::host::comm::ObjectRequester> UnknownHomingMethodToWrite()
    {
        std::optional<motion::host::comm::ObjectRequester> requester;
        // The ASSERT macros return from the enclosing function without a value, so they need one
        // that returns void, here a lambda. After a failure the requester may still be empty,
        // which is why callers wrap this in ASSERT_NO_FATAL_FAILURE before they dereference it.
        [&] {
            ASSERT_TRUE(session->UploadFromDrive());
            motion::host::ChannelResources* link = session->GetLink(1);
            ASSERT_NE(link, nullptr);
            std::span<std::uint16_t> words;
            // The span refers to the cache's own words, so the assignment below changes the cached
            // value in place and the next write of object 63 sends it.
            ASSERT_TRUE(session->GetHostResources()->GetValueCache()->locateValue(63, 2, words));
            words[0] = 0;
            requester.emplace(link->CreateRequester());
        }();
        return requester;
    }

    std::unique_ptr<host::testing::ServedDrive> served;
    std::unique_ptr<HostDriveSession> session;
};

TEST_F(ConnectedSessionTest, ASeriousFailureOnAConnectedDriveBreaksTheConnection)
{
    // With a drive connected, the same level that only warned of corruption above also breaks the
    // connection. The user gets a single notice for both the failure and the disconnect.
    session->GetReporter()->Report("Drive Controller", "unsafe", DWReporter::kSerious);
    EXPECT_FALSE(session->IsConnected());
    ASSERT_EQ(recorded.notices.size(), 1u);
    EXPECT_EQ(recorded.notices[0].text, "QOR has detected a serious failure.\nBreaking connection to avoid unsafe "
                                        "operation.\n\nConsult the application log for details:\n" +
                                            recorded.environment.applicationLogPath);
    EXPECT_EQ(ReadLines(recorded.environment.applicationLogPath).size(), 1u);
}

// Builds requests that are never sent, differing only in their status, so that a policy can be
// handed any mix of failures directly.
motion::fieldbus::SDORequestList Failures(std::initializer_list<std::int32_t> statuses)
{
    motion::fieldbus::SDORequestList failed;
    for (std::int32_t status : statuses) {
        auto request = std::make_shared<motion::fieldbus::SDORequest>(94, 1, false, nullptr);
        request->status = status;
        failed.push_back(request);
    }
    return failed;
}

constexpr const char* kDisconnectText =
    "Failed data exchange. Disconnecting:\nHost is no longer synchronized with the drive.";

TEST_F(ConnectedSessionTest, TheErrorPolicyTellsAndDisconnectsOnceAndToleratesIgnoredStatuses)
{
    DWSDOErrorPolicy* policy = session->GetErrorPolicy();
    ASSERT_NE(policy, nullptr);
    // The policy is used through a clone, as the links do not share one list of ignored statuses:
    // what is ignored here is set on the clone.
    std::unique_ptr<motion::host::comm::ISDOErrorPolicy> clone = policy->Clone();
    clone->Ignore(7);
    clone->Ignore(7);

    // Every status in the list is ignored, so nothing is told and the drive stays connected.
    clone->HandleError(Failures({7}));
    EXPECT_TRUE(recorded.notices.empty());
    EXPECT_TRUE(session->IsConnected());

    // The switch is thrown on the session after the clone was made, yet the clone obeys it.
    // Statuses 3 and 4 are not ignored, so only the switch holds them back.
    session->enableSDOErrorPolicy(false);
    clone->HandleError(Failures({3, 4}));
    EXPECT_TRUE(recorded.notices.empty()) << "a switched-off policy follows the session's switch in every clone";
    EXPECT_TRUE(session->IsConnected());

    session->enableSDOErrorPolicy(true);
    // One status that is not ignored is enough. Here 7 is tolerated but 3 and 4 are not, and the
    // two together still give one message and one disconnect.
    clone->HandleError(Failures({7, 3, 4}));
    EXPECT_EQ(recorded.Texts(), std::vector<std::string>{kDisconnectText});
    EXPECT_FALSE(session->IsConnected());

    // Status 7 counts as a failure again, but the connection is already closed, so the count of
    // notices stays at 1.
    clone->ClearIgnored();
    clone->HandleError(Failures({7}));
    EXPECT_EQ(recorded.notices.size(), 1u) << "no connection left to close";
}

// Requests failing on several threads at once (a halt and a status poll as the drive falls silent):
// each caller learns of its failure only once the connection is broken, never while another thread
// is still breaking it, and the loss is told once.
TEST_F(ConnectedSessionTest, FailuresOnSeveralThreadsAtOnceEachReturnOnceTheConnectionIsBroken)
{
    constexpr int kThreads = 4;
    // Whether the threads overlap depends on scheduling, so the race is repeated to give a wrong
    // order more chances to show.
    for (int round = 0; round < 8; ++round) {
        // Each round ends with a broken connection, so later rounds need a fresh session. The
        // first uses the one from SetUp, and the simulated drive serves them all.
        if (round > 0) {
            session = std::make_unique<HostDriveSession>(recorded.environment);
            std::string error;
            ASSERT_TRUE(session->ConnectDrive(served->Channel(), 1, error)) << error;
        }
        recorded.notices.clear();
        // Holds every thread until all four have arrived, so that the failures are handled as
        // close together as possible.
        std::latch start(kThreads);
        // Each thread writes only its own element. These are separate objects in an array of bool,
        // so no lock is needed; a vector of bool may pack neighbours into one word and would not
        // allow this.
        std::array<bool, kThreads> connectedAfter{};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&, i, policy = session->GetErrorPolicy()->Clone()] {
                start.arrive_and_wait();
                policy->HandleError(Failures({motion::fieldbus::status_class::NoReply}));
                // Read straight after HandleError returns, because the test is about what a caller
                // sees at that moment. After the joins the connection would be broken in any case.
                connectedAfter[static_cast<std::size_t>(i)] = session->IsConnected();
            });
        // Joining first means the results and the notices are read only after all threads have
        // finished with them.
        for (std::thread& thread : threads)
            thread.join();
        for (bool connected : connectedAfter)
            EXPECT_FALSE(connected) << "round " << round << ": a failure returned before the connection was broken";
        EXPECT_EQ(recorded.Texts(), std::vector<std::string>{kDisconnectText}) << "round " << round;
    }
}

// A real refusal by the drive, through the link's own policy.
TEST_F(ConnectedSessionTest, ARefusedWriteDisconnectsTheDrive)
{
    std::optional<motion::host::comm::ObjectRequester> requester;
    // Stops the test here if the preparation failed, as the optional would then be empty.
    ASSERT_NO_FATAL_FAILURE(requester = UnknownHomingMethodToWrite());
    // The second argument false selects the write. The call itself reports the failure, and the
    // link's policy has already told the user and disconnected by the time it returns.
    EXPECT_FALSE(requester->TransferObject(63, false, true));
    EXPECT_EQ(recorded.Texts(), std::vector<std::string>{kDisconnectText});
    EXPECT_FALSE(session->IsConnected());
}

// While a form's apply answers refusals (it puts the cache back when it fails), the drive's refusal
// of a value is its answer: the connection stays and the refusal is kept for the form. A reply
// that never comes still means a lost drive.
TEST_F(ConnectedSessionTest, WhileRefusalsAreAnsweredARefusedWriteKeepsTheConnectionAndNoReplyDoesNot)
{
    std::optional<motion::host::comm::ObjectRequester> requester;
    ASSERT_NO_FATAL_FAILURE(requester = UnknownHomingMethodToWrite());
    // Two calls on and one off leave one still held, so the refusal below must be answered and not
    // end the connection.
    session->AnswerRefusedWrites(true);
    session->AnswerRefusedWrites(true);
    session->AnswerRefusedWrites(false);  // calls nest: one answer is still held
    // The write still returns false: answering refusals changes what happens to the connection,
    // not the result of the transfer.
    EXPECT_FALSE(requester->TransferObject(63, false, true));
    EXPECT_TRUE(session->IsConnected());
    EXPECT_TRUE(recorded.notices.empty()) << ::testing::PrintToString(recorded.Texts());
    const std::vector<std::string> refusals = session->TakeRefusedWrites();
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_TRUE(refusals[0].starts_with("object 63, parameter ")) << refusals[0];
    EXPECT_TRUE(refusals[0].ends_with(" (Application Error)")) << refusals[0];
    // Taking the refusals empties the list, so a form does not see the same refusal twice.
    EXPECT_TRUE(session->TakeRefusedWrites().empty());

    // Refusals are still being answered here, so this shows that the exemption does not cover a
    // missing reply.
    session->GetErrorPolicy()->Clone()->HandleError(Failures({motion::fieldbus::status_class::NoReply}));
    EXPECT_EQ(recorded.Texts(), std::vector<std::string>{kDisconnectText});
    EXPECT_FALSE(session->IsConnected());
}

TEST_F(ConnectedSessionTest, TheCommunicationLogIsNamedAfterTheLinkAndTheDriveAndKeepsEarlierSessions)
{
    const std::string path = session->GetCommLogPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(recorded.environment.commLogFolder));
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The link is named Ethernet because the drive is served over UDP.
    EXPECT_EQ(std::filesystem::path(path).filename().string().rfind("CommLog_Ethernet", 0), 0u) << path;
    EXPECT_TRUE(std::filesystem::exists(path));

    // Closing also clears the path. The size is taken after this, when the session no longer
    // writes to the file.
    session->CloseCommLog();
    EXPECT_TRUE(session->GetCommLogPath().empty());

    // The next session's log keeps this one's beside it.
    const auto size = std::filesystem::file_size(path);
    session->openCommLog();
    // The new log takes the same name, and the earlier one moves to a name ending in .1. Its
    // unchanged size shows that it was kept whole.
    ASSERT_EQ(session->GetCommLogPath(), path);
    EXPECT_TRUE(std::filesystem::exists(path + ".1")) << "the earlier session's log is kept";
    EXPECT_EQ(std::filesystem::file_size(path + ".1"), size);
    session->CloseCommLog();
}

// The session's transfer set reaches the drive through the session's link.
TEST_F(ConnectedSessionTest, TransfersReachTheDriveThroughTheSession)
{
    // Supplies the environment that transfer sets work with, so it comes before the session is
    // first asked for its set.
    InstallTransferEnvironment();
    ASSERT_TRUE(session->UploadFromDrive());
    motion::host::DriveController* controller = session->GetDriveController();
    motion::host::DriveTransferHost host;
    // The host is given only the controller and must find the session's own cache editor from it,
    // not a separate one.
    EXPECT_EQ(host.GetCacheEditor(controller), session->GetCacheEditor());
    EXPECT_TRUE(host.IsConnected(controller));
    auto requester = host.CreateRequester(controller);
    ASSERT_NE(requester, nullptr);
    EXPECT_TRUE(requester->TransferObject(94, true, true));

    motion::drive::transfer::TransferSet* set = session->GetTransferSet();
    ASSERT_NE(set, nullptr);
    // Asking again returns the same set, so transfers already made in it are kept between calls.
    EXPECT_EQ(session->GetTransferSet(), set);
    using jov::motion::drive::transfer::kControlBoardGroup;
    EXPECT_NE(set->GetTransfer(kControlBoardGroup), nullptr);
    EXPECT_TRUE(set->ExchangeTransfer(kControlBoardGroup, true));

    // Released drive objects are built afresh.
    session->ReleaseDriveObjects();
    // The set is fetched again, since the earlier pointer must not be used after the release. The
    // new set does not hold the group's transfer that the old one had.
    EXPECT_FALSE(session->GetTransferSet()->HasTransfer(kControlBoardGroup));

    // The controller is still a valid argument after the disconnect, but the host now gives a null
    // requester, so callers have to check for it.
    session->Disconnect();
    EXPECT_FALSE(host.IsConnected(controller));
    EXPECT_EQ(host.CreateRequester(controller), nullptr);
}

TEST(CommLogNameTest, UsesOnlySafeCharactersWhateverTheDriveOrAddressSupplies)
{
    motion::fieldbus::RS232Channel serial;
    serial.SetPortName("/dev/ttyUSB0");
    // Both the port name and the drive's text contain slashes. One left in the name would turn it
    // into a path leading out of the log folder, and ".." could climb above it.
    const std::string name = HostDriveSession::CommLogFileName(serial, "../../etc/passwd");
    EXPECT_EQ(name.find('/'), std::string::npos) << name;
    EXPECT_EQ(name.find(".."), std::string::npos) << name;
    EXPECT_EQ(name.rfind("CommLog_RS232", 0), 0u) << name;
}

}  // namespace
}  // namespace jov::setup::qor::drive
