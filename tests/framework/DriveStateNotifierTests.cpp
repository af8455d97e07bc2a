#include "framework/DriveStateNotifier.h"
#include "framework/IDriveMonitor.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using jov::mfcext::mvc::DriveSession;
using jov::mfcext::mvc::DriveStateNotifier;

// Records what the registry tells it.
class RecordingMonitor : public jov::mfcext::mvc::IDriveMonitor {
public:
    explicit RecordingMonitor(DriveSession* session) : session_(session) {}
    DriveSession* GetSession() const override { return session_; }
    void StopMonitoring() override { calls.push_back("stop"); }
    void Monitor(bool on) override { calls.push_back(on ? "on" : "off"); }

    std::vector<std::string> calls;

private:
    DriveSession* session_;
};

DriveSession* FakeSession(int n)
{
    // Sessions are matched by address only; the registry never dereferences one without a probe.
    return reinterpret_cast<DriveSession*>(static_cast<std::uintptr_t>(0x1000 * n));
}

class DriveStateNotifierTest : public ::testing::Test {
protected:
    void TearDown() override { DriveStateNotifier::Release(); }
    DriveStateNotifier& notifier = DriveStateNotifier::Instance();
};

TEST_F(DriveStateNotifierTest, SubscribingTwiceKeepsOneEntryAndTellsTwice)
{
    RecordingMonitor monitor(nullptr);
    notifier.Subscribe(&monitor);
    notifier.Subscribe(&monitor);
    EXPECT_EQ(notifier.Count(), 1u);
    EXPECT_EQ(monitor.calls, (std::vector<std::string>{"off", "off"}));
    notifier.Unsubscribe(&monitor);
    notifier.Unsubscribe(&monitor);
    EXPECT_EQ(notifier.Count(), 0u);
}

TEST_F(DriveStateNotifierTest, RefreshAndDetachReachOnlyTheMonitorsOfTheSession)
{
    RecordingMonitor idle(nullptr);
    RecordingMonitor first(FakeSession(1));
    RecordingMonitor second(FakeSession(2));
    std::vector<DriveSession*> probed;
    notifier.SetStateProbe([&](DriveSession& session) {
        probed.push_back(&session);
        return &session == FakeSession(1);
    });
    for (RecordingMonitor* monitor : {&idle, &first, &second}) {
        notifier.Subscribe(monitor);
        monitor->calls.clear();
    }
    probed.clear();

    notifier.Refresh(nullptr);
    EXPECT_EQ(idle.calls, (std::vector<std::string>{"off"}));
    EXPECT_TRUE(first.calls.empty());
    EXPECT_TRUE(probed.empty());

    notifier.Refresh(FakeSession(1));
    EXPECT_EQ(first.calls, (std::vector<std::string>{"on"}));
    EXPECT_EQ(probed.size(), 1u) << "the state is read once per refresh";

    notifier.NotifyDetached(FakeSession(3));
    notifier.NotifyDetached(FakeSession(2));
    EXPECT_EQ(second.calls, (std::vector<std::string>{"stop"}));
    EXPECT_EQ(first.calls.size(), 1u);
}

// An operation that holds a session's drive (the firmware download) keeps its monitors stopped,
// whatever refreshes them or subscribes meanwhile; other sessions are not held.
TEST_F(DriveStateNotifierTest, AHeldSessionsMonitorsStayStoppedUntilTheHoldEnds)
{
    notifier.SetStateProbe([](DriveSession&) { return true; });
    RecordingMonitor held(FakeSession(1));
    RecordingMonitor other(FakeSession(2));
    notifier.Subscribe(&held);
    notifier.Subscribe(&other);
    held.calls.clear();
    other.calls.clear();
    {
        jov::mfcext::mvc::DriveHold hold(FakeSession(1));
        jov::mfcext::mvc::DriveHold nested(FakeSession(1));
        notifier.Refresh(FakeSession(1));
        notifier.Refresh(FakeSession(2));
        RecordingMonitor late(FakeSession(1));
        notifier.Subscribe(&late);
        EXPECT_EQ(late.calls, std::vector<std::string>{"stop"});
        notifier.Unsubscribe(&late);
    }
    EXPECT_FALSE(notifier.IsHeld(FakeSession(1)));
    EXPECT_EQ(held.calls, (std::vector<std::string>{"stop", "stop"}));
    EXPECT_EQ(other.calls, std::vector<std::string>{"on"});
    notifier.Refresh(FakeSession(1));
    EXPECT_EQ(held.calls.back(), "on");
    notifier.Unsubscribe(&held);
    notifier.Unsubscribe(&other);
}

}  // namespace
