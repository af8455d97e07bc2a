// The absolute-encoder offset determination against a commander double: the two points, the
// offset and direction checks, the run's ends (a refused start, a failed read, a stop).

#include "framework/FormTestSupport.h"
#include "gui/commutation/NTZDetermination.h"
#include "procedures/commutation/CommutationTestSupport.h"

#include "CommutationFormFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace jov::setup::qor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Answers the run from scripted positions and counts and records what it was told.
class ScriptedCommander : public NTZDetermination::ICommander {
public:
    bool Run() override { return Record("run"), runs; }
    bool Restore() override { return Record("restore"), true; }
    void SetCurrent(double amperes) override { Record("current " + std::to_string(int(amperes * 10))); }
    bool SetAngle(double degrees) override { return Record("angle " + std::to_string(int(degrees))), true; }
    bool RampCurrent(std::atomic<bool>*) override { return Record("ramp"), true; }
    bool SetOutputCurrent(double amperes) override
    {
        std::lock_guard guard(lock);
        output = amperes;
        calls.push_back("output " + std::to_string(int(amperes)));
        return true;
    }
    bool ReadFeedbackPosition(double& counts) override
    {
        std::lock_guard guard(lock);
        if (positions.empty())
            return false;
        counts = positions.front();
        positions.pop_front();
        return true;
    }
    double ReadCommutationCount() override
    {
        std::lock_guard guard(lock);
        const double count = counts.empty() ? 0.0 : counts.front();
        if (!counts.empty())
            counts.pop_front();
        return count;
    }
    // Waits until the call was made.
    bool WaitFor(const std::string& call)
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 10s, [&] { return std::find(calls.begin(), calls.end(), call) != calls.end(); });
    }

    std::mutex lock;
    std::condition_variable changed;
    std::vector<std::string> calls;
    std::deque<double> positions;
    std::deque<double> counts;
    double output = -1;
    bool runs = true;

private:
    void Record(const std::string& call)
    {
        std::lock_guard guard(lock);
        calls.push_back(call);
        changed.notify_all();
    }
};

class RecordingSubscriber : public NTZDetermination::INTZSubscriber {
public:
    void OnNTZComplete(double offset, bool isPositive, bool isSameDirection) override
    {
        std::lock_guard guard(lock);
        completed = {offset, isPositive, isSameDirection};
        changed.notify_all();
    }
    void OnNTZError(std::string text) override
    {
        std::lock_guard guard(lock);
        errors.push_back(std::move(text));
        changed.notify_all();
    }
    bool WaitForReport()
    {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 10s, [&] { return completed.has_value() || !errors.empty(); });
    }

    struct Completion {
        double offset;
        bool isPositive;
        bool isSameDirection;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::optional<Completion> completed;
    std::vector<std::string> errors;
};

// No drive model: a cycle of one count, so the offset is A - frac(P1) x s x 360.
class NTZRun : public ::testing::Test {
protected:
    NTZRun()
    {
        auto owned = std::make_unique<ScriptedCommander>();
        commander = owned.get();
        determination = std::make_unique<NTZDetermination>(session, std::move(owned));
        determination->Subscribe(&subscriber);
        determination->Subscribe(&subscriber);
        determination->SetSettleTime(0);
        determination->SetCurrent(1.5);
    }
    void Script(double p1, double p2, double c1 = 0, double c2 = 0)
    {
        commander->positions = {p1, p2};
        commander->counts = {c1, c2};
    }
    // Runs to its end and joins the worker.
    void RunToEnd()
    {
        determination->Start();
        ASSERT_TRUE(subscriber.WaitForReport());
        determination->Stop();
    }

    qortest::FakeSession session;
    ScriptedCommander* commander = nullptr;
    RecordingSubscriber subscriber;
    std::unique_ptr<NTZDetermination> determination;
};

TEST_F(NTZRun, ComputesTheOffsetAndTheDirectionsFromTheTwoPoints)
{
    struct Case {
        const char* name;
        double angle, p1, p2, c1, c2;
        double offset;
        bool isPositive, isSameDirection;
    };
    const Case cases[] = {
        {"forward", 30, 10.25, 11.25, 0.1, 0.3, std::fmod(30 - 90 + 360, 360), true, true},
        {"backward", 30, 10.25, 9.25, 0.1, 0.3, std::fmod(30 + 90 + 360, 360), true, false},
        {"no position change counts as backward", 0, 7.5, 7.5, 0.1, 0.3, 180, true, false},
        {"across the 31-bit wrap is a small step forward", 0, 2147483646.25, 5.25, 0.1, 0.3, 270, true, true},
        {"counts falling", 0, 0.25, 1.25, 0.3, 0.1, 270, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        subscriber.completed.reset();
        determination->SetAngle(c.angle);
        Script(c.p1, c.p2, c.c1, c.c2);
        RunToEnd();
        ASSERT_TRUE(subscriber.completed.has_value());
        EXPECT_NEAR(subscriber.completed->offset, c.offset, 1e-6);
        EXPECT_EQ(subscriber.completed->isPositive, c.isPositive);
        EXPECT_EQ(subscriber.completed->isSameDirection, c.isSameDirection);
        EXPECT_TRUE(subscriber.errors.empty());
    }
}

TEST_F(NTZRun, HoldsTheFieldAtBothAnglesAndGivesTheDriveBack)
{
    determination->SetAngle(40);
    Script(1, 2);
    const auto started = Clock::now();
    RunToEnd();
    // With no settle time the run still waits its steps: before the start and around the second angle.
    EXPECT_GE(Clock::now() - started, 3 * 200ms);
    std::lock_guard guard(commander->lock);
    const std::vector<std::string> expected{"restore",  "current 15", "run",     "ramp",     "angle 40",
                                            "angle 45", "output 0",   "restore", "output 0", "restore"};
    EXPECT_EQ(commander->calls, expected);
    EXPECT_EQ(determination->Result().GetPeriod(), 1.0) << "no model: a cycle of one count";
}

TEST_F(NTZRun, ReportsAFailedPositionReadAndNoCompletion)
{
    for (const bool secondFails : {false, true}) {
        SCOPED_TRACE(secondFails ? "second point" : "first point");
        subscriber.errors.clear();
        commander->positions = secondFails ? std::deque<double>{1.0} : std::deque<double>{};
        RunToEnd();
        EXPECT_EQ(subscriber.errors, std::vector<std::string>{"Could not phase detect."});
        EXPECT_FALSE(subscriber.completed.has_value());
        EXPECT_EQ(commander->output, 0);
    }
}

TEST_F(NTZRun, ADriveThatStaysOutOfCommutationEndsTheRunSilently)
{
    commander->runs = false;
    Script(1, 2);
    determination->Start();
    ASSERT_TRUE(commander->WaitFor("output 0"));
    determination->Stop();
    EXPECT_FALSE(subscriber.completed.has_value());
    EXPECT_TRUE(subscriber.errors.empty());
    EXPECT_FALSE(determination->IsRunning());
}

TEST_F(NTZRun, StopInASettleReturnsAtOnceWithTheCurrentOff)
{
    // The first settle is long; reaching the second one needs the first to pass.
    for (const auto& [settle, seconds] : {std::pair{"angle 0", 30}, std::pair{"angle 5", 2}}) {
        SCOPED_TRACE(settle);
        commander->calls.clear();
        determination->SetSettleTime(seconds);
        Script(1, 2);
        determination->Start();
        ASSERT_TRUE(commander->WaitFor(settle));
        const auto asked = Clock::now();
        determination->Stop();
        EXPECT_LT(Clock::now() - asked, 300ms);
        EXPECT_FALSE(determination->IsRunning());
        EXPECT_EQ(commander->output, 0);
        EXPECT_EQ(commander->calls.back(), "restore");
        EXPECT_FALSE(subscriber.completed.has_value());
        EXPECT_TRUE(subscriber.errors.empty());
        determination->Stop();  // a second Stop does nothing
    }
}

TEST_F(NTZRun, UnsubscribedHearsNothing)
{
    determination->Unsubscribe(&subscriber);
    Script(1, 2);
    determination->Start();
    ASSERT_TRUE(commander->WaitFor("output 0"));
    determination->Stop();
    EXPECT_FALSE(subscriber.completed.has_value());
}

// A motor on a BiSS encoder whose zero lies 30 electrical degrees from the d axis.
class NTZOnSerialEncoder : public guitest::MovingDriveForm {
protected:
    NTZOnSerialEncoder() : MovingDriveForm(guitest::Wiring(30, 0, 1)) {}
    void SetUp() override
    {
        MovingDriveForm::SetUp();
        if (!HasFatalFailure())
            EnterMotorData();
    }
};

TEST_F(NTZOnSerialEncoder, FindsTheEncodersOffsetAndGivesTheDriveBack)
{
    NTZDetermination determination(*formSession);
    EXPECT_EQ(determination.GetCurrent(), 5.0) << "the continuous current limit";
    EXPECT_EQ(NTZDetermination::CountsPerElectricalCycle(&Model(1)), (1 << 17) / 2.0);
    RecordingSubscriber subscriber;
    determination.Subscribe(&subscriber);
    determination.SetCurrent(3);
    determination.SetSettleTime(2);
    moving.Motion().TakeLongestCatchUp();
    determination.Start();
    {
        std::unique_lock guard(subscriber.lock);
        ASSERT_TRUE(subscriber.changed.wait_for(
            guard, 60s, [&] { return subscriber.completed.has_value() || !subscriber.errors.empty(); }));
    }
    determination.Stop();
    // The drive ran through the settles as they passed, not inside the reply to the next request.
    EXPECT_LT(moving.Motion().TakeLongestCatchUp(), 1s);
    ASSERT_TRUE(subscriber.errors.empty()) << subscriber.errors.front();
    ASSERT_TRUE(subscriber.completed.has_value());
    EXPECT_NEAR(motion::host::AutoComm::AngleDifference(subscriber.completed->offset, 30), 0, 1);
    EXPECT_TRUE(subscriber.completed->isSameDirection);
    EXPECT_FALSE(BridgeOn());
}

}  // namespace
}  // namespace jov::setup::qor
