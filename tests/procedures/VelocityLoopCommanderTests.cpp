// The velocity loop's sweep and step commanders on a simulated drive with a
// turning motor: the step is recorded through the waveform test mode, and a
// test mode the drive cannot enter fails the run with the drive left as it was.

#include "procedures/ProceduresTestSupport.h"

#include "daq/acquisition/IDataAcquisition.h"
#include "procedures/autotune/VelocityLoopCommanders.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numbers>
#include <thread>

namespace jov::motion::host::AutoTune {
namespace {

namespace daq = DataAcquisition;
using namespace std::chrono_literals;

// Runs each commander to its end against a simulated drive and then compares the drive with what
// it was before the run. SetUp builds the acquisition and the settings, a test hands both to a
// commander along with the callbacks, and RunToEnd starts it and polls until it is idle.
// Commanders are locals of the test body, so they are gone before TearDown releases the
// acquisition they point to.
class VelocityLoopCommanderTest : public testing::DriveFixture {
protected:
    VelocityLoopCommanderTest() : DriveFixture(true) {}

    void SetUp() override
    {
        DriveFixture::SetUp();
        daq::CreateDataAcquisition(acquisition, daq::IDataAcquisition::kDrive, &Resources());
        settings.busVoltage = motion.hardware.busVoltage;
        settings.maxAmplitude = 2.0;
        // An encoder line gives four counts: with 16384 lines a turn is 65536 counts, and 20000
        // counts a second come to about 1.92 radians a second.
        settings.peakCurrentLimit = 15.0;
        // 20000 and 10000 counts a second, in radians a second as the drive model holds them.
        const double radiansPerCount = 2 * std::numbers::pi / (4.0 * motion.hardware.encoderLines);
        settings.velocity1 = 20000 * radiansPerCount;
        settings.velocity2 = 10000 * radiansPerCount;
    }
    void TearDown() override
    {
        // Released before the base fixture is torn down, because it was created from the fixture's
        // resources.
        acquisition.reset();
        DriveFixture::TearDown();
    }
    // The lambda captures the fixture, so a commander must not outlive it. The lock lets lines
    // arrive from a thread other than the test's.
    CommanderCallbacks Callbacks()
    {
        return {[this](const std::string& line) {
                    std::lock_guard guard(lock);
                    log.push_back(line);
                },
                [](int) {},
                {}};
    }
    // On a timeout the ASSERT leaves only this function, which must return void for it: the
    // failure is recorded, but the calling test goes on to its next checks.
    template <class Commander>
    static void RunToEnd(Commander& commander)
    {
        commander.Start();
        const auto deadline = std::chrono::steady_clock::now() + 120s;
        while (commander.IsBusy()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the commander never ended";
            std::this_thread::sleep_for(20ms);
        }
    }

    std::unique_ptr<daq::IDataAcquisition> acquisition;
    AutoTuneTestSettings settings;
    std::mutex lock;
    std::vector<std::string> log;
};

TEST_F(VelocityLoopCommanderTest, TheStepOfTheClosedVelocityLoopIsRecordedAndTheTestModeLeft)
{
    const int mode = DriveMode();
    const double amplitude = 20000 / (4.0 * motion.hardware.encoderLines);  // 20000 counts a second, in rev a second
    ClosedLoopVelocity_StepResponseCommander step(settings, Callbacks(), amplitude, acquisition.get(), &Resources(),
                                                  Link());
    RunToEnd(step);
    ASSERT_FALSE(step.HasFailed()) << step.GetErrorCode() << " " << step.GetErrorMessage();
    const std::vector<StepPoint>& points = step.GetData();
    // Also guards the back() calls below, which need a point to read.
    ASSERT_GT(points.size(), 100u);
    EXPECT_NEAR(points.back().input, amplitude, amplitude * 0.01);
    EXPECT_NEAR(points.back().output, amplitude, amplitude * 0.1) << "the loop follows its target";
    EXPECT_EQ(DriveMode(), mode);
    EXPECT_FALSE(BridgeEnabled());
}

TEST_F(VelocityLoopCommanderTest, ATestModeTheDriveCannotEnterFailsTheRunWithCode3)
{
    constexpr int kWaveformGenerator = 1;
    // Occupies the drive with another test mode first, which is what keeps the commanders from
    // entering theirs.
    ASSERT_TRUE(Link()->GetModeController().SelectSupervisor({0, 1, 1, 0, 1}, kWaveformGenerator));
    // Read after the mode change, so a difference later can only come from the run.
    const auto gains = RunningCurrentGains();
    ClosedLoopVelocity_FrequencySweepCommander sweep(settings, Callbacks(), {10, 100, 3}, &Resources(), Link(),
                                                     acquisition.get());
    RunToEnd(sweep);
    EXPECT_TRUE(sweep.HasFailed());
    EXPECT_EQ(sweep.GetErrorCode(), 3) << sweep.GetErrorMessage();
    EXPECT_TRUE(sweep.GetData().empty());
    EXPECT_EQ(DriveMode(), kWaveformGenerator) << "the drive's own test is left alone";
    EXPECT_EQ(RunningCurrentGains(), gains);

    // Relies on the sweep having left the drive in the waveform generator mode.
    ClosedLoopVelocity_StepResponseCommander step(settings, Callbacks(), 1000, acquisition.get(), &Resources(), Link());
    RunToEnd(step);
    EXPECT_TRUE(step.HasFailed());
    EXPECT_EQ(step.GetErrorCode(), 3) << step.GetErrorMessage();
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
