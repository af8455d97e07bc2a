// The engine base's run frame and the step measures the results panes show.

#include "procedures/autotune/AutoTuneBase.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/IAutoTuneSubscriber.h"
#include "procedures/RecordingSubscriber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

namespace jov::motion::host::AutoTune {
namespace {

using testing::RecordingSubscriber;

// An engine whose runs do what the test says.
class ScriptedEngine : public AutoTuneBase {
public:
    using AutoTuneBase::AutoTuneBase;
    // Has to happen in this destructor: a run still going calls the overrides and the two
    // functions below, and both are gone by the time the base class is destroyed.
    ~ScriptedEngine() override { StopForDestruction(); }

    std::function<void()> openLoop = [] {};
    std::function<void(const LoopGains&)> closedLoop = [](const LoopGains&) {};

    void Abort() override {}
    // Poll returns true while a run is going on, so asking for idleness also polls the engine.
    bool IsIdle() override { return !Poll(); }
    void AnalyzeClosedLoop(const AutoTuneResults&) override {}
    const AutoTuneResults& GetResults() const override { return results_; }
    LoopGains CalculateGains(const AutoTuneResults&, double, double) override { return {}; }
    void RunOpenLoop() override { openLoop(); }
    void RunClosedLoop(const LoopGains& gains) override { closedLoop(gains); }

    // Polls without a pause until the run is over. Abort does nothing in this engine, so the
    // scripted run has to return or throw by itself.
    void RunToEnd()
    {
        Start();
        while (Poll()) {}
    }

private:
    AutoTuneResults results_;
};

TEST(AutoTuneBase, TheRunModeChoosesTheRunAndAClosedLoopRunGetsTheStoredGains)
{
    RecordingSubscriber subscriber;
    ScriptedEngine engine(&subscriber);
    std::vector<std::string> runs;
    engine.openLoop = [&] { runs.push_back("open"); };
    // The second gain is written into the text, so the list shows both which run was chosen and
    // which gains it got; to_string turns 7 into "7.000000".
    engine.closedLoop = [&](const LoopGains& gains) { runs.push_back("closed " + std::to_string(gains.values[1])); };
    LoopGains gains;
    gains.values[1] = 7;
    engine.SetClosedLoopGains(gains);
    // 0 chooses the open loop, while 1 and -3 both choose the closed one. The gains are stored
    // once and serve both closed-loop runs.
    for (const int mode : {0, 1, -3}) {
        engine.SetRunMode(mode);
        engine.RunToEnd();
    }
    EXPECT_EQ(runs, (std::vector<std::string>{"open", "closed 7.000000", "closed 7.000000"}));
    // The base reports nothing of its own for a run that ends well.
    EXPECT_TRUE(subscriber.Events().empty());
}

TEST(AutoTuneBase, EveryFailureOfARunReachesTheSubscriberAndEndsTheProgress)
{
    struct Case {
        std::function<void()> fail;
        std::string error;
    };
    // An AutoTuneException keeps the code it was thrown with, here 100. Other standard exceptions
    // carry no code and are reported with 102; the message goes through unchanged in both cases.
    const std::vector<Case> cases = {
        {[] { throw AutoTuneException("Failed to collect step respones data.", 100); },
         "error 100 Failed to collect step respones data."},
        {[] { throw std::runtime_error("scope in use"); }, "error 102 scope in use"},
        {[] { throw std::out_of_range("2.000000 is greater than max value of 1.000000"); },
         "error 102 2.000000 is greater than max value of 1.000000"},
    };
    for (const Case& c : cases) {
        RecordingSubscriber subscriber;
        ScriptedEngine engine(&subscriber);
        engine.openLoop = c.fail;
        engine.RunToEnd();
        // The error comes first and once, then the progress goes to 100, so a progress display
        // does not stay short of its end after a failure.
        EXPECT_EQ(subscriber.Events(), (std::vector<std::string>{c.error, "progress 100"}));
    }
}

TEST(AutoTuneBase, TuningLibraryRecordsAreMadeAndDebugFolderRefusalsRaise)
{
    EXPECT_NE(MakeTransferFunction(1), nullptr);
    EXPECT_NE(MakeCurrentLoopGains(), nullptr);
    EXPECT_NE(MakeOpenLoopData(4), nullptr);
    try {
        AutoTuneBase::SetDebugDirectory("/no/such/folder/for/captures");
        // FAIL records the failure and returns from the test; it is not caught by the handler
        // below.
        FAIL() << "a missing folder was taken";
    } catch (const std::runtime_error& refused) {
        EXPECT_STREQ(refused.what(), "Failed to set output directory.");
    }
}

// Points lie 1 ms apart from time 0 on, with the same input throughout; an empty list gives no
// points.
std::vector<StepPoint> Step(std::initializer_list<double> outputs, double input = 1.0)
{
    std::vector<StepPoint> points;
    double time = 0;
    for (const double output : outputs) {
        points.push_back({time, input, output});
        time += 0.001;
    }
    return points;
}

TEST(StepMeasures, ValidityOvershootAndRiseTime)
{
    EXPECT_TRUE(IsStepResponseValid({}));
    // The limit is ten times the input and still counts as valid: with an input of 1, 10.0 passes
    // and 10.0001 does not. NaN fails even under a huge limit, and an input of 0 leaves 0 as the
    // only valid output.
    EXPECT_TRUE(IsStepResponseValid(Step({10.0})));
    EXPECT_FALSE(IsStepResponseValid(Step({10.0001})));
    EXPECT_FALSE(IsStepResponseValid(Step({std::numeric_limits<double>::quiet_NaN()}, 1e9)));
    EXPECT_TRUE(IsStepResponseValid(Step({0.0}, 0.0)));
    EXPECT_FALSE(IsStepResponseValid(Step({1e-9}, 0.0)));

    EXPECT_EQ(StepOvershoot({}), 0.0);
    // The peak of 1.3 lies 0.3 above the level of 1.0. The next response never passes its level,
    // so its result must not be positive.
    EXPECT_DOUBLE_EQ(StepOvershoot(Step({0.0, 0.6, 1.3, 1.0})), 0.3);
    EXPECT_LE(StepOvershoot(Step({0.0, 0.5, 0.9})), 0.0);

    EXPECT_EQ(StepRiseTime({}), 0.0);
    // The last output is 1.0, so the marks are 0.1 and 0.9. The first sample above 0.1 is 0.2 at 2
    // ms, the first above 0.9 is 0.95 at 5 ms: 3 ms.
    EXPECT_DOUBLE_EQ(StepRiseTime(Step({0.0, 0.05, 0.2, 0.5, 0.8, 0.95, 1.0})), 0.003);
    // Never above 90 % of the last output, or above both marks at once: one sample interval.
    EXPECT_DOUBLE_EQ(StepRiseTime(Step({0.0, 0.5, 0.5})), 0.001);
    EXPECT_DOUBLE_EQ(StepRiseTime(Step({1.0, 1.0, 1.0})), 0.001);
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
