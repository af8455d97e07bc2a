// The frequency sweep's own procedure, with a scripted test and acquisition:
// its progress and log, the amplitude doubling of a poorly coherent record,
// the time-out, and that every way out ends the test.

#include "procedures/ProceduresTestSupport.h"
#include "procedures/ScriptedAcquisition.h"

#include "procedures/autotune/AutoTuneDataCollector.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/FrequencySweepCommander.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <random>
#include <thread>

namespace jov::motion::host::AutoTune {
namespace {

using testing::ScriptedAcquisition;

// At the 0.1 ms spacing used in ConvertData this is a record of about 0.41 s.
constexpr int kRecordLength = 4096;

// A loop whose response is coherent with its excitation only from an amplitude on.
class ScriptedSweep : public FrequencySweepCommanderBase {
public:
    using FrequencySweepCommanderBase::FrequencySweepCommanderBase;
    // The task calls the overrides of this class and uses its members. It must have ended before
    // they are destroyed, and the base's destructor would run too late for that.
    ~ScriptedSweep() override { StopTask(); }

    double initial = 0.1;
    double coherentFrom = 0.0;  // amplitude
    // The highest amplitude a doubling may reach.
    double cap = 1.0;
    // Counted from 0. The default of -1 never matches, because at least one excitation comes
    // before a check.
    int failCheckAt = -1;  // record number whose check reports a limit
    // One entry for each excitation, repeats included. Its size therefore numbers the records, and
    // both the noise seed and CheckData rely on that.
    std::vector<double> excitedAmplitudes;
    std::vector<double> excitedFrequencies;
    int testsEnded = 0;
    int prepared = 0;
    bool failEnd = false;

protected:
    double DetermineInitialAmplitude() override { return initial; }
    void PrepareTest() override { ++prepared; }
    // With a cap of 1.0, an amplitude of 0.25 goes to 0.5 and then 1.0. The next call refuses,
    // which ends the sweep.
    bool IncreaseAmplitude(double& amplitude) override { return DoubleUpTo(cap, amplitude); }
    void ConfigureCollection(AutoTuneDataCollector&, double, double, std::int32_t) override {}
    void StartExcitation(double frequency, double amplitude) override
    {
        excitedFrequencies.push_back(frequency);
        excitedAmplitudes.push_back(amplitude);
    }
    void StopExcitation() override {}
    // Ignores the acquired files and makes up a record whose quality depends only on the last
    // amplitude used.
    std::vector<Data_OpenLoopDataPoint> ConvertData(const std::vector<DataAcquisition::DataFilePtr>&) override
    {
        // Below the amplitude the response is noise alone, above it the excitation twice over.
        std::mt19937 random(static_cast<unsigned>(excitedAmplitudes.size()));
        // Seeded with the number of the record, so each record has noise of its own and every run
        // of the test sees the same.
        std::normal_distribution<double> noise(0.0, 1.0);
        const bool coherent = excitedAmplitudes.back() >= coherentFrom;
        std::vector<Data_OpenLoopDataPoint> points;
        for (int k = 0; k < kRecordLength; ++k) {
            const double t = k * 1e-4;
            const double input =
                std::sin(2 * std::numbers::pi * 200 * t) + 0.3 * std::sin(2 * std::numbers::pi * 730 * t);
            // A coherent record is twice the input with noise of 1 %. A poor one is noise that has
            // nothing to do with the input, so its coherence is low.
            points.push_back({t, input, coherent ? 2 * input + 0.01 * noise(random) : noise(random)});
        }
        return points;
    }
    void CheckData(const std::vector<Data_OpenLoopDataPoint>&) override
    {
        // The vector already holds the present record's amplitude, hence the minus 1: after the
        // second excitation its size is 2 and the record number is 1.
        if (static_cast<int>(excitedAmplitudes.size()) - 1 == failCheckAt)
            throw AutoTuneException("Exceeded peak current limit while collecting open loop data.", 103);
    }
    void EndTest() override
    {
        // Counted before the throw, so a test that fails to end is still seen to have been ended
        // once.
        ++testsEnded;
        if (failEnd)
            throw AutoTuneException("Failed Reading rewriting intial Gain Value.", 5);
    }
};

class FrequencySweepCommanderTest : public testing::DriveFixture {
protected:
    // The callbacks add to the log and progress without a lock, so a test may read them only once
    // the sweep has ended or been stopped. The sweep keeps a pointer to the acquisition, which
    // must be declared first and so outlive it.
    std::unique_ptr<ScriptedSweep> Make(ScriptedAcquisition& acquisition, int count, double start = 10,
                                        double end = 1000)
    {
        const CommanderCallbacks callbacks{[this](const std::string& line) { log.push_back(line); },
                                           [this](int percent) { progress.push_back(percent); },
                                           {}};
        return std::make_unique<ScriptedSweep>(AutoTuneTestSettings{}, callbacks,
                                               FrequencySweepFrequenciesConfig(start, end, count), &Resources(), Link(),
                                               &acquisition);
    }
    // Waits for the sweep to become idle. The deadline is only there so that a hung sweep fails
    // instead of blocking the suite.
    static void RunToEnd(ScriptedSweep& sweep)
    {
        sweep.Start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (sweep.IsBusy())
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the sweep never ended";
    }
    int Count(const std::string& prefix) const
    {
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
    }

    std::vector<std::string> log;
    std::vector<int> progress;
};

// The delivery of an undisturbed run, the same for every start. A default Delivery stands for a
// record that never comes.
ScriptedAcquisition::Delivery ARecord(int)
{
    return {300, std::nullopt};
}

TEST_F(FrequencySweepCommanderTest, FrequenciesAreLogarithmicFromStartToEnd)
{
    // Four points make three equal ratios, and the cube root of 1000 is 10. Both ends are expected
    // exactly, the points between within rounding.
    const auto list = FrequencySweepCommanderBase::FrequencyList({1, 1000, 4});
    ASSERT_EQ(list.size(), 4u);
    EXPECT_DOUBLE_EQ(list[0], 1);
    EXPECT_NEAR(list[1], 10, 1e-9);
    EXPECT_NEAR(list[2], 100, 1e-9);
    EXPECT_DOUBLE_EQ(list[3], 1000);
    EXPECT_TRUE(FrequencySweepCommanderBase::FrequencyList({1, 1000, 0}).empty());
    // A single frequency is the start, and the end is not used.
    EXPECT_EQ(FrequencySweepCommanderBase::FrequencyList({5, 1000, 1}), std::vector<double>{5});
    // The rate that records a few periods: 2 Hz is the first of index 6, 160 Hz the first of index 0.
    EXPECT_EQ(SampleRateIndexFor(1.99), 7);
    EXPECT_EQ(SampleRateIndexFor(2), 6);
    EXPECT_EQ(SampleRateIndexFor(159.9), 1);
    EXPECT_EQ(SampleRateIndexFor(160), 0);
}

TEST_F(FrequencySweepCommanderTest, FiftyFrequenciesReportProgressInStepsOfNinetyOverFifty)
{
    ScriptedAcquisition acquisition(ARecord);
    auto sweep = Make(acquisition, 50);
    RunToEnd(*sweep);
    EXPECT_FALSE(sweep->HasFailed()) << sweep->GetErrorMessage();
    EXPECT_EQ(sweep->GetData().size(), 50u);
    // One report at the start, one for each of the 50 frequencies and one at the end.
    ASSERT_EQ(progress.size(), 52u);
    // Each frequency adds 1.8: 11.8, 13.6, 15.4 and 17.2 are rounded to 12, 14, 15 and 17.
    EXPECT_EQ((std::vector<int>(progress.begin(), progress.begin() + 5)), (std::vector<int>{10, 12, 14, 15, 17}));
    EXPECT_EQ(progress[50], 100);  // the last frequency
    EXPECT_EQ(progress[51], 100);  // the end of the sweep
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front(), "Starting Frequency Sweep.");
    EXPECT_EQ(log[1].rfind("Calculated Coherency for Frequency 10 Hz, to be ", 0), 0u) << log[1];
    EXPECT_EQ(log[2], "Completed frequency 10 Hz.");
    EXPECT_EQ(log.back(), "Frequency Sweep Complete.");
    EXPECT_EQ(sweep->testsEnded, 1);
}

TEST_F(FrequencySweepCommanderTest, APoorlyCoherentRecordIsRepeatedWithTwiceTheAmplitudeWhichThenStays)
{
    ScriptedAcquisition acquisition(ARecord);
    auto sweep = Make(acquisition, 3);
    sweep->initial = 0.1;
    sweep->coherentFrom = 0.4;
    RunToEnd(*sweep);
    EXPECT_FALSE(sweep->HasFailed()) << sweep->GetErrorMessage();
    // The first frequency takes 0.1 and 0.2, both poor, and then 0.4. The other two start at 0.4,
    // so five excitations serve three frequencies.
    EXPECT_EQ(sweep->excitedAmplitudes, (std::vector<double>{0.1, 0.2, 0.4, 0.4, 0.4}));
    EXPECT_EQ(sweep->excitedFrequencies.front(), sweep->excitedFrequencies[2]) << "the same frequency again";
    // The doubling works on the sweep's running amplitude. The one reported as initial stays as it
    // was determined.
    EXPECT_DOUBLE_EQ(sweep->GetInitialAmplitude(), 0.1);
    EXPECT_EQ(sweep->GetData().size(), 3u);
    EXPECT_EQ(Count("Calculated Coherency for Frequency 10 Hz"), 3);
    // Only a completed frequency moves the progress, by 30 each. The two repeats add no entry.
    EXPECT_EQ((std::vector<int>{progress.begin(), progress.end()}), (std::vector<int>{10, 40, 70, 100, 100}));
}

TEST_F(FrequencySweepCommanderTest, AnAmplitudeThatCannotBeRaisedEndsTheSweepWithTheFrequenciesSoFar)
{
    ScriptedAcquisition second(ARecord);
    auto weak = Make(second, 3);
    weak->initial = 0.25;
    weak->coherentFrom = 2.0;  // never within the cap
    RunToEnd(*weak);
    // Running out of amplitude is an ordinary end and not a failure, but the poor record is not
    // kept.
    EXPECT_FALSE(weak->HasFailed());
    EXPECT_TRUE(weak->GetData().empty());
    EXPECT_EQ(weak->excitedAmplitudes, (std::vector<double>{0.25, 0.5, 1.0}));
    EXPECT_EQ(log.back(), "Frequency Sweep Complete.");
    // No frequency was completed, so the progress goes from the start straight to the end.
    EXPECT_EQ(progress, (std::vector<int>{10, 100}));
    EXPECT_EQ(weak->testsEnded, 1);
}

TEST_F(FrequencySweepCommanderTest, ARecordThatNeverComesFailsWithCode8AndKeepsTheFrequenciesBefore)
{
    // The first start delivers a record and the later ones none, so the second frequency runs into
    // the time-out.
    ScriptedAcquisition acquisition(
        [](int start) { return start == 0 ? ARecord(0) : ScriptedAcquisition::Delivery{}; });
    auto sweep = Make(acquisition, 3);
    RunToEnd(*sweep);
    EXPECT_TRUE(sweep->HasFailed());
    EXPECT_EQ(sweep->GetErrorCode(), 8);
    EXPECT_EQ(sweep->GetErrorMessage(), "Failed to collect Frequency Sweep data at frquency data.");
    EXPECT_EQ(sweep->GetData().size(), 1u);
    EXPECT_EQ(sweep->testsEnded, 1);
    ASSERT_GE(log.size(), 2u);
    // The failure is logged before the closing line, so it stands second from the end.
    EXPECT_EQ(log[log.size() - 2],
              "Caught AutoTuneException: Failed to collect Frequency Sweep data at frquency data.");
    EXPECT_EQ(log.back(), "Frequency Sweep Complete.");
    EXPECT_EQ(progress.back(), 100);
}

TEST_F(FrequencySweepCommanderTest, FailuresEndInTheOutcomeAndTheTestIsEndedOnEveryWayOut)
{
    struct Case {
        const char* name;
        // Puts the fault into the sweep or its acquisition after both are built and before the run
        // starts.
        std::function<void(ScriptedSweep&, ScriptedAcquisition&)> arrange;
        int code;
        const char* message;
    };
    const std::vector<Case> cases{
        {"a limit during a record", [](ScriptedSweep& s, ScriptedAcquisition&) { s.failCheckAt = 1; }, 103,
         "Exceeded peak current limit while collecting open loop data."},
        {"a scope that does not start", [](ScriptedSweep&, ScriptedAcquisition& a) { a.refuseStart = true; }, 5,
         "Failed to start data acquisition."},
        {"a test that cannot give the drive back", [](ScriptedSweep& s, ScriptedAcquisition&) { s.failEnd = true; }, 5,
         "Failed Reading rewriting intial Gain Value."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log and progress belong to the fixture and would otherwise still hold the lines of
        // the case before.
        log.clear();
        progress.clear();
        ScriptedAcquisition acquisition(ARecord);
        auto sweep = Make(acquisition, 3);
        c.arrange(*sweep, acquisition);
        RunToEnd(*sweep);
        EXPECT_TRUE(sweep->HasFailed());
        EXPECT_EQ(sweep->GetErrorCode(), c.code);
        EXPECT_EQ(sweep->GetErrorMessage(), c.message);
        // Exactly once, even when the scope never started or when ending the test is itself what
        // failed.
        EXPECT_EQ(sweep->testsEnded, 1);
        EXPECT_EQ(log.back(), "Frequency Sweep Complete.");
        EXPECT_EQ(progress.back(), 100);
    }
    // A collection that stopped without a record collected nothing.
    log.clear();
    ScriptedAcquisition stopped([](int) { return ScriptedAcquisition::Delivery{10, 104}; });
    auto sweep = Make(stopped, 3);
    RunToEnd(*sweep);
    // The 104 in the delivery does not reach the outcome. The sweep reports 8, as it does for a
    // record that never comes.
    EXPECT_EQ(sweep->GetErrorCode(), 8);
    EXPECT_EQ(sweep->testsEnded, 1);
}

TEST_F(FrequencySweepCommanderTest, AStopDuringAWaitLeavesTheLoopAndStillEndsTheTest)
{
    ScriptedAcquisition acquisition([](int) { return ScriptedAcquisition::Delivery{}; });
    auto sweep = Make(acquisition, 3);
    sweep->Start();
    // Once the acquisition has started, the sweep is waiting for a record that will not come, and
    // the stop falls into that wait.
    while (acquisition.Starts() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    sweep->Stop();
    // A stop is not a time-out: it ends the wait without code 8, and the test is still ended once.
    EXPECT_FALSE(sweep->HasFailed());
    EXPECT_TRUE(sweep->GetData().empty());
    EXPECT_EQ(sweep->testsEnded, 1);
    EXPECT_EQ(log.back(), "Frequency Sweep Complete.");
    EXPECT_EQ(progress.back(), 100);
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
