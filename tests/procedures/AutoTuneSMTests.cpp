// The auto-tune state machine: what a subscriber sees of a run that succeeds,
// fails or is aborted, and what the machine hands its commanders and analysis.

#include "procedures/ProceduresTestSupport.h"
#include "procedures/FakeTuneCommanders.h"
#include "procedures/RecordingSubscriber.h"

#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/AutoTuneSM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace jov::motion::host::AutoTune {
namespace {

using testing::FakeStep;
using testing::FakeSweep;
using testing::RecordingSubscriber;
using testing::Script;

// The tests go by the two records in each set and by the second step output, 0.4, to see that the
// data reached the analysis.
const SweepRecords kSweep{{10.0, {{0.0, 1.0, 2.0}}}, {20.0, {{0.0, 3.0, 4.0}}}};
const std::vector<StepPoint> kStep{{0.0, 0.0, 0.0}, {0.001, 0.5, 0.4}};

// A machine whose commanders and analysis follow the test's scripts.
class ScriptedMachine : public AutoTuneSM {
public:
public:
    ScriptedMachine(IAutoTuneSubscriber* subscriber, HostResources* drive = nullptr)
        : AutoTuneSM(AutoTuneTestSettings{}, subscriber, nullptr, drive, Initial())
    {}
    // Static, because it is called for the base class's constructor arguments, before this object
    // exists. The first gain, 1, is the one AdjustGains changes, so the tests can tell adjusted
    // results from untouched ones.
    static AutoTuneResults Initial()
    {
        AutoTuneResults results;
        results.gains.values = {1, 2, 3, 4, 5, 6};
        return results;
    }

    // The test's flag answers unless useDriveFaults is set; then the machine's own check runs, and
    // it needs the drive passed to the constructor.
    bool AreFaultsCleared() override { return useDriveFaults ? AutoTuneSM::AreFaultsCleared() : faultsCleared; }

    std::unique_ptr<IFrequencySweepCommander> CreateFrequencySweepCommander() override
    {
        // Throws before the count goes up, so sweepsMade holds only commanders that were really
        // handed over.
        if (sweepThrows)
            throw std::runtime_error("no scope");
        auto sweep = std::make_unique<FakeSweep>(sweepScript, SweepCallbacks(), initialAmplitude, kSweep);
        // The machine owns the commander; this plain pointer is good only as long as the machine
        // keeps it.
        this->sweep = sweep.get();
        ++sweepsMade;
        return sweep;
    }
    std::unique_ptr<IStepResponseCommander> CreateStepResponseCommander(double amplitude) override
    {
        // Noted before the null return, so the amplitude asked for is known even when there is no
        // step.
        stepAmplitude = amplitude;
        if (!withStep)
            return nullptr;
        auto step = std::make_unique<FakeStep>(stepScript, StepCallbacks(), kStep);
        ++stepsMade;
        return step;
    }
    void AnalyzeData(const SweepRecords& sweepData, const std::vector<StepPoint>& stepData) override
    {
        // The data is kept before the scripted failure, so a failed analysis still shows what it
        // was given. As the scripted sweep has two records, an empty analysedSweep after a run
        // means the analysis was not reached.
        analysedSweep = sweepData;
        analysedStep = stepData;
        if (analysisThrows)
            throw std::runtime_error("Failed to identify current loop.");
        Results().bandwidth = 123.0;
    }
    // Ten times makes each call visible: 1 becomes 10 after one adjustment and would be 100 after
    // two.
    void AdjustGains(LoopGains& gains) override { gains.values[0] *= 10.0; }

    bool useDriveFaults = false;
    bool faultsCleared = true;
    bool sweepThrows = false;
    bool withStep = true;
    bool analysisThrows = false;
    double initialAmplitude = 0.25;
    Script sweepScript;
    Script stepScript;
    FakeSweep* sweep = nullptr;
    int sweepsMade = 0;
    int stepsMade = 0;
    // Below any amplitude the tests expect, so it shows when no step commander was asked for.
    double stepAmplitude = -1.0;
    SweepRecords analysedSweep;
    std::vector<StepPoint> analysedStep;
};

// Turns state names into the lines the subscriber records: "Error" becomes "log Entering
// State_AutoTuneSM_Error.".
std::vector<std::string> Enter(std::initializer_list<const char*> states)
{
    std::vector<std::string> lines;
    for (const char* state : states)
        lines.push_back(std::string("log Entering State_AutoTuneSM_") + state + ".");
    return lines;
}

std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// How a run ends once it gets to Shutdown, whether it succeeded, failed or was aborted.
const std::vector<std::string> kEnd{"progress 100", "progress 100", "results"};

TEST(AutoTuneSMTest, ASuccessfulRunReportsTheSweepStepAnalysisAndResultsInOrder)
{
    RecordingSubscriber subscriber;
    ScriptedMachine machine(&subscriber);
    machine.Run();

    // 8 and 75 are what SweepProgress makes of 10 and 100. The second "log excited" belongs to the
    // step, and 85 marks the end of collecting, before the analysis state is entered.
    EXPECT_EQ(subscriber.Events(),
              Join({Enter({"Initializing", "CollectingData"}),
                    {"progress 8", "log excited", "progress 75", "progress 75", "log excited", "progress 85"},
                    Enter({"AnalyzingData", "Shutdown"}),
                    kEnd}));
    EXPECT_EQ(machine.stepAmplitude, 0.25);
    EXPECT_EQ(machine.analysedSweep.size(), 2U);
    ASSERT_EQ(machine.analysedStep.size(), 2U);
    EXPECT_EQ(machine.analysedStep[1].output, 0.4);
    // The analysis's fields and the adjusted gains reach the owner and the subscriber.
    EXPECT_EQ(machine.GetResults().bandwidth, 123.0);
    // The analysis leaves the gains alone here; the step from 1 to 10 is AdjustGains, called once
    // after it.
    EXPECT_EQ(machine.GetResults().gains.values[0], 10.0);
    EXPECT_EQ(subscriber.Results().gains.values[0], 10.0);
}

// A null step commander is not an error: the step is skipped and the sweep alone goes to the
// analysis.
TEST(AutoTuneSMTest, WithoutAStepCommanderTheAnalysisGetsAnEmptyStep)
{
    RecordingSubscriber subscriber;
    ScriptedMachine machine(&subscriber);
    machine.withStep = false;
    machine.Run();
    EXPECT_TRUE(machine.analysedStep.empty());
    EXPECT_EQ(machine.analysedSweep.size(), 2U);
    EXPECT_EQ(subscriber.Events().back(), "results");
}

TEST(AutoTuneSMTest, TheStepAmplitudeIsTheSweepsInitialAmplitudeBelowOne)
{
    struct Case {
        double initial;
        double step;
    };
    for (const Case& c :
         {Case{0.999, 0.999}, Case{1.0, 1.0}, Case{7.5, 1.0}, Case{std::numeric_limits<double>::quiet_NaN(), 1.0}}) {
        // The rule is to take the initial amplitude if it is below 1 and otherwise 1. NaN is not
        // below anything, so it ends up at 1.0 as well and never reaches the drive as an
        // amplitude.
        RecordingSubscriber subscriber;
        ScriptedMachine machine(&subscriber);
        machine.initialAmplitude = c.initial;
        machine.Run();
        EXPECT_EQ(machine.stepAmplitude, c.step) << c.initial;
    }
}

// The cases fail one stage later each time, so the list of collected events grows. What follows is
// the same for all: 85, the Error state, one error with its code, then Shutdown and the usual end.
TEST(AutoTuneSMTest, FailuresReportOnceAndStillEndWithTheUnchangedResults)
{
    struct Case {
        const char* what;
        std::function<void(ScriptedMachine&)> arrange;
        std::vector<std::string> collecting;  // after the CollectingData entry
        std::string error;                    // message|code
    };
    const std::vector<Case> cases{
        {"active fault",
         [](ScriptedMachine& m) { m.faultsCleared = false; },
         {},
         "All faults must be cleared to start autotune.|3"},
        {"sweep failed",
         [](ScriptedMachine& m) {
             // The message and the code 8 are the commander's own and must reach the subscriber
             // unchanged.
             m.sweepScript = {true, false, "Coherence too low.", 8};
         },
         {"progress 8", "log excited"},
         "Coherence too low.|8"},
        {"step failed",
         [](ScriptedMachine& m) {
             // The sweep runs to its end here, so its 75 appears before the step fails.
             m.stepScript = {true, false, "Step lost.", 100};
         },
         {"progress 8", "log excited", "progress 75", "progress 75", "log excited"},
         "Step lost.|100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSubscriber subscriber;
        ScriptedMachine machine(&subscriber);
        c.arrange(machine);
        machine.Run();
        // Splits at the bar: "Step lost.|100" gives the message "Step lost." and the code "100",
        // which are needed separately because the log line carries only the message.
        const auto separator = c.error.find('|');
        const std::string message = c.error.substr(0, separator);
        const std::string code = c.error.substr(separator + 1);
        EXPECT_EQ(subscriber.Events(), Join({Enter({"Initializing", "CollectingData"}),
                                             c.collecting,
                                             {"progress 85"},
                                             Enter({"Error"}),
                                             {"log Error Message = " + message, "error " + code + " " + message},
                                             Enter({"Shutdown"}),
                                             kEnd}));
        // The analysis was not reached, so the bandwidth is still 0 and the first gain still 1,
        // not the adjusted 10.
        EXPECT_TRUE(machine.analysedSweep.empty());
        EXPECT_EQ(subscriber.Results().bandwidth, 0.0);
        EXPECT_EQ(subscriber.Results().gains.values[0], 1.0);
    }
}

TEST(AutoTuneSMTest, AnActiveFaultStopsTheRunBeforeAnyCommanderIsMade)
{
    RecordingSubscriber subscriber;
    ScriptedMachine machine(&subscriber);
    machine.faultsCleared = false;
    machine.Run();
    // The fault check comes before either commander is asked for, so a refused run does not touch
    // the scope or the drive's motion.
    EXPECT_EQ(machine.sweepsMade, 0);
    EXPECT_EQ(machine.stepsMade, 0);
}

// The analysis throws a plain runtime_error, which has no code and gets 102. The machine goes from
// AnalyzingData through Error to Shutdown, so the owner still receives results.
TEST(AutoTuneSMTest, AFailedAnalysisIsReportedWithCode102AndStillEndsWithResults)
{
    RecordingSubscriber subscriber;
    ScriptedMachine machine(&subscriber);
    machine.analysisThrows = true;
    machine.Run();
    EXPECT_EQ(
        subscriber.Events(),
        Join({Enter({"Initializing", "CollectingData"}),
              {"progress 8", "log excited", "progress 75", "progress 75", "log excited", "progress 85"},
              Enter({"AnalyzingData", "Error"}),
              {"log Error Message = Failed to identify current loop.", "error 102 Failed to identify current loop."},
              Enter({"Shutdown"}),
              kEnd}));
}

TEST(AutoTuneSMTest, AnAbortDuringTheSweepStopsItSkipsTheStepAndEndsWithResults)
{
    RecordingSubscriber subscriber;
    ScriptedMachine machine(&subscriber);
    // The sweep now ends only when it is stopped, so Run has to go on a thread of its own while
    // this one sends the abort.
    machine.sweepScript.runUntilStopped = true;
    std::thread run([&] { machine.Run(); });
    // The sweep exists once the run has passed the fault check; wait for its task.
    while (true) {
        // An abort sent before the sweep's task is at work would take another path; its "log
        // excited" is the sign that it is.
        const auto events = subscriber.Events();
        if (std::find(events.begin(), events.end(), "log excited") != events.end())
            break;
        std::this_thread::yield();
    }
    machine.RequestAbort();
    // Joined before the events are compared, so that the list is complete.
    run.join();

    // An abort is not an error: the machine goes from CollectingData straight to Shutdown, without
    // the Error state or an error line. The missing 75 shows that the sweep did not finish.
    EXPECT_EQ(subscriber.Events(), Join({Enter({"Initializing", "CollectingData"}),
                                         {"progress 8", "log excited", "progress 85"},
                                         Enter({"Shutdown"}),
                                         kEnd}));
    EXPECT_EQ(machine.stepsMade, 0);
    EXPECT_TRUE(machine.analysedSweep.empty());
    // Without an analysis the gains come back as they were given, so runs
    // that end early never wear them down.
    EXPECT_EQ(subscriber.Results().gains.values[0], 1.0);
}

// A runtime_error while a commander is made leaves Run, unlike one from the analysis, which the
// machine reports itself with code 102.
TEST(AutoTuneSMTest, AnExceptionOtherThanATuningOneLeavesTheRunToTheOwner)
{
    RecordingSubscriber subscriber;
    ScriptedMachine machine(&subscriber);
    machine.sweepThrows = true;
    EXPECT_THROW(machine.Run(), std::runtime_error);
    // The machine counts as ended all the same, but no results were sent, so whoever called Run
    // has to report the failure.
    EXPECT_TRUE(machine.terminated());
    const auto events = subscriber.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "results"), 0);
}

TEST(AutoTuneSMTest, ProgressOfTheSweepFillsThreeQuartersOfTheRun)
{
    struct Case {
        std::int32_t sweep;
        std::int32_t run;
    };
    // Three quarters, rounded: 10 gives 7.5 and so 8, 50 gives 37.5 and so 38. Cutting off the
    // fraction would give 7 and 37.
    for (const Case& c : {Case{0, 0}, Case{10, 8}, Case{50, 38}, Case{100, 75}})
        EXPECT_EQ(AutoTuneSM::SweepProgress(c.sweep), c.run) << c.sweep;
}

TEST(AutoTuneSMTest, OnlyTheDriveDisabledEventAloneAllowsATuning)
{
    struct Case {
        std::vector<std::int32_t> events;
        bool allowed;
    };
    // Event 1 is the only one tolerated, and only by itself. With 0 or 7 beside it the run is
    // refused, wherever it stands in the list.
    for (const Case& c : {Case{{}, true}, Case{{1}, true}, Case{{0}, false}, Case{{7}, false}, Case{{1, 7}, false},
                          Case{{0, 1}, false}})
        EXPECT_EQ(AutoTuneSM::AllowsTuning(c.events), c.allowed) << c.events.size();
}

// A suite name of its own is needed: GoogleTest does not allow TEST and TEST_F to share one.
class AutoTuneSMDriveTest : public testing::DriveFixture {};

TEST_F(AutoTuneSMDriveTest, AnActiveEnabledEventOnTheDriveModelRefusesTheRun)
{
    auto model = drive::model::GetDriveModel(Resources().GetController(), drive::model::kWorkingModel);
    auto& status = model->GetStatus();
    // The fault check looks for events that are both enabled and active, so an event needs an
    // action as well as its active flag. All actions are allowed first, so that action 1 can be
    // set.
    const auto activate = [&status](std::size_t event) {
        status.eventActions.GetActions()[event].SetAllowedActions(drive::model::EventAction::kAllActions);
        ASSERT_TRUE(status.eventActions.GetActions()[event].SetAction(1));
        status.events.At(event).active = true;
    };
    // Clears whatever the model starts with, so that only the events activated below count.
    for (std::size_t event = 0; event < drive::model::EventActions::kEventCount; ++event)
        status.events.At(event).active = false;

    activate(1);
    {
        RecordingSubscriber subscriber;
        ScriptedMachine machine(&subscriber, &Resources());
        machine.useDriveFaults = true;
        machine.Run();
        // With event 1 alone the machine's own check lets the run pass, and the sweep is made.
        EXPECT_EQ(machine.sweepsMade, 1);
    }
    // Event 1 is still active from above, so the check now sees 1 and 7 together and refuses.
    activate(7);
    {
        RecordingSubscriber subscriber;
        ScriptedMachine machine(&subscriber, &Resources());
        machine.useDriveFaults = true;
        machine.Run();
        EXPECT_EQ(machine.sweepsMade, 0);
        const auto events = subscriber.Events();
        EXPECT_NE(std::find(events.begin(), events.end(), "error 3 All faults must be cleared to start autotune."),
                  events.end());
    }
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
