// The current-loop test commanders on a simulated drive: they open the
// current loop in the open-loop test mode and always give the drive back its
// gains, its mode and a disabled bridge, whatever step fails.

#include "procedures/ProceduresTestSupport.h"

#include "config/cache/CacheEditor.h"
#include "control/modes/BridgeControllers.h"
#include "control/modes/ModeControllers.h"
#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/AutoTuneGainsManager.h"
#include "procedures/autotune/CurrentLoopTestCommander.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace jov::motion::host::AutoTune {
namespace {

// The limits and tolerances below scale with this voltage: 50 % of it is 24 V.
constexpr double kBusVoltage = 48.0;

// The code and text of the AutoTuneException the action raises ("none" when it raises none).
std::string Outcome(const std::function<void()>& action)
{
    // Gives the code, a space and the text, as in "5 Failed to Stop Current Loop Test Commander.",
    // so one comparison checks both. Any other type of exception passes through and fails the
    // test.
    try {
        action();
    } catch (const AutoTuneException& failure) {
        return std::to_string(failure.GetCode()) + " " + failure.what();
    }
    return "none";
}

using CurrentLoopTestCommanderTest = testing::DriveFixture;

TEST_F(CurrentLoopTestCommanderTest, InitializeOpensTheCurrentLoopAndRestoreGivesTheDriveBackItsGainsAndMode)
{
    const auto gains = DriveGains();
    const int mode = DriveMode();
    // The first gain must not be all zeros beforehand, or finding zeros after Initialize would
    // show nothing.
    ASSERT_NE(gains[0], std::vector<std::uint8_t>(gains[0].size(), 0));
    ConstFreqCurrentLoopTestCommander commander(kBusVoltage, Link());
    commander.Initialize();
    EXPECT_TRUE(commander.IsInitialized());
    EXPECT_TRUE(BridgeEnabled());
    EXPECT_EQ(DriveMode(), CurrentLoopTestCommander::kOpenLoopTestMode);
    // The loop is opened by writing zeros to every gain, which leaves the current controller
    // without any effect on the voltage.
    for (const auto& gain : DriveGains())
        EXPECT_EQ(gain, std::vector<std::uint8_t>(gain.size(), 0));

    commander.SetFrequencies(100, 100);
    commander.SetOffsetConfig(2.4, 0, 0);
    commander.Start(false);
    // Only the low four bits are compared, so the rest of the byte may hold anything.
    EXPECT_EQ(OnDrive(0x20C1, 1).at(0) & 0x0F, 1) << "the drive's test generator runs";
    // A second start is refused with code 3 and must leave the running test alone, since Stop is
    // still expected to end it.
    EXPECT_EQ(Outcome([&] { commander.Start(false); }), "3 Cannot start new test while a test is currently running");
    commander.Stop();
    EXPECT_FALSE(commander.IsRunning());

    commander.RestoreInitialState();
    EXPECT_FALSE(commander.IsInitialized());
    EXPECT_FALSE(BridgeEnabled());
    EXPECT_EQ(DriveMode(), mode);
    EXPECT_EQ(DriveGains(), gains);
}

// Refuses the first access of Initialize, then in a new run the second, and so on, until a run
// completes with nothing refused. That covers every access without a list of them, and new ones
// are picked up by themselves.
TEST_F(CurrentLoopTestCommanderTest, AFaultAtAnyStepOfInitializeLeavesTheDriveAsItWas)
{
    const auto gains = DriveGains();
    const int mode = DriveMode();
    for (int nth = 1; nth < 200; ++nth) {
        // Each pass starts with a new commander on the same drive, so a pass that left something
        // behind would also upset the next one.
        ConstFreqCurrentLoopTestCommander commander(kBusVoltage, Link());
        refusing.Arm(nth);
        const std::string outcome = Outcome([&] { commander.Initialize(); });
        refusing.Disarm();
        // Initialize made fewer than nth accesses, so every one of them has had its turn. This run
        // must succeed, and its restoration ends the test.
        if (!refusing.Refused()) {
            EXPECT_EQ(outcome, "none");
            commander.RestoreInitialState();
            EXPECT_EQ(DriveGains(), gains);
            // Guards against a loop that ends at once because the refusals never took hold.
            ASSERT_GT(nth, 5) << "Initialize exchanges more than five messages";
            return;
        }
        SCOPED_TRACE("access " + std::to_string(nth) + " refused: " + outcome);
        if (commander.IsInitialized()) {
            // the refused access was one Initialize could do without; the restoration must work
            commander.RestoreInitialState();
        }
        // Whether Initialize cleaned up after its own failure or the restoration above did it, the
        // drive must be in the same state from here on.
        EXPECT_FALSE(commander.IsInitialized());
        EXPECT_EQ(DriveGains(), gains);
        EXPECT_FALSE(BridgeEnabled());
        EXPECT_EQ(DriveMode(), mode);
    }
    // Reached only when 199 passes all had an access refused.
    FAIL() << "Initialize never completed";
}

TEST_F(CurrentLoopTestCommanderTest, AFailedStopStillDisablesTheBridgeAndRestoresTheGains)
{
    const auto gains = DriveGains();
    ConstFreqCurrentLoopTestCommander commander(kBusVoltage, Link());
    commander.Initialize();
    commander.SetFrequencies(50, 50);
    commander.Start(false);
    // Armed after Start, so the accesses that set up and started the test are not counted.
    refusing.Arm(1, 0x20C1);  // the stop of the test
    // The failure is still reported with code 5, but only after the rest of the restoration was
    // carried out, as the checks below show.
    EXPECT_EQ(Outcome([&] { commander.RestoreInitialState(); }), "5 Failed to Stop Current Loop Test Commander.");
    refusing.Disarm();
    EXPECT_FALSE(BridgeEnabled());
    EXPECT_EQ(DriveGains(), gains);
    EXPECT_FALSE(commander.IsInitialized());
}

TEST_F(CurrentLoopTestCommanderTest, SettingsOutsideTheirLimitsAreRefusedWithCode2)
{
    ChirpCurrentLoopTestCommander chirp(kBusVoltage, Link());
    struct Case {
        // Each case calls one setter and gives the outcome it must have, "none" for an accepted
        // value.
        std::function<void()> set;
        std::string outcome;
    };
    const double v = kBusVoltage;
    // The offset cases in volts, against a limit of 24: 12 with a bias of -14.4 makes 26.4 and is
    // refused, while 4.8 with the same bias makes 19.2 and passes. The sign of the bias does not
    // count in the sum.
    const std::vector<Case> cases = {
        {[&] { chirp.SetFrequencies(0.1, 5000); }, "none"},
        {[&] { chirp.SetFrequencies(0.09, 100); }, "2 Frequencies must be greater than or equal to 0.1 Hz"},
        {[&] { chirp.SetFrequencies(100, 5000.1); }, "2 Frequencies must be less than or equal to 5,000 Hz"},
        {[&] { chirp.SetOffsetConfig(0.25 * v, -0.30 * v, 0); },
         "2 Offset + abs(Offset Bias) must be between 0 and 50% of Nominal Bus Voltage"},
        {[&] { chirp.SetOffsetConfig(0.10 * v, -0.30 * v, 0); }, "none"},
        {[&] { chirp.SetOffsetConfig(0.25 * v, 0.20 * v, 60000); }, "none"},
        {[&] { chirp.SetOffsetConfig(-0.01 * v, 0, 0); }, "2 Offset must be between 0 and 50% of Nominal Bus Voltage"},
        {[&] { chirp.SetOffsetConfig(0, 0.51 * v, 0); },
         "2 Offset Bias must be between -50% and 50% of Nominal Bus Voltage"},
        {[&] { chirp.SetOffsetConfig(0, 0, 60001); }, "2 Transition Time must be less than 60,000 milliseconds."},
        {[&] { chirp.SetRepeatCount(100); }, "none"},
        {[&] { chirp.SetRepeatCount(101); }, "2 Repeat Count cannot be less than 0 or greater than 100."},
        {[&] { chirp.SetStartDelay(60001); }, "none"},
        {[&] { chirp.SetStartDelay(60002); }, "2 Start Delay must be less than 60,0001 milliseconds."},
        {[&] { chirp.SetTestLength(0); }, "2 Test Length must be between 1 and 60,000 milliseconds."},
        {[&] { chirp.SetTestLength(60001); }, "2 Test Length must be between 1 and 60,000 milliseconds."},
    };
    // All cases run in order on the one commander, so a refused value must not disturb the cases
    // after it. The index in the message tells which one failed.
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(Outcome(cases[i].set), cases[i].outcome) << "case " << i;
}

TEST_F(CurrentLoopTestCommanderTest, AChirpConfigurationReadsBackAsWritten)
{
    ChirpCurrentLoopTestCommander chirp(kBusVoltage, Link());
    chirp.SetFrequencies(10, 400);
    chirp.SetOffsetConfig(4.8, -2.4, 250);
    chirp.SetRepeatCount(3);
    chirp.SetStartDelay(20);
    chirp.SetTestLength(500);
    chirp.Configure();
    // A second commander that was never given these values, so what it returns can only have come
    // from the drive.
    ChirpCurrentLoopTestCommander reader(kBusVoltage, Link());
    reader.ReadConfiguration();
    EXPECT_DOUBLE_EQ(reader.GetStartFrequency(), 10);
    EXPECT_DOUBLE_EQ(reader.GetEndFrequency(), 400);
    // Voltages are stored in steps and do not come back exactly. The tolerance is 48 / 16384,
    // about 3 mV. Frequencies, times and counts must match to the digit.
    EXPECT_NEAR(reader.GetOffset(), 4.8, kBusVoltage / 16384);
    EXPECT_NEAR(reader.GetOffsetBias(), -2.4, kBusVoltage / 16384);
    EXPECT_EQ(reader.GetTransitionTime(), 250);
    EXPECT_EQ(reader.GetRepeatCount(), 3);
    EXPECT_EQ(reader.GetStartDelay(), 20);
    EXPECT_EQ(reader.GetTestLength(), 500);
}

TEST_F(CurrentLoopTestCommanderTest, AClosedLoopFrequencyOutsideTheWaveformPeriodIsRefused)
{
    ClosedLoopCurrentLoopTestCommander commander(10.0, kBusVoltage, Link());
    commander.amplitude = 1;
    // The lowest frequency that is accepted, a period of 100 s. 0.0099 Hz would need about 101 s.
    commander.frequency = 0.01;
    EXPECT_EQ(Outcome([&] { commander.Configure(); }), "none");
    commander.frequency = 0.0099;
    EXPECT_EQ(Outcome([&] { commander.Configure(); }), "2 Invalid Closed Loop Frequency.");
    // Zero has no finite period and gets the same refusal as a frequency that is too low.
    commander.frequency = 0;
    EXPECT_EQ(Outcome([&] { commander.Configure(); }), "2 Invalid Closed Loop Frequency.");
}

TEST_F(CurrentLoopTestCommanderTest, TheGainsManagerReadsAndStoresTheCurrentGains)
{
    AutoTuneGainsManager manager(&Resources(), Link());
    const LoopGains present = manager.GetCurrentGains();
    // Only the first two values carry the current loop's gains. The others must read as zero.
    for (std::size_t i = 2; i < present.values.size(); ++i)
        EXPECT_EQ(present.values[i], 0.0);
    EXPECT_TRUE(present.closedLoop.numerator.empty());

    // The simulated drive reports no power-board rating or servo period, so the scales come from the model's copies.
    for (const int copy : {0, 1}) {
        // Both copies get the same rating and period, so the result does not depend on which one
        // the manager reads.
        auto model = drive::model::GetDriveModel(&connected.controller, copy);
        model->GetElectrical().GetPowerBoard().ratedPeakCurrent = kPeakCurrent;
        model->GetElectrical().GetServoTiming().SetServoPeriod(kServoPeriod);
    }
    LoopGains tuned;
    tuned.values[0] = 0.05;  // volts per ampere as a fraction: 0.05 x 20 A = 1.0 on the drive
    tuned.values[1] = 500.0;
    manager.StoreCurrentGains(tuned);
    // Storing multiplies by the peak current and reading divides by it again, so the fraction
    // comes back: 0.05 to 1.0 and back to 0.05.
    EXPECT_EQ(manager.GetCurrentGains().values[0], 0.05);
    // The torque-axis gain of object 178 in the parameter cache.
    double cached = 0.0;
    // The cache holds the scaled value, 1.0, and not the fraction the manager takes and returns.
    ASSERT_TRUE(Resources().GetCacheEditor()->getValue<double>(178, 1, cached));
    EXPECT_DOUBLE_EQ(cached, 1.0);
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
