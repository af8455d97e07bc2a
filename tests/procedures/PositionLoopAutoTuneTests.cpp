// The two position-loop engines' own rules on a drive of protocol index 23,
// where the loop around the current loop takes its integral gain as a corner
// frequency and the loop around the velocity loop as kp x 2 pi x corner: the
// gains of each structure, the closed loop the analysis builds from the
// stored gains, and what a failed step and a missing feedback device report.

#include "procedures/FakeTuneCommanders.h"
#include "procedures/ProceduresTestSupport.h"
#include "procedures/RecordingSubscriber.h"

#include "procedures/autotune/AutoTuneException.h"
#include "procedures/autotune/CurrentLoopAutoTune.h"
#include "procedures/autotune/PositionLoopAutoTune.h"
#include "procedures/autotune/PositionLoopCommanders.h"
#include "procedures/autotune/TuneConversions.h"
#include "procedures/autotune/TuneDriveValues.h"

#include <gtest/gtest.h>

#include <cmath>

namespace jov::motion::host::AutoTune {
namespace {

using testing::FakeStep;
using testing::RecordingSubscriber;
using testing::Script;

// This index lies in the overlap of two rules: from 22 on the loop around the current loop stores
// its integral as a corner frequency, while below 24 the loop around the velocity loop still
// stores kp x 2 pi x corner. Moving it out of 22 to 23 would invalidate one of the integral
// checks.
constexpr int kProtocolIndex = 23;
constexpr double kStepAmplitude = 8192;

// A position plant K / (s (tau s + 1)) as a discrete transfer function
// (coefficients ascending in z), from the current in amperes to counts.
TransferFunctionData PositionPlant()
{
    // These two numbers are repeated as the identified values in SetUp, and the tests hand both
    // forms to the library, so they must change together.
    const double gain = 2.1e5;
    const double timeConstant = 0.02;
    const double sampleTime = 1e-3;
    // exp(-0.001 / 0.02) is about 0.951. The denominator is then (z - 1)(z - 0.951) = z^2 - 1.951
    // z + 0.951, whose root at 1 is the integrator. The numerator, 210 x 0.0488 or about 10.2,
    // makes a constant ampere settle at 210 counts a sample, which is 2.1e5 counts a second.
    const double pole = std::exp(-sampleTime / timeConstant);
    return {{0.0, gain * sampleTime * (1 - pole)}, {pole, -(1 + pole), 1.0}, sampleTime};
}

// An engine whose step commander is a fake and whose step size needs no
// feedback device; it lets a test reach the drive form of the gains.
template <class Engine>
class Fake : public Engine {
public:
    using Engine::DriveGains;
    using Engine::Engine;
    // Stopping has to happen in this destructor: once the base destructor runs, the script, the
    // step points and the overrides below are already gone.
    ~Fake() override { this->StopForDestruction(); }

    // Read when the engine creates its step commander, so a test must set it before it starts the
    // analysis.
    Script stepScript;
    std::vector<StepPoint> step{{0.0, 0.0, 0.0}, {1e-3, kStepAmplitude, 100.0}, {2e-3, kStepAmplitude, 300.0}};

protected:
    // Null is enough because neither override below uses its acquisition argument.
    std::unique_ptr<DataAcquisition::IDataAcquisition> CreateAcquisition() override { return nullptr; }
    double StepAmplitude(DataAcquisition::IDataAcquisition*) override { return kStepAmplitude; }
    std::unique_ptr<IStepResponseCommander> CreateClosedLoopStepCommander(const CommanderCallbacks& callbacks,
                                                                          double amplitude,
                                                                          DataAcquisition::IDataAcquisition*) override
    {
        // Checks that the size StepAmplitude returned reaches the commander unchanged.
        EXPECT_EQ(amplitude, kStepAmplitude);
        return std::make_unique<FakeStep>(stepScript, callbacks, step);
    }
};

class PositionLoopAutoTuneTest : public testing::DriveFixture {
protected:
    PositionLoopAutoTuneTest() : DriveFixture(false, {}, kProtocolIndex)
    {
        // Both copies of the drive model get the same bus voltage, so it does not matter which one
        // a calculation reads.
        for (const int copy : {0, 1})
            drive::model::GetDriveModel(&connected.controller, copy)->GetControl().powerBridgeStatus.values[0] =
                motion.hardware.busVoltage;
    }

    void SetUp() override
    {
        DriveFixture::SetUp();
        // Without this index the integral expectations below would be compared with the wrong
        // rule, so the set-up stops here.
        ASSERT_EQ(ReadTuneDriveValues(&Resources()).protocolIndex, kProtocolIndex);
        // The closed current loop of the simulated motor's winding, as the current-loop engine tunes it.
        const double sampleTime = 5e-5;
        // A first-order lag of 1 ms sampled every 50 microseconds: the pole is exp(-0.05), about
        // 0.951, and the numerator 1 - pole gives a steady-state gain of 1.
        const double pole = std::exp(-1.0 * sampleTime / 1e-3);
        AutoTuneResults winding;
        winding.plantModel = {{1.0 - pole, 0.0}, {-pole, 1.0}, sampleTime};
        CurrentLoopAutoTune current(nullptr, settings, {10.0, 2000.0, 50}, &Resources(), {});
        currentLoop = current.CalculateGains(winding, 0.0, 0.0).closedLoop;
        identified.plantModel = PositionPlant();
        // The gain goes in the first value and the time constant in the second; the library call
        // for the loop around the current loop takes them the other way round.
        identified.identifiedValue1 = 2.1e5;
        identified.identifiedValue2 = 0.02;
        // Two frequencies, which is why the analysis test expects two points in the model's
        // closed-loop response.
        identified.measuredResponse = {{5.0, 0.0, 0.0}, {20.2, 0.0, 0.0}};
    }

    // The braced return builds the engine directly in the caller's variable, so it is neither
    // copied nor moved.
    Fake<PositionAroundCurrentAutoTune> AroundCurrent(IAutoTuneSubscriber* subscriber)
    {
        return {subscriber, settings, kFrequencies, kFrequencies, &Resources(), currentLoop, identified};
    }

    const FrequencySweepFrequenciesConfig kFrequencies{5.0, 50.0, 10};
    AutoTuneTestSettings settings;
    TransferFunctionData currentLoop;
    AutoTuneResults identified;
};

TEST_F(PositionLoopAutoTuneTest, AroundTheCurrentLoopTheGainsAimAtEightTenthsOfTheDampingWithTheIntegralAsAFrequency)
{
    auto engine = AroundCurrent(nullptr);
    // The engine is asked for 30 Hz and a damping of 1.0; the library call below gets 0.8 x 1.0 =
    // 0.8.
    const LoopGains gains = engine.CalculateGains(identified, 30.0, 1.0);

    const auto plant = ToLibraryTransferFunction(identified.plantModel);
    const auto inner = ToLibraryTransferFunction(currentLoop);
    const auto expected = MakePositionLoopGains();
    const auto closedLoop = MakeTransferFunction(0);
    ASSERT_EQ(AutoTuneDLL_CalculatePositionAroundCurrentLoopGains(plant.get(), identified.identifiedValue2,
                                                                  identified.identifiedValue1, inner.get(), 0.8, 30.0,
                                                                  expected.get(), closedLoop.get()),
              0);
    // The slots hold, in order, the proportional, integral and derivative gains, the low-pass
    // frequency, and the acceleration and velocity feed-forward.
    EXPECT_DOUBLE_EQ(gains.values[0], expected->kp);
    EXPECT_DOUBLE_EQ(gains.values[1], expected->kiFrequency) << "from protocol index 22 on: the corner frequency";
    // A term of 0 means no derivative and stays 0 instead of being divided by.
    EXPECT_DOUBLE_EQ(gains.values[2], expected->kdTerm == 0.0 ? 0.0 : 1 / expected->kdTerm);
    EXPECT_DOUBLE_EQ(gains.values[3], expected->innerBandwidth);
    EXPECT_DOUBLE_EQ(gains.values[4], expected->scaleRatio);
    EXPECT_EQ(gains.values[5], 0.0);
    EXPECT_EQ(gains.closedLoop.denominator, ToTransferFunctionData(*closedLoop).denominator);
}

TEST_F(PositionLoopAutoTuneTest,
       AroundTheVelocityLoopTheGainsFeedTheVelocityForwardWithoutFilterAndTheIntegralAsKpTimes2PiTimesTheCorner)
{
    // The velocity loop stands in for the inner loop here: any closed loop does.
    Fake<PositionAroundVelocityAutoTune> engine(nullptr, settings, kFrequencies, kFrequencies, &Resources(),
                                                currentLoop, 1.0, 5.0, 0.02, {});
    AutoTuneResults empty;  // the source's plant and values are not used
    // Here the damping of 1.0 reaches the library unscaled, unlike in the loop around the current
    // loop.
    const LoopGains gains = engine.CalculateGains(empty, 20.0, 1.0);

    const auto inner = ToLibraryTransferFunction(currentLoop);
    const auto plant = MakeTransferFunction(0);
    // The plant is derived from the inner loop and the plant scale alone, which is why an empty
    // source suffices.
    ASSERT_EQ(AutoTuneDLL_IdentifyPositionAroundVelLoop(inner.get(), 1.0, plant.get()), 0);
    const auto expected = MakePositionLoopGains();
    const auto closedLoop = MakeTransferFunction(0);
    ASSERT_EQ(AutoTuneDLL_CalculatePositionAroundVelocityLoopGains(plant.get(), inner.get(), 0.02, 5.0, 1.0, 20.0,
                                                                   expected.get(), closedLoop.get()),
              0);
    EXPECT_DOUBLE_EQ(gains.values[0], expected->kp);
    EXPECT_DOUBLE_EQ(gains.values[1], expected->kp * kTwoPi * expected->kiFrequency) << "below protocol index 24";
    EXPECT_EQ(gains.values[3], 0.0) << "no low-pass filter on the position loop";
    EXPECT_EQ(gains.values[5], 1.0);
}

TEST_F(PositionLoopAutoTuneTest, TheDerivativeGainIsTheReciprocalOfTheTerm)
{
    auto engine = AroundCurrent(nullptr);
    const auto closedLoop = ToLibraryTransferFunction(currentLoop);
    // These reciprocals are exact in binary, so plain equality holds.
    for (const auto& [term, gain] : {std::pair{0.25, 4.0}, std::pair{0.0, 0.0}, std::pair{2.0, 0.5}}) {
        const AutoTuneDLL_PositionLoopGains library{1.0, 10.0, term, 0.5, 100.0};
        EXPECT_EQ(engine.DriveGains(library, 100.0, 0.0, *closedLoop).values[2], gain) << term;
    }
}

TEST_F(PositionLoopAutoTuneTest, TheAnalysisStoresTheGainsAndBuildsTheClosedLoopFromTheirLibraryForms)
{
    RecordingSubscriber subscriber;
    Fake<PositionAroundVelocityAutoTune> engine(&subscriber, settings, kFrequencies, kFrequencies, &Resources(),
                                                currentLoop, 1.0, 5.0, 0.02, identified);
    AutoTuneResults source = identified;
    // The integral slot is 2 x 2 pi x 4, about 50.3. The analysis has to undo both conversions:
    // 50.3 / (2 pi x 2) = 4 Hz and 1 / 4 = 0.25, the values given to the library below.
    source.gains.values = {2.0, 2.0 * kTwoPi * 4.0, 4.0, 0.0, 0.001, 1.0};  // drive forms: 4 Hz, term 0.25
    engine.AnalyzeClosedLoop(source);
    // The events are compared without waiting, so the analysis must be finished when the call
    // returns.
    ASSERT_EQ(subscriber.Events(), (std::vector<std::string>{"log excited", "results"}));

    const auto plant = ToLibraryTransferFunction(identified.plantModel);
    const auto expected = MakeTransferFunction(0);
    ASSERT_EQ(
        AutoTuneDLL_CreateClosedLoopPositionAroundVelocityTransferFunction(plant.get(), 2.0, 4.0, 0.25, expected.get()),
        0);
    const AutoTuneResults& results = engine.GetResults();
    EXPECT_EQ(results.closedLoopModel.numerator, ToTransferFunctionData(*expected).numerator);
    EXPECT_EQ(results.closedLoopModel.denominator, ToTransferFunctionData(*expected).denominator);
    EXPECT_EQ(results.modelClosedLoopResponse.size(), 2U);
    EXPECT_EQ(results.measuredClosedLoopStep.size(), engine.step.size());
    const auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
    // The first and last slots of the source must arrive in the working model's gain set.
    EXPECT_NEAR(model->GetControl().gainSet0.positionGain1, 2.0, 0.01);
    EXPECT_NEAR(model->GetControl().gainSet0.positionVelocityFeedForward, 1.0, 0.01);
}

TEST_F(PositionLoopAutoTuneTest, AFailedStepIsReportedWithTheNewModelAndNoFeedbackDeviceIsACleanError)
{
    RecordingSubscriber subscriber;
    auto engine = AroundCurrent(&subscriber);
    // The text and the code 100 come back in the error event below.
    engine.stepScript = {true, false, "Step lost.", 100};
    AutoTuneResults source = identified;
    source.gains = engine.CalculateGains(identified, 30.0, 1.0);
    engine.AnalyzeClosedLoop(source);
    EXPECT_EQ(subscriber.Events(), (std::vector<std::string>{"log excited", "error 100 Step lost.", "results"}));
    // The closed-loop model needs only the gains and the plant, so it survives the lost step,
    // while the measured step stays empty although the fake holds three points.
    EXPECT_FALSE(subscriber.Results().closedLoopModel.denominator.empty());
    EXPECT_TRUE(subscriber.Results().measuredClosedLoopStep.empty());

    // No device serves the position loop.
    const auto model = drive::model::GetDriveModel(&connected.controller, drive::model::kWorkingModel);
    model->GetControl().driveConfiguration.SetControlSource(6, drive::model::control::ControlSource::NoSource());
    try {
        // Called directly, because the fake engine replaces the step size with a constant.
        HalfElectricalCycle(*model, 1.0);
        FAIL() << "a position test of unknown size";
    } catch (const AutoTuneException& failure) {
        // Only this exception type is caught; another one would fail the test.
        EXPECT_EQ(failure.GetCode(), 2);
    }
}

}  // namespace
}  // namespace jov::motion::host::AutoTune
